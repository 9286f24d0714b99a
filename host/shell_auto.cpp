/*
 * Answers the game's shell messages without a person: ad requests queue a reply with a due time,
 * and a photo request copies the picture at once. onMessage() fills the queue and poll() empties
 * it, so a reply never arrives inside the send that caused it. Both need the same clock, as a due
 * time is `now` plus a delay. Messages with other names are ignored.
 */
#include "host/shell_auto.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/director.h"
#include "engine/files.h"
#include "host/notice.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::string reply(const std::string& name, const engine::Json& params) {
    return engine::Json{{"calling_method_name", name}, {"calling_method_params", params}}.dump();
}

std::string homeFolder() {
    const char* home = std::getenv("HOME");
    return home && *home ? home : ".";
}

// XDG_PICTURES_DIR="$HOME/Pictures" as xdg-user-dirs writes it.
std::string fromUserDirs() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path file = (config && *config ? fs::path(config) : fs::path(homeFolder()) / ".config") / "user-dirs.dirs";
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        // Only a leading $HOME is expanded: with a home of /home/me, "$HOME/Pictures" becomes
        // /home/me/Pictures.
        if (value.rfind("$HOME", 0) == 0) value = homeFolder() + value.substr(5);
        // A relative or empty value is skipped and the search goes on with the next line.
        if (!value.empty() && value.front() == '/') return value;
    }
    return {};
}

} // namespace

void AutoShell::onMessage(const std::string& name, const engine::Json& params, double now) {
    (void)params;
    if (name == "loadAdMobBanner") {
        if (!answersBanner_) return;
        // A height that was set wins over the one computed from the screen.
        int height = banner_ ? *banner_ : bannerHeight(engine::director().screenSize().height);
        replies_.push_back({now + kBannerDelay, reply("returnFromBanner", {{"bundleid", std::to_string(height)}})});
    } else if (name == "loadAdMobInterstitial") {
        replies_.push_back({now + kInterstitialDelay, reply("onCloseReturn", nullptr)});
    } else if (name == "savePhoto") {
        savePhotoToPictures(engine::files().writablePath());
    }
}

void AutoShell::poll(double now, const std::function<void(const std::string&)>& deliver) {
    // An answer may make the game send again; that lands in replies_ for a later frame.
    std::vector<Reply> due;
    // Replies not yet due move to the front and stay queued. The small tolerance lets a reply
    // count as due when rounding leaves the clock just short of it.
    auto split = std::stable_partition(replies_.begin(), replies_.end(), [&](const Reply& r) { return r.due > now + 1e-9; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(replies_.end()));
    // Erased before delivery, so that deliver() can add to replies_ without disturbing the loop
    // below.
    replies_.erase(split, replies_.end());
    // Stable, so replies due at the same time go out in the order they were queued.
    std::stable_sort(due.begin(), due.end(), [](const Reply& a, const Reply& b) { return a.due < b.due; });
    for (const auto& r : due) deliver(r.text);
}

// Scales 50 units on a 320-high screen: 640 gives 100, and 720 gives 112.5, rounded to 113.
int AutoShell::bannerHeight(float screenHeight) { return static_cast<int>(std::lround(screenHeight * 50.0 / 320.0)); }

std::string picturesFolder() {
    // The environment comes first, then the user-dirs file, then Pictures in the home folder. A
    // relative path in the variable is passed over.
    if (const char* env = std::getenv("XDG_PICTURES_DIR"); env && *env == '/') return env;
    if (std::string dirs = fromUserDirs(); !dirs.empty()) return dirs;
    return (fs::path(homeFolder()) / "Pictures").string();
}

namespace {

// Copies `from` to `to` through a temporary file beside `to`, renamed when complete, so the
// pictures folder never holds half a photo. 0, or the errno of what failed (nothing left).
int copyWhole(const fs::path& from, const fs::path& to) {
    int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return errno;
    // It must sit in the target's folder, because rename() cannot cross file systems. mkostemp()
    // writes the real name over the X's, so `partial` then names the file to rename or unlink.
    std::string partial = (to.parent_path() / ("." + to.filename().string() + ".XXXXXX")).string();
    int out = ::mkostemp(partial.data(), O_CLOEXEC);
    if (out < 0) {
        int error = errno;
        ::close(in);
        return error;
    }
    int error = 0;
    char buffer[64 * 1024];
    for (;;) {
        ssize_t got = ::read(in, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            if (got < 0) error = errno;
            break;
        }
        // write() may take only part of the buffer, so the loop goes on from `done`; an
        // interrupted call is tried again.
        for (ssize_t done = 0; done < got && !error;) {
            ssize_t put = ::write(out, buffer + done, size_t(got - done));
            if (put < 0 && errno != EINTR) error = errno;
            if (put > 0) done += put;
        }
        if (error) break;
    }
    ::close(in);
    if (!error) ::fchmod(out, 0644);  // a photo like any other, not a private temporary
    // A full disk may only say so when the data reaches it.
    if (!error && ::fsync(out) != 0 && errno != EINVAL) error = errno;
    // Closing can report a late write error, so it comes before the rename. An earlier error is
    // kept, as it is the cause.
    if (::close(out) != 0 && !error) error = errno;
    if (!error && ::rename(partial.c_str(), to.c_str()) != 0) error = errno;
    if (error) ::unlink(partial.c_str());
    return error;
}

} // namespace

std::string savePhotoToPictures(const std::string& writableFolder) {
    fs::path photo = fs::path(writableFolder) / "GalleryImageName.png";
    std::error_code ec;
    if (!fs::is_regular_file(photo, ec)) {
        engine::log("stand-in shell: no photo to save at %s", photo.c_str());
        return {};
    }
    fs::path folder = picturesFolder();
    auto failed = [&](const fs::path& where, int error) {
        engine::log("stand-in shell: cannot save the photo to %s: %s", where.c_str(), std::strerror(error));
        notify("The photo could not be saved in " + folder.string() + ": " + writeFailureReason(error) + ".");
        return std::string();
    };
    fs::create_directories(folder, ec);
    // An existing folder passes. A plain file at that path is reported as ENOTDIR.
    if (!fs::is_directory(folder, ec)) return failed(folder, ec && ec.value() != EEXIST ? ec.value() : ENOTDIR);
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    fs::path target = folder / ("Glimmerbrook-" + std::string(stamp) + ".png");
    // A second photo within the same second gets "-2", the next "-3", so an earlier one is not
    // replaced.
    for (int n = 2; fs::exists(target, ec); ++n)
        target = folder / ("Glimmerbrook-" + std::string(stamp) + "-" + std::to_string(n) + ".png");
    if (int error = copyWhole(photo, target)) return failed(target, error);
    engine::log("stand-in shell: photo saved as %s", target.c_str());
    return target.string();
}

} // namespace host
