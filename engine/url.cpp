/*
 * A call leaves two trace events, `log` and then `url`.
 */
#include "engine/url.h"

#include "engine/trace.h"

namespace engine {

void openUrl(const std::string& url) {
    log("open URL %s", url.c_str());
    trace().emit("url", {{"url", url}});
}

} // namespace engine
