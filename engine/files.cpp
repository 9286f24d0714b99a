/*
 * Turns asset names into full paths by probing an ordered list of roots, each crossed with the
 * search paths, and manages the writable folder. fullPath() is the gateway: it answers from the
 * cache or passes the name to lookUp(), which sends absolute names on to checkAbsolute(). The
 * cache holds hits for relative names and refusals, so every change to the roots or search paths
 * must clear it. The writable folder is created when it is set or first asked for.
 */
#include "engine/files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "engine/trace.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Compares whole segments between slashes, so "a/../b" is caught while "a..b" passes. The last
// segment ends at name.size(), which pushes start one past it and stops the loop.
bool hasParentSegment(std::string_view name) {
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        if (name.substr(start, end - start) == "..") return true;
        start = end + 1;
    }
    return false;
}

// Absolute, without "." segments, doubled or trailing slashes.
std::string normalFolder(const std::string& folder) {
    std::error_code ec;
    fs::path path = fs::absolute(folder, ec);
    // If the absolute form cannot be worked out, the folder is kept as given and still normalised.
    // Normalising keeps one trailing slash ("/a/./b//" becomes "/a/b/"), which the loop strips,
    // leaving "/" itself alone.
    if (ec) path = folder;
    std::string text = path.lexically_normal().string();
    while (text.size() > 1 && text.back() == '/') text.pop_back();
    return text;
}

// Both paths are lexically normal and free of "..", so a prefix that ends at a
// separator means the file is inside the folder.
bool isInside(const std::string& file, const std::string& folder) {
    if (folder.empty()) return false;
    // The separator matters: with "/data/" as prefix, "/data/x" is inside but "/database/x" is
    // not. A folder that already ends in a slash, such as "/" or the writable folder, must not get
    // a second one.
    std::string prefix = folder.back() == '/' ? folder : folder + "/";
    return file.size() > prefix.size() && file.compare(0, prefix.size(), prefix) == 0;
}

bool isFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

} // namespace

// Replaces the default root instead of stacking a new one. The flag tells whether roots_[0] is the
// default or merely the first extra root, which must survive; an empty root just removes the old
// default.
void Files::setRoot(const std::string& root) {
    if (hasDefaultRoot_) {
        roots_.erase(roots_.begin());
        hasDefaultRoot_ = false;
    }
    if (!root.empty()) {
        roots_.insert(roots_.begin(), normalFolder(root));
        hasDefaultRoot_ = true;
    }
    clearCache();
}

void Files::addRoot(const std::string& root) {
    if (root.empty()) return;
    roots_.push_back(normalFolder(root));
    clearCache();
}

void Files::addSearchPath(const std::string& path) {
    if (path.empty() || path.front() == '/' || hasParentSegment(path) ||
        path.find('\0') != std::string::npos) {
        log("files: search path \"%s\" must be a folder inside the asset roots; ignored",
            path.c_str());
        return;
    }
    std::string text = fs::path(path).lexically_normal().string();
    while (!text.empty() && text.back() == '/') text.pop_back();
    if (text.empty() || text == ".") return; // the roots themselves are always searched
    // Compared after normalising, so "img/./a" and "img//a/" both count as "img/a". A duplicate
    // leaves the search order as it was, so the cache can stay.
    for (auto& known : searchPaths_)
        if (known == text) return;
    searchPaths_.push_back(text);
    clearCache();
}

std::string Files::fullPath(std::string_view name) const {
    if (name.empty()) return {};
    // A cached empty string is a remembered refusal and is returned like a hit, without logging
    // again.
    if (auto it = cache_.find(name); it != cache_.end()) return it->second;
    return lookUp(name);
}

std::string Files::lookUp(std::string_view name) const {
    if (name.find('\0') != std::string_view::npos || hasParentSegment(name)) {
        // Refusals never change, so they are remembered (and logged) once.
        log("files: refusing \"%.*s\": it would leave the asset folders", int(name.size()),
            name.data());
        cache_.emplace(std::string(name), std::string());
        return {};
    }
    // Files in the writable folder come and go (downloads, photos): checked every time.
    if (name.front() == '/') return checkAbsolute(name);

    for (auto& root : roots_) {
        // Index 0 is the root itself and i - 1 picks a search path. With roots A, B and search
        // path "img", the order is A/x, A/img/x, B/x, B/img/x, so an earlier root wins over a
        // later one.
        for (size_t i = 0; i <= searchPaths_.size(); ++i) {
            fs::path candidate = i == 0 ? fs::path(root) / name
                                        : fs::path(root) / searchPaths_[i - 1] / name;
            if (isFile(candidate)) {
                std::string found = candidate.lexically_normal().string();
                cache_.emplace(std::string(name), found);
                return found;
            }
        }
    }
    // Not remembered: a file that appears later is found then.
    return {};
}

std::string Files::checkAbsolute(std::string_view name) const {
    std::string file = fs::path(name).lexically_normal().string();
    // With no writable folder set, the default location is compared without being created; only
    // writablePath() and setWritablePath() make it.
    bool allowed = isInside(file, writablePath_.empty() ? defaultWritablePath() : writablePath_);
    for (auto& root : roots_) allowed = allowed || isInside(file, root);
    if (!allowed) {
        log("files: refusing \"%s\": outside the asset roots and the writable folder",
            file.c_str());
        return {};
    }
    return isFile(file) ? file : std::string();
}

std::string Files::resolveOrReport(std::string_view name, std::string_view kind,
                                   std::string_view where) const {
    std::string path = fullPath(name);
    if (path.empty()) reportMissing(kind, name, where);
    return path;
}

void Files::setWritablePath(const std::string& path) { makeWritable(path); }

// The reference is to the member itself, so its text changes with a later setWritablePath().
const std::string& Files::writablePath() const {
    if (writablePath_.empty()) makeWritable(defaultWritablePath());
    return writablePath_;
}

// normalFolder() strips the trailing slash, so it is put back here to let callers append a file
// name directly. A failed creation is logged but the path is stored all the same, so
// writablePath() does not try again.
void Files::makeWritable(const std::string& path) const {
    std::string folder = normalFolder(path.empty() ? defaultWritablePath() : path);
    if (folder.back() != '/') folder += '/';
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) log("files: cannot create the writable folder %s (%s)", folder.c_str(),
                ec.message().c_str());
    writablePath_ = folder;
}

std::string Files::defaultWritablePath() {
    const char* data = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    fs::path base;
    // Relative values are skipped in both variables, since the result would depend on the current
    // directory.
    if (data && data[0] == '/')
        base = data;
    else if (home && home[0] == '/')
        base = fs::path(home) / ".local" / "share";
    else {
        std::error_code ec;
        base = fs::temp_directory_path(ec);
        if (ec) base = "/tmp";
    }
    return (base / "glimmerbrook").lexically_normal().string() + "/";
}

std::optional<std::string> Files::readText(std::string_view name) const {
    std::string path = fullPath(name);
    if (path.empty()) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Stream buffer iterators copy the bytes unchanged, whitespace included. An empty file gives
    // an empty string, which differs from nullopt.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

namespace {
Files* installedFiles = nullptr;
}

Files& files() {
    if (installedFiles) return *installedFiles;
    static Files fallback;
    return fallback;
}

// The caller keeps ownership and must install another service or null before destroying this one.
// Null brings back the fallback.
void setFiles(Files* service) { installedFiles = service; }

} // namespace engine
