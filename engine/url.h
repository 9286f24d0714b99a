#pragma once
// The open-URL service (store pages, the privacy page). Every request is logged and
// traced as `url`, so scripts can check what would open. Only web pages (http, https) and
// store pages (market://details?id=X, market://search?q=Q) may open; anything else (a
// file, another scheme, a malformed link) is refused with a log line. What opens an
// allowed link is the opener the host installed (the window: the desktop's opener; the
// phone: a static method of the Java shell); without one it opens nothing.
#include <functional>
#include <string>

namespace engine {

void openUrl(const std::string& url);

// Called with each allowed link as the game gave it (store links stay market:// links,
// which the phone's store understands). Null: requests are only logged and traced.
using UrlOpener = std::function<void(const std::string& url)>;
void setUrlOpener(UrlOpener opener);

// Whether openUrl lets `url` open.
bool isOpenableUrl(const std::string& url);
// The web page of an allowed link for an opener without a store app (the desktop): a
// market:// link becomes the store's page on the web; a web page stays as it is.
std::string webPageOf(const std::string& url);

} // namespace engine
