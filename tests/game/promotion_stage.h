#pragma once
// A game stage for the promotion tests: a fresh writable folder, the network polled by
// the frame loop, the splash's start values of the promotion settings, and no promotion
// host until a test gives one (usually a loopback PromoServer's).
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "app/keys.h"
#include "engine/launch.h"
#include "engine/net/network.h"
#include "engine/trace.h"
#include "game/game_stage.h"
#include "promotion/Promotion.h"
#include "support/promo_server.h"

namespace test {

inline std::string promoPictures() { return std::string(GB_GENERATED_ASSETS) + "/promoserver"; }

class PromoStage : public GameStage {
public:
    PromoStage() {
        // A proxy set in the environment must not carry loopback requests away.
        setenv("no_proxy", "127.0.0.1", 1);
        setenv("NO_PROXY", "127.0.0.1", 1);
        static int counter = 0;
        folder = std::filesystem::temp_directory_path() /
                 ("gb-promo-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::filesystem::remove_all(folder);
        files.setWritablePath(folder.string());
        director.addFrameService([] { engine::pollNetwork(); });
        engine::launchOptions() = {};
        engine::resetMissingReports();
        Promotion::instance().forgetRequests();
        for (const char* key : {keys::rulesMetaResponce, keys::rulesExitMetaResponce, keys::exitImagePath,
                                keys::adImagePath, keys::newImagePath})
            settings.setString(key, keys::nothingCached);
        settings.setBool(keys::laodingImages, true);
        for (const char* key :
             {keys::downloadAdImageComplete, keys::downloadExitImageComplete, keys::downloadThumbImageComplete})
            settings.setBool(key, false);
        settings.setInt(keys::useCase, 2);
        settings.setInt(keys::load, 5);
        settings.setInt(keys::show, 1);
        events.clear();
    }
    ~PromoStage() {
        // Nothing of this test may answer in the next one.
        engine::http().shutdown();
        engine::downloader().shutdown();
        engine::launchOptions() = {};
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    void use(const testsupport::PromoServer& server) { engine::launchOptions().promoHost = server.host(); }

    // Frames (each polling the network) until done() holds; false after a real-time limit.
    template <class Done>
    bool framesUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        auto giveUp = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            director.tick();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // The network alone until done() holds: game time does not move on.
    template <class Done>
    bool networkUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(15)) {
        auto giveUp = std::chrono::steady_clock::now() + limit;
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp) return false;
            engine::pollNetwork();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool idle() const { return engine::http().pending() == 0 && engine::downloader().pending() == 0; }

    // Runs the promotion component until its requests and downloads have all ended.
    bool promotionSettles() {
        Promotion::instance().callForLinks();
        return networkUntil([this] { return idle(); });
    }

    std::string text(const char* key) const { return settings.getString(key, "<unset>"); }
    bool flag(const char* key) const { return settings.getBool(key, false); }
    std::vector<std::string> urlsOf(const std::string& ev) const {
        std::vector<std::string> urls;
        for (auto& e : eventsOf(ev)) urls.push_back(e.value("url", e.value("file", "")));
        return urls;
    }

    std::filesystem::path folder;
};

} // namespace test
