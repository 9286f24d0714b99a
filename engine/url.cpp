/*
 * Records a request to open a link, tests the link against a few accepted forms, and hands it
 * unchanged to an installed callback. The test looks at prefixes and permitted characters and does
 * not parse the link. The callback is one process-wide object that setUrlOpener replaces and
 * openUrl calls.
 */
#include "engine/url.h"

#include <algorithm>
#include <string_view>

#include "engine/trace.h"

namespace engine {

namespace {

// The static is built on first use, so an opener can be installed even during static
// initialisation.
UrlOpener& opener() {
    static UrlOpener installed;
    return installed;
}

constexpr std::string_view kDetails = "market://details?id=";
constexpr std::string_view kSearch = "market://search?q=";

bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// An empty string fails, which refuses a store prefix with nothing after it.
bool allOf(std::string_view s, std::string_view allowedPunctuation) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               allowedPunctuation.find(c) != std::string_view::npos;
    });
}

// A web address with a host: no spaces, quotes or control characters anywhere.
bool isWebPage(std::string_view url) {
    std::string_view rest;
    if (startsWith(url, "https://"))
        rest = url.substr(8);
    else if (startsWith(url, "http://"))
        rest = url.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    return allOf(rest, "-._~:/?#[]@!$&'()*+,;=%");
}

} // namespace

bool isOpenableUrl(const std::string& url) {
    if (startsWith(url, kDetails)) return allOf(std::string_view(url).substr(kDetails.size()), "._");
    if (startsWith(url, kSearch)) return allOf(std::string_view(url).substr(kSearch.size()), "+:._-");
    return isWebPage(url);
}

// Nothing is checked here: a link that isOpenableUrl refuses is still converted or returned.
std::string webPageOf(const std::string& url) {
    if (startsWith(url, kDetails))
        return "https://play.google.com/store/apps/details?id=" + url.substr(kDetails.size());
    if (startsWith(url, kSearch)) return "https://play.google.com/store/search?q=" + url.substr(kSearch.size());
    return url;
}

void openUrl(const std::string& url) {
    log("open URL %s", url.c_str());
    // Emitted before the check, so a refused link leaves its event too.
    trace().emit("url", {{"url", url}});
    if (!isOpenableUrl(url)) {
        log("refused to open URL %s: only web pages and store pages open", url.c_str());
        return;
    }
    // Calling an empty std::function would throw, hence the test.
    if (opener()) opener()(url);
}

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

} // namespace engine
