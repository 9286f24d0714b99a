#pragma once
// The decoded effects an audio backend keeps, up to a budget of bytes: the least recently
// played goes first, never one that is playing, so the sounds of the scenes gone by do not
// pile up over a story. A file that does not decode stays remembered as an empty sound
// (reported once, not decoded again).
//
// `Sound` is the backend's handle (a pointer, a buffer name); `Sound{}` is "does not decode".
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>

namespace engine {

template <typename Sound>
class DecodedSounds {
public:
    // About 48 s of 44.1 kHz stereo: the sounds of a scene and those every scene plays
    // (the whole story decodes 2 of its 123 files a second time).
    static constexpr size_t kDefaultBudget = size_t(8) << 20;
    explicit DecodedSounds(size_t budgetBytes = kDefaultBudget) : budget_(budgetBytes) {}

    // The sound of `path`, decoded by `decode()` -> std::pair<Sound, size_t bytes> when it
    // is not kept. Then drops the least recently played others that `playing(sound)` says
    // are silent, `release(sound)` each, until the rest fit in the budget.
    template <typename Decode, typename Playing, typename Release>
    Sound get(const std::string& path, Decode&& decode, Playing&& playing, Release&& release) {
        auto it = sounds_.find(path);
        if (it == sounds_.end()) {
            ++decodes_;
            auto [sound, bytes] = decode();
            it = sounds_.emplace(path, Kept{sound, sound == Sound{} ? 0 : bytes}).first;
            bytes_ += it->second.bytes;
        }
        it->second.lastPlayed = ++plays_;
        while (bytes_ > budget_) {
            auto oldest = sounds_.end();
            for (auto at = sounds_.begin(); at != sounds_.end(); ++at) {
                if (at == it || at->second.sound == Sound{} || playing(at->second.sound)) continue;
                if (oldest == sounds_.end() || at->second.lastPlayed < oldest->second.lastPlayed) oldest = at;
            }
            if (oldest == sounds_.end()) break;
            bytes_ -= oldest->second.bytes;
            release(oldest->second.sound);
            sounds_.erase(oldest);
        }
        return it->second.sound;
    }

    // Lets go of every sound kept (the backend closing).
    template <typename Release>
    void clear(Release&& release) {
        for (auto& [path, kept] : sounds_)
            if (kept.sound != Sound{}) release(kept.sound);
        sounds_.clear();
        bytes_ = 0;
    }

    // Files decoded so far: once on a file's first play, again when it is played after it
    // was dropped to keep within the budget.
    size_t decodes() const { return decodes_; }
    // The samples kept decoded now.
    size_t bytes() const { return bytes_; }

private:
    struct Kept {
        Sound sound{};
        size_t bytes = 0;
        uint64_t lastPlayed = 0;
    };
    std::unordered_map<std::string, Kept> sounds_;
    size_t budget_;
    size_t bytes_ = 0;
    uint64_t plays_ = 0;
    size_t decodes_ = 0;
};

} // namespace engine
