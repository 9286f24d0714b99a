/*
 * Downloads each task of a batch into a temporary file and renames it over the target only when
 * everything succeeded. download() builds one transfer per task and hands it to the queue, either
 * to start or to fail with a reason already stored. Data arrives in onData(), finish() settles the
 * outcome, and deliver() reports it through the batch's callbacks. An empty end_.error is what
 * marks success throughout.
 */
#include "engine/net/downloader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "engine/trace.h"

namespace engine {

namespace {

// Shared by all transfers of a batch, so the callbacks live until the last of them is gone.
struct BatchCallbacks {
    std::string identifier;
    DownloadCallback onSuccess;
    DownloadCallback onError;
};

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

class DownloadTransfer final : public net::Transfer {
public:
    DownloadTransfer(std::shared_ptr<const BatchCallbacks> batch, DownloadTask task,
                     net::Timeouts timeouts, std::size_t maxBodyBytes)
        : batch_(std::move(batch)), timeouts_(timeouts), maxBodyBytes_(maxBodyBytes) {
        // Reads through batch_ because the parameter of the same object has already been moved
        // from.
        end_.identifier = batch_->identifier;
        end_.url = std::move(task.url);
        end_.file = std::move(task.file);
    }

    // Covers a transfer dropped before it finishes: its partial file is closed and removed.
    ~DownloadTransfer() override { discardTemporary(); }

    void refuse(std::string reason) { end_.error = std::move(reason); }

    // Creates the temporary file and the easy handle; on failure the reason is kept.
    bool open() {
        if (end_.file.empty()) {
            end_.error = "no file path";
            return false;
        }
        // mkstemp makes a name no one else holds, in the target's folder, so the final
        // rename stays on one file system and is atomic.
        std::string pattern = end_.file + ".part-XXXXXX";
        // mkstemp replaces the X's in the pattern itself, so the real name is known only after
        // this call.
        int fd = mkstemp(pattern.data());
        if (fd < 0) {
            end_.error = systemError("cannot create a file beside " + end_.file);
            return false;
        }
        // Recorded as soon as the file exists, so that the failures below still get it removed.
        temporary_ = pattern;
        fchmod(fd, 0644); // mkstemp's 0600 would carry over to the finished file
        file_ = fdopen(fd, "wb");
        if (!file_) {
            // Without a stream nothing else owns the descriptor; once fdopen succeeds, fclose
            // closes it.
            close(fd);
            end_.error = systemError("cannot write " + temporary_);
            return false;
        }
        easy_ = net::newEasyHandle(end_.url, timeouts_, maxBodyBytes_, errorBuffer_);
        if (!easy_) {
            end_.error = "libcurl cannot start a transfer";
            return false;
        }
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &DownloadTransfer::onData);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        return true;
    }

    void finish(CURLcode result) override {
        // A refused transfer has no easy handle, but it is queued with an error code and so never
        // reaches this query.
        if (result == CURLE_OK) {
            long status = 0;
            curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
            end_.status = int(status);
        }
        // Closing comes before the rename because buffered data may be written only now, and a
        // full disk can show up here. A failed close then keeps the incomplete file from replacing
        // the target.
        bool closed = closeFile();
        if (!end_.error.empty()) {
            // a reason from open() or refuse() stands
        } else if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED) {
            end_.error = "body larger than " + std::to_string(maxBodyBytes_) + " bytes";
        } else if (result != CURLE_OK) {
            end_.error = net::curlErrorText(result, errorBuffer_);
        } else if (end_.status < 200 || end_.status >= 300) {
            end_.error = "HTTP status " + std::to_string(end_.status);
        } else if (!closed) {
            end_.error = systemError("cannot write " + temporary_);
        } else if (std::rename(temporary_.c_str(), end_.file.c_str()) != 0) {
            end_.error = systemError("cannot rename " + temporary_ + " to " + end_.file);
        } else {
            // The temporary name no longer exists after the rename, so the destructor must find
            // nothing to remove.
            temporary_.clear();
            return;
        }
        discardTemporary();
    }

    // Runs one callback per task, not one per batch.
    void deliver() override {
        bool ok = end_.error.empty();
        if (!ok)
            log("download: %s -> %s failed: %s", end_.url.c_str(), end_.file.c_str(),
                end_.error.c_str());
        trace().emit("download_done", {{"file", end_.file}, {"ok", ok}});
        const DownloadCallback& callback = ok ? batch_->onSuccess : batch_->onError;
        if (callback) callback(end_);
    }

private:
    static size_t onData(char* data, size_t, size_t count, void* self) {
        auto* transfer = static_cast<DownloadTransfer*>(self);
        // The limit itself is allowed: with a limit of 1000 and 900 bytes written, a block of 100
        // is stored and one of 101 stops the transfer. This also covers bodies whose length was
        // not announced.
        if (transfer->written_ + count > transfer->maxBodyBytes_) {
            transfer->tooLarge_ = true;
            return 0; // makes libcurl stop with a write error
        }
        if (std::fwrite(data, 1, count, transfer->file_) != count) return 0;
        transfer->written_ += count;
        return count;
    }

    // Returns true when no file is open, so refused transfers and repeated calls pass through
    // harmlessly.
    bool closeFile() {
        if (!file_) return true;
        bool ok = std::fclose(file_) == 0;
        file_ = nullptr;
        return ok;
    }

    void discardTemporary() {
        closeFile();
        if (temporary_.empty()) return;
        std::remove(temporary_.c_str());
        temporary_.clear();
    }

    std::shared_ptr<const BatchCallbacks> batch_;
    DownloadEnd end_;
    net::Timeouts timeouts_;
    std::size_t maxBodyBytes_;
    std::string temporary_; // set while a temporary file exists
    std::FILE* file_ = nullptr;
    std::size_t written_ = 0;
    bool tooLarge_ = false;
};

} // namespace

void Downloader::download(DownloadBatch batch) {
    auto callbacks = std::make_shared<const BatchCallbacks>(
        BatchCallbacks{std::move(batch.identifier), std::move(batch.onSuccess), std::move(batch.onError)});
    // With neither time-out set, both become 10 s; with a connect time-out of 3 s and no total,
    // the whole transfer gets 3 s.
    net::Timeouts timeouts = net::resolveTimeouts(batch.connectTimeout, batch.totalTimeout);
    for (DownloadTask& task : batch.tasks) {
        trace().emit("download", {{"url", task.url}, {"file", task.file}});
        // Checked before the task is moved into the transfer, which takes its URL away.
        bool httpUrl = net::isHttpUrl(task.url);
        auto transfer = std::make_unique<DownloadTransfer>(callbacks, std::move(task), timeouts, maxBodyBytes_);
        if (!httpUrl) {
            transfer->refuse("only http:// URLs are fetched");
            // Failures go through the queue like other transfers, so they share the same finish
            // and deliver steps and no callback is called directly from this loop.
            queue_.failLater(std::move(transfer), CURLE_UNSUPPORTED_PROTOCOL);
        } else if (!transfer->open()) {
            queue_.failLater(std::move(transfer), CURLE_FAILED_INIT);
        } else {
            queue_.start(std::move(transfer));
        }
    }
}

void Downloader::poll() { queue_.poll(); }

void Downloader::shutdown() {
    if (std::size_t abandoned = queue_.abandonAll())
        log("download: shut down, %zu pending download(s) abandoned", abandoned);
}

} // namespace engine
