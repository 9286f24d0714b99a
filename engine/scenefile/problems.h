#pragma once
// What a content file gets wrong, collected while it is read and logged once, with the
// file's name in front, when reading is done.
#include <string>
#include <vector>

namespace engine {

class Problems {
public:
    explicit Problems(std::string file) : file_(std::move(file)) {}
    void add(std::string what) { list_.push_back(std::move(what)); }
    size_t count() const { return list_.size(); }
    const std::string& file() const { return file_; }
    // Logs the first few problems and how many more there were, then forgets them.
    void flush();

private:
    std::string file_;
    std::vector<std::string> list_;
};

// Logs a line the first time it is asked for in this process (for problems found while
// building trees, which happens again on every load).
void logOnce(const std::string& text);
void forgetLoggedLines();

} // namespace engine
