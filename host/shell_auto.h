#pragma once
// What the stand-in Java shell does by itself in `--shell auto`, as the phone's shell
// would: it answers the banner request with a banner height, closes each interstitial a
// little after it was asked to show one, and keeps saved photos in the user's pictures
// folder. Everything else the game sends is taken and left unanswered.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/trace.h"

namespace host {

class AutoShell {
public:
    // The banner height it reports: none (a desktop has no ad network; the game keeps its
    // full size), or this many pixels; unset in the constructor means 50 dp of the screen.
    explicit AutoShell(std::optional<int> bannerHeight = kComputedBanner, bool answersBanner = true)
        : banner_(bannerHeight), answersBanner_(answersBanner) {}
    static constexpr std::optional<int> kComputedBanner{};

    static constexpr double kBannerDelay = 1.0;        // seconds until the banner height is known
    static constexpr double kInterstitialDelay = 3.0;  // seconds an interstitial stays up

    // A message of the game, seen at game time `now`.
    void onMessage(const std::string& name, const engine::Json& params, double now);
    // Hands each answer that is due by `now` to `deliver`, in the order they fall due.
    void poll(double now, const std::function<void(const std::string&)>& deliver);
    size_t pending() const { return replies_.size(); }

    // Banner height in pixels for a screen of that height: 50 dp on a screen 320 dp high.
    static int bannerHeight(float screenHeight);

private:
    struct Reply {
        double due;
        std::string text;
    };
    std::vector<Reply> replies_;
    std::optional<int> banner_;
    bool answersBanner_;
};

// Copies "GalleryImageName.png" of the writable folder into the user's pictures folder
// under a time-stamped name, whole or not at all; returns the new file's path, or "" on
// failure (logged, and told to the player through notify() with the reason).
std::string savePhotoToPictures(const std::string& writableFolder);
// $XDG_PICTURES_DIR, else the user-dirs.dirs entry, else ~/Pictures.
std::string picturesFolder();

} // namespace host
