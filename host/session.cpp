#include "host/session.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/app.h"
#include "engine/capture.h"
#include "engine/launch.h"
#include "engine/net/network.h"
#include "engine/random.h"
#include "engine/shell.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "host/notice.h"

#ifndef GB_SOURCE_ASSETS
#define GB_SOURCE_ASSETS ""
#endif
#ifndef GB_GENERATED_ASSETS
#define GB_GENERATED_ASSETS ""
#endif

namespace host {

namespace {

uint64_t clockSeed() {
    std::random_device device;
    auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    return (uint64_t(device()) << 32 ^ device()) ^ now;
}

// An installed game keeps its pack beside it: PREFIX/bin/glimmerbrook and
// PREFIX/share/glimmerbrook/assets. A game run from its build folder has none there.
std::string installedAssets() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    std::filesystem::path pack = exe.parent_path().parent_path() / "share" / "glimmerbrook" / "assets";
    return std::filesystem::is_directory(pack / "scenes", ec) ? pack.string() : std::string();
}

// The asset folders in use: --assets, or the installed pack, or the build's two folders.
std::vector<std::string> assetRoots(const Options& options) {
    if (!options.assets.empty()) return {options.assets};
    if (std::string installed = installedAssets(); !installed.empty()) return {installed};
    return {GB_SOURCE_ASSETS, GB_GENERATED_ASSETS};
}

bool holdsAFile(const std::string& folder) {
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec)) return true;
    return false;
}

// What a killed run left half-written in the data folder: the game's photo
// ("GalleryImageName.png.part") and downloads ("….part-XXXXXX"). Nothing else is touched.
bool isStalePartial(const std::string& name) {
    if (name.size() > 9 && name.ends_with(".png.part")) return true;
    const size_t mark = name.rfind(".part-");
    return mark != std::string::npos && mark > 0 && mark + 12 == name.size();
}

void removeStalePartials(const std::string& folder) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!isStalePartial(entry.path().filename().string()) || !entry.is_regular_file(ec)) continue;
        if (std::filesystem::remove(entry.path(), ec)) engine::log("removed the half-written %s", entry.path().c_str());
    }
}

} // namespace

// In the window the stand-in shell reports a banner only when --banner asks for one: a
// desktop has no ad network, and an empty strip would cover the top of every scene.
Session::Session(const Options& options)
    : options_(options),
      seed_(options.seed.value_or(clockSeed())),
      shell_(options.shellMode(), options.headless ? AutoShell::kComputedBanner : options.banner,
             options.headless || options.banner.has_value()) {}

Session::~Session() {
    finish(0);
    engine::setDirector(nullptr);
    engine::setSettings(nullptr);
    engine::setFiles(nullptr);
}

bool Session::prepare(std::string& error) {
    std::error_code ec;
    if (!options_.assets.empty() && !std::filesystem::is_directory(options_.assets, ec)) {
        error = "--assets: '" + options_.assets + "' is not a folder";
        return false;
    }
    // Without pictures, scene files and sounds the game would only show a black screen.
    std::vector<std::string> roots = assetRoots(options_);
    if (std::none_of(roots.begin(), roots.end(), holdsAFile)) {
        std::string where;
        for (const auto& root : roots) where += (where.empty() ? "'" : " or '") + root + "'";
        error = (options_.assets.empty() ? "no asset pack found in " : "--assets: no asset pack in ") + where;
        return false;
    }
    if (!options_.data.empty() && std::filesystem::exists(options_.data, ec) &&
        !std::filesystem::is_directory(options_.data, ec)) {
        error = "--data: '" + options_.data + "' is not a folder";
        return false;
    }
    return trace_.open(options_.trace, error);
}

bool Session::start() {
    engine::setDirector(&director_);
    director_.setScreenSize({float(options_.screenWidth), float(options_.screenHeight)});

    engine::trace().setClock([this] { return traceTime(director_.time()); });
    if (trace_.isOpen()) engine::trace().setSink([this](const engine::Json& e) { trace_.write(e); });
    else engine::trace().setSink(nullptr);
    // Log lines are for developers: the trace keeps them, standard error only with --verbose.
    engine::setLogEcho(options_.verbose);

    std::vector<std::string> roots = assetRoots(options_);
    files_.setRoot(roots.front());
    for (size_t i = 1; i < roots.size(); ++i) files_.addRoot(roots[i]);
    const std::string data = options_.data.empty() ? engine::Files::defaultWritablePath() : options_.data;
    files_.setWritablePath(data);
    engine::setFiles(&files_);
    removeStalePartials(files_.writablePath());
    settings_ = std::make_unique<engine::Settings>(files_.writablePath());
    engine::setSettings(settings_.get());
    if (!settings_->persistent())
        notify("Progress will not be saved: " + settings_->whyNotKept() + ".");

    engine::seedRandom(seed_);
    engine::log("random seed %llu", static_cast<unsigned long long>(seed_));

    auto& launch = engine::launchOptions();
    launch = engine::LaunchOptions{};
    launch.startLevel = options_.startLevel;
    launch.promoHost = options_.promoHost;
    launch.privacyHost = options_.privacyHost;

    shell_.install();
    director_.addFrameService([] { engine::pollNetwork(); });
    director_.addFrameService([this] { shell_.frame(director_.time()); });

    return game::applicationDidFinishLaunching();
}

void Session::frame() {
    if (backAgain_ && director_.frame() > backAgainAfter_) {
        auto press = std::move(backAgain_);
        backAgain_ = nullptr;
        if (game::exitQuestion() == game::ExitQuestion::Hidden) press();
    }
    director_.tick();
}

bool Session::closeQuits(std::function<void()> pressBack) {
    const game::ExitQuestion question = game::exitQuestion();
    if (question == game::ExitQuestion::OnShow || question == game::ExitQuestion::None) return true;
    pressBack();
    if (question == game::ExitQuestion::BehindGate) {
        backAgain_ = std::move(pressBack);
        backAgainAfter_ = director_.frame();
    }
    return false;
}

bool Session::endRequested() const { return engine::launchOptions().endRequested; }

void Session::finish(int status) {
    if (finished_) return;
    finished_ = true;
    engine::trace().emit("quit", {{"status", status}});
    director_.end();
    // A capture that no frame will fulfil still owes its callback an answer.
    engine::capture().failPending();
    engine::trace().setSink(nullptr);
    engine::trace().setClock(nullptr);
    trace_.close();
    engine::shellLink().setShell(nullptr);
    engine::textures().removeAll();
}

} // namespace host
