#pragma once
// The two text lists of the publisher's promotion server, read into plain values, and the
// URLs built from what they carry (store pages) or from the launch options (the server's
// lists, the privacy page). Everything here is pure apart from the launch options.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace promo {

inline constexpr const char* exitListPath = "/orvelworks_extra/universal/back_exit.xml";
inline constexpr const char* startListPath = "/orvelworks_extra/universal/start_universal_landscape.txt";
inline constexpr const char* requestTag = "Get Response";
inline constexpr const char* ownAppId = "com.OrvelWorks.GlimmerbrookStories";

// "<ids>" id1 "," id2 "," id3 "," id4 "</ids>" "<img>" picture-URL "</img>"
struct ExitList {
    std::array<std::string, 4> appIds;
    std::string pictureUrl;
};
ExitList parseExitList(std::string_view body);

// name=value fields separated by "|", read by position.
struct StartList {
    bool switch1 = false, switch2 = false;
    // Empty when the field is not a decimal integer that fits an int.
    std::optional<int> useCase, load, show;
    std::array<std::string, 4> newAppIds;
    std::string thumbUrl;
    std::string adAppId;
    std::string adUrl;
};
StartList parseStartList(std::string_view body);

// "http://" + promotion host + path; empty when no usable host is set.
std::string listUrl(std::string_view path);
// The publisher's privacy page; empty when no usable privacy host is set.
std::string privacyPageUrl();
// "market://details?id=" + id. Ids come from the server, so only package-name characters
// (letters, digits, '.', '_') are let into the URL: any other id gives an empty result and
// nothing is opened. An empty id gives the page with an empty id, as the store expects.
std::string storePageUrl(std::string_view appId);

// HOST[:PORT] as the launch options take it: a name, an IPv4 address or a bracketed IPv6
// address, and nothing that could carry a path, a query or a user into the URL.
bool isPlainHost(std::string_view host);

} // namespace promo
