#include "host/session.h"

#include <chrono>
#include <filesystem>
#include <random>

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

    if (options_.assets.empty()) {
        if (std::string installed = installedAssets(); !installed.empty()) {
            files_.setRoot(installed);
        } else {
            files_.setRoot(GB_SOURCE_ASSETS);
            files_.addRoot(GB_GENERATED_ASSETS);
        }
    } else {
        files_.setRoot(options_.assets);
    }
    const std::string data = options_.data.empty() ? engine::Files::defaultWritablePath() : options_.data;
    files_.setWritablePath(data);
    engine::setFiles(&files_);
    settings_ = std::make_unique<engine::Settings>(files_.writablePath());
    engine::setSettings(settings_.get());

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
