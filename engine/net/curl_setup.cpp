#include "engine/net/curl_setup.h"

#include <strings.h>

namespace engine::net {

namespace {

constexpr long kMaxRedirects = 5;

} // namespace

void ensureCurlReady() {
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    (void)ready;
}

bool isHttpUrl(std::string_view url) {
    constexpr std::string_view scheme = "http://";
    return url.size() > scheme.size() &&
           strncasecmp(url.data(), scheme.data(), scheme.size()) == 0;
}

Timeouts resolveTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total) {
    if (connect.count() <= 0) connect = kDefaultConnectTimeout;
    if (total.count() <= 0) total = connect;
    return {connect, total};
}

CURL* newEasyHandle(const std::string& url, Timeouts timeouts, std::size_t maxBodyBytes,
                    char* errorBuffer) {
    ensureCurlReady();
    CURL* easy = curl_easy_init();
    if (!easy) return nullptr;
    errorBuffer[0] = '\0';
    bool ok = curl_easy_setopt(easy, CURLOPT_URL, url.c_str()) == CURLE_OK;
    // The scheme check of the services is repeated here, and redirects may not leave http.
    ok = ok && curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // Time-outs must not be signals: the game thread owns the process's signal handling.
    ok = ok && curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                                long(timeouts.connect.count())) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(timeouts.total.count())) == CURLE_OK;
    // Refuses an announced oversized body before any of it is read; bodies without a
    // length are capped by the services' write callbacks.
    ok = ok && curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE,
                                curl_off_t(maxBodyBytes)) == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_USERAGENT, "GlimmerbrookStories") == CURLE_OK;
    ok = ok && curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer) == CURLE_OK;
    if (!ok) {
        curl_easy_cleanup(easy);
        return nullptr;
    }
    return easy;
}

std::string curlErrorText(CURLcode result, const char* errorBuffer) {
    if (errorBuffer && errorBuffer[0]) return errorBuffer;
    return curl_easy_strerror(result);
}

} // namespace engine::net
