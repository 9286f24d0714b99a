#pragma once
// Files and search paths: turns the relative asset names the game uses ("home.png",
// "sounds/selection.mp3") into full paths, and knows the app's writable folder.
//
// A lookup tries each root in order (the default root first, then the extra roots) and,
// in each root, the name itself and then every search path in the order added. Names
// with ".." segments are refused, and an absolute name is accepted only inside a root or
// the writable folder, so a name that came from outside cannot reach other files.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

class Files {
public:
    Files() = default;
    explicit Files(const std::string& root) { setRoot(root); }

    // An empty root is no root. Roots are kept as absolute paths.
    void setRoot(const std::string& root);
    void addRoot(const std::string& root);
    // Relative to every root; a path that is absolute or has ".." is refused and logged.
    void addSearchPath(const std::string& path);
    const std::vector<std::string>& roots() const { return roots_; }
    const std::vector<std::string>& searchPaths() const { return searchPaths_; }

    // Full path of an existing file, or "" when there is none or the name is refused.
    std::string fullPath(std::string_view name) const;
    // fullPath, and a `missing` report (once per name and place) when it finds nothing.
    std::string resolveOrReport(std::string_view name, std::string_view kind,
                                std::string_view where) const;
    std::string resolveOrReport(std::string_view name, std::string_view where) const {
        return resolveOrReport(name, "file", where);
    }
    // Found relative names are remembered until this is called or the paths change.
    void clearCache() { cache_.clear(); }

    // The app's writable folder, created when set; always ends with '/'. Until one is
    // set it is the user's data folder (XDG_DATA_HOME or ~/.local/share) + "glimmerbrook/".
    void setWritablePath(const std::string& path);
    const std::string& writablePath() const;
    static std::string defaultWritablePath();

    bool exists(std::string_view name) const { return !fullPath(name).empty(); }
    // The whole file, or nothing when it cannot be found or read.
    std::optional<std::string> readText(std::string_view name) const;

private:
    struct KeyHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::string lookUp(std::string_view name) const;
    std::string checkAbsolute(std::string_view name) const;
    // The folder is made on first use of writablePath(), which is const.
    void makeWritable(const std::string& path) const;

    std::vector<std::string> roots_; // [0] is the default root when one is set
    bool hasDefaultRoot_ = false;
    std::vector<std::string> searchPaths_;
    mutable std::string writablePath_;
    mutable std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> cache_;
};

// The file service of the running game, installed by the host or a test (not owned);
// without one, an empty Files (no roots) is made on first use.
Files& files();
void setFiles(Files* service);

} // namespace engine
