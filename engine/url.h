#pragma once
// The open-URL service (store pages, the privacy page). Every request is logged and traced
// as `url`, so scripts can check what would open; it then goes to the opener the host
// installed (the phone: a static method of the Java shell). Without one it opens nothing.
#include <functional>
#include <string>

namespace engine {

void openUrl(const std::string& url);

using UrlOpener = std::function<void(const std::string& url)>;
// Null: requests are only logged and traced.
void setUrlOpener(UrlOpener opener);

} // namespace engine
