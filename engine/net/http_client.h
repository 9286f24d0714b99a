#pragma once
// HTTP GET for the game: each request ends with one callback that runs inside poll(), on
// the game thread. Nothing waits: poll() moves every request on by what the network has
// ready and returns. Only http:// URLs are fetched; there is no built-in host.
//
//     engine::http().get({.url = listUrl, .tag = "Get Response", .connectTimeout = 4s},
//                        [](const engine::HttpResponse& answer) { ... });
//
// Time-outs: connectTimeout limits the connection set-up; totalTimeout limits the whole
// request and defaults to connectTimeout, so a server that accepts and never answers ends
// the request (status 0) after that long. Give a longer totalTimeout for slow, large bodies.
//
// Trace: `http` {url} when a request is made, `http_done` {url, status} right before its
// callback runs. Abandoned requests (shutdown) have no `http_done`; a log line counts them.
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "engine/net/curl_setup.h"
#include "engine/net/transfer_queue.h"

namespace engine {

struct HttpRequest {
    std::string url{};
    std::string tag{}; // handed back in the response, for the caller's own bookkeeping
    std::chrono::milliseconds connectTimeout{0}; // 0: net::kDefaultConnectTimeout
    std::chrono::milliseconds totalTimeout{0};   // 0: the connect time-out
};

struct HttpResponse {
    std::string url{};
    std::string tag;
    int status = 0;    // the HTTP status; 0 when there is no (complete) answer
    std::string body;  // the whole body of an answer of any status; empty when status is 0
    std::string error; // why there is no answer; empty when there is one
};

using HttpCallback = std::function<void(const HttpResponse&)>;

class HttpClient {
public:
    // Never runs `done` inside this call, even for a URL that is refused at once.
    void get(HttpRequest request, HttpCallback done);

    // Non-blocking; runs the callbacks of every request that has ended. A callback may make
    // new requests (they end in a later poll) or call shutdown(). Calling poll() from a
    // callback does nothing.
    void poll();

    // Abandons every pending request: their callbacks never run, also when the request had
    // already ended and only its callback was still due. New requests are taken as before.
    void shutdown();

    std::size_t pending() const { return queue_.pending(); }

    // An answer whose body is larger counts as no answer (status 0). Applies to new requests.
    void setMaxBodyBytes(std::size_t bytes) { maxBodyBytes_ = bytes; }

private:
    net::TransferQueue queue_;
    std::size_t maxBodyBytes_ = net::kDefaultMaxBodyBytes;
};

} // namespace engine
