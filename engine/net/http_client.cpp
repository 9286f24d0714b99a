/*
 * Runs each GET as one transfer that collects the body in memory and settles into a response.
 * get() builds the transfer, opens its curl handle and passes it to the queue; libcurl feeds
 * onData() as the body arrives, finish() settles status, body and error, and deliver() gives the
 * result to the callback. Refusals in get() reach the same finish() through failLater(), so that
 * method also has to work without a handle.
 */
#include "engine/net/http_client.h"

#include <utility>

#include "engine/trace.h"

namespace engine {

namespace {

class HttpTransfer final : public net::Transfer {
public:
    HttpTransfer(HttpRequest request, HttpCallback done, std::size_t maxBodyBytes)
        : done_(std::move(done)), maxBodyBytes_(maxBodyBytes) {
        response_.url = std::move(request.url);
        response_.tag = std::move(request.tag);
        timeouts_ = net::resolveTimeouts(request.connectTimeout, request.totalTimeout);
    }

    bool open() {
        easy_ = net::newEasyHandle(response_.url, timeouts_, maxBodyBytes_, errorBuffer_);
        if (!easy_) return false;
        // libcurl keeps this raw pointer, so the transfer must stay at one address; moving the
        // unique_ptr through the queue's lists does not move the object.
        curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &HttpTransfer::onData);
        curl_easy_setopt(easy_, CURLOPT_WRITEDATA, this);
        return true;
    }

    void finish(CURLcode result) override {
        long status = 0;
        if (result == CURLE_OK) curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
        if (result == CURLE_OK && status > 0) {
            response_.status = int(status);
            return;
        }
        // A cut-off or oversized body is no answer: the caller never sees half a list.
        response_.status = 0;
        response_.body.clear();
        response_.body.shrink_to_fit();
        // A stop made by onData() comes back from libcurl as a plain write error, so the flag is
        // what identifies an oversized body. A null easy_ marks a URL that get() refused before
        // opening.
        if (tooLarge_ || result == CURLE_FILESIZE_EXCEEDED)
            response_.error = "body larger than " + std::to_string(maxBodyBytes_) + " bytes";
        else if (result == CURLE_UNSUPPORTED_PROTOCOL && !easy_)
            response_.error = "only http:// URLs are fetched";
        else
            response_.error = net::curlErrorText(result, errorBuffer_);
    }

    void deliver() override {
        if (response_.status == 0)
            log("http: no answer from %s: %s", response_.url.c_str(), response_.error.c_str());
        trace().emit("http_done", {{"url", response_.url}, {"status", response_.status}});
        if (done_) done_(response_);
    }

private:
    static size_t onData(char* data, size_t, size_t count, void* self) {
        auto* transfer = static_cast<HttpTransfer*>(self);
        // With a cap of 10 and 8 bytes held, a chunk of 2 is taken (10 is allowed) and a chunk of
        // 3 stops the transfer.
        if (transfer->response_.body.size() + count > transfer->maxBodyBytes_) {
            transfer->tooLarge_ = true;
            return 0; // makes libcurl stop with a write error
        }
        transfer->response_.body.append(data, count);
        return count;
    }

    HttpResponse response_;
    HttpCallback done_;
    net::Timeouts timeouts_{};
    std::size_t maxBodyBytes_;
    bool tooLarge_ = false;
};

} // namespace

void HttpClient::get(HttpRequest request, HttpCallback done) {
    trace().emit("http", {{"url", request.url}});
    // Must come before the request is moved into the transfer, since its url is gone afterwards.
    bool httpUrl = net::isHttpUrl(request.url);
    auto transfer = std::make_unique<HttpTransfer>(std::move(request), std::move(done), maxBodyBytes_);
    if (!httpUrl) {
        queue_.failLater(std::move(transfer), CURLE_UNSUPPORTED_PROTOCOL);
        return;
    }
    if (!transfer->open()) {
        queue_.failLater(std::move(transfer), CURLE_FAILED_INIT);
        return;
    }
    queue_.start(std::move(transfer));
}

void HttpClient::poll() { queue_.poll(); }

void HttpClient::shutdown() {
    if (std::size_t abandoned = queue_.abandonAll())
        log("http: shut down, %zu pending request(s) abandoned", abandoned);
}

} // namespace engine
