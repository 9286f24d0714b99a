#pragma once
// File downloads for the game: a batch of (URL, file) pairs under one identifier, each
// pair ending with its own success or error callback inside poll(), on the game thread.
//
//     engine::downloader().download({.identifier = "exitLoader",
//                                    .tasks = {{pictureUrl, folder + "exitImage.png"}},
//                                    .connectTimeout = 4s,
//                                    .onSuccess = ..., .onError = ...});
//
// A file is written under a unique temporary name beside its target and renamed onto the
// target only when the whole body has arrived with a 2xx status, so a half-written file
// never stands under the target's name and a failed download leaves the old file (if any)
// as it was. Every error path (no answer, status >= 400 or any other non-2xx, cut-off body,
// body over the size cap, refused URL, unwritable folder, shutdown) removes the temporary
// file before the callback runs. Progress is not reported.
//
// Time-outs as for HttpClient: totalTimeout defaults to connectTimeout.
//
// Trace: `download` {url, file} when a pair is started, `download_done` {file, ok} right
// before its callback runs. Abandoned downloads (shutdown) have no `download_done`.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "engine/net/curl_setup.h"
#include "engine/net/transfer_queue.h"

namespace engine {

struct DownloadTask {
    std::string url{};
    std::string file{}; // the target path; its folder must exist
};

struct DownloadEnd {
    std::string identifier; // of the batch
    std::string url{};
    std::string file;
    int status = 0;    // the HTTP status; 0 when there was no complete answer
    std::string error; // empty on success
};

using DownloadCallback = std::function<void(const DownloadEnd&)>;

struct DownloadBatch {
    std::string identifier{};
    std::vector<DownloadTask> tasks{};
    std::chrono::milliseconds connectTimeout{0}; // 0: net::kDefaultConnectTimeout
    std::chrono::milliseconds totalTimeout{0};   // 0: the connect time-out
    DownloadCallback onSuccess{};
    DownloadCallback onError{};
};

class Downloader {
public:
    // Starts every pair of the batch. No callback runs inside this call.
    void download(DownloadBatch batch);

    // Non-blocking; runs the callbacks of every download that has ended. Callbacks may
    // start downloads or call shutdown(). Calling poll() from a callback does nothing.
    void poll();

    // Abandons every pending download: no callback runs and no file is left behind.
    void shutdown();

    std::size_t pending() const { return queue_.pending(); }

    // A body larger than this fails the download. Applies to new downloads.
    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }

private:
    net::TransferQueue queue_;
    std::size_t maxBodyBytes_ = net::kDefaultMaxBodyBytes;
};

} // namespace engine
