#include "engine/url.h"

#include "engine/trace.h"

namespace engine {

namespace {

UrlOpener& opener() {
    static UrlOpener installed;
    return installed;
}

} // namespace

void openUrl(const std::string& url) {
    log("open URL %s", url.c_str());
    trace().emit("url", {{"url", url}});
    if (opener()) opener()(url);
}

void setUrlOpener(UrlOpener o) { opener() = std::move(o); }

} // namespace engine
