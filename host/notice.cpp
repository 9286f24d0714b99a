/*
 * Writes a message to standard error first, then hands it to the installed sink, if there is one,
 * and turns errno values into words for a player. The sink is a function-local static, so it is
 * built at first use.
 */
#include "host/notice.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace host {

namespace {
std::function<void(const std::string&)>& sink() {
    static std::function<void(const std::string&)> installed;
    return installed;
}
} // namespace

void notify(const std::string& text) {
    std::fprintf(stderr, "glimmerbrook: %s\n", text.c_str());
    if (sink()) sink()(text);
}

void setNoticeSink(std::function<void(const std::string&)> s) { sink() = std::move(s); }

std::string writeFailureReason(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT: return "the disk is full";
    case EACCES:
    case EPERM:
    case EROFS: return "there is no right to write there";
    case ENOTDIR:
    case EEXIST: return "it is not a folder";
    default: return std::strerror(error);
    }
}

} // namespace host
