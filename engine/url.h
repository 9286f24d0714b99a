#pragma once
// The open-URL service (store pages, the privacy page). The desktop build opens nothing:
// it logs the request and traces it as `url`, so scripts can check what would open.
#include <string>

namespace engine {

void openUrl(const std::string& url);

} // namespace engine
