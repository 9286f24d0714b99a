#pragma once
// What every transfer of the HTTP client and the downloader shares: libcurl's one-time
// set-up, the URL rule, the time-out rule and the easy-handle options.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

#include <curl/curl.h>

namespace engine::net {

// Bodies above this size fail; keeps a broken or hostile server from filling memory or disk.
inline constexpr std::size_t kDefaultMaxBodyBytes = std::size_t(8) << 20;

// Used when a caller gives no connect time-out, so nothing waits for libcurl's 300 s default.
inline constexpr std::chrono::milliseconds kDefaultConnectTimeout{10000};

// Runs curl_global_init once (it is not safe to race: the services call it on the game
// thread when they are built). There is no matching cleanup: the services live until exit.
void ensureCurlReady();

// Only plain "http://" URLs are fetched (the scheme is compared without case).
bool isHttpUrl(std::string_view url);

struct Timeouts {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds total;
};

// The connect time-out is the caller's. Without a total time-out of the caller's own, the
// connect time-out is also the limit of the whole transfer: a server that accepts the
// connection and then stays silent would otherwise keep a request open for ever.
Timeouts resolveTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds total);

// A new easy handle set up for one GET of `url`; null if libcurl cannot make one.
// `errorBuffer` (CURL_ERROR_SIZE bytes) must live as long as the handle.
CURL* newEasyHandle(const std::string& url, Timeouts timeouts, std::size_t maxBodyBytes,
                    char* errorBuffer);

// The most useful text for a failed transfer: libcurl's detailed message if it left one.
std::string curlErrorText(CURLcode result, const char* errorBuffer);

} // namespace engine::net
