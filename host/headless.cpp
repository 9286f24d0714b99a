#include "host/headless.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include <SDL.h>

#include "engine/audio.h"
#include "engine/capture.h"
#include "engine/net/network.h"
#include "engine/render/gles_target.h"
#include "engine/render/offscreen_target.h"
#include "engine/texture.h"
#include "host/audio_choice.h"
#include "host/contact_sheet.h"
#include "host/player.h"
#include "host/session.h"
#include "host/shots.h"

namespace host {

namespace {

// Ctrl-C or a kill ends the run between two frames, so the trace so far is still written.
volatile std::sig_atomic_t interrupted = 0;
void onInterrupt(int) { interrupted = 1; }
constexpr int kInterruptedStatus = 130;

} // namespace

HeadlessHost::HeadlessHost(const Options& options)
    : session_(options), shots_(options.shots, [this](const std::string& path) { return writeScreen(path); }) {}

HeadlessHost::~HeadlessHost() {
    engine::textures().setOnRemoveAll(nullptr);
    engine::setAudio(nullptr);
}

bool HeadlessHost::prepare(std::string& error) {
    if (!shots_.ready(error) || !session_.prepare(error)) return false;
    const Options& o = session_.options();
    if (o.renderer == RendererKind::Software) {
        target_ = std::make_unique<engine::OffscreenTarget>(o.screenWidth, o.screenHeight);
        return true;
    }
    auto gles = std::make_unique<engine::GlesTarget>(o.screenWidth, o.screenHeight);
    if (!gles->ok()) {
        error = "--renderer gles: " + gles->error();
        return false;
    }
    target_ = std::move(gles);
    return true;
}

bool HeadlessHost::start() {
    // Every sound is decoded, as in the window, but no device plays it: a sound that does
    // not load is reported the same way, and no device timing enters the run.
    const Options& o = session_.options();
    audio_ = makeAudio(o);
    engine::setAudio(audio_.get());
    if (!target_) target_ = std::make_unique<engine::OffscreenTarget>(o.screenWidth, o.screenHeight);
    session_.director().setSceneChangeHook([this](engine::Scene& scene) { shots_.sceneChanged(scene); });
    // A scene being built makes textures of its own, and the one going out is drawn again
    // only if a picture is wanted before its fade ends (copied again then): the renderer's
    // copies of the old pictures would only stand beside the new ones' pixels.
    engine::textures().setOnRemoveAll([this] { target_->dropCopies(); });
    return session_.start();
}

void HeadlessHost::frame() {
    auto started = std::chrono::steady_clock::now();
    session_.frame();
    audio_->advance(session_.director().frameInterval());
    // The clock runs as fast as it can, except that a server on the other end answers
    // in real time: while anything is in flight a frame takes at least its 1/30 s, so
    // the game's time-outs mean what they say. Runs without network are not slowed.
    if (engine::networkInFlight() > 0)
        std::this_thread::sleep_until(started + std::chrono::duration<double>(session_.director().frameInterval()));
    if (engine::capture().hasPending()) {
        drawIfStale();
        engine::capture().fulfil(target_->surface());
    }
    shots_.afterFrame(session_.director());
}

bool HeadlessHost::endRequested() { return interrupted || session_.endRequested(); }

void HeadlessHost::callShell(const std::string& text) { session_.shell().callNative(text); }

bool HeadlessHost::capture(const std::string& file) {
    bool ok = writeScreen(file);
    shots_.captured(file);
    return ok;
}

void HeadlessHost::finish(int status) { session_.finish(status); }

// Drawing changes nothing in the game, so a frame is drawn only when something reads it.
void HeadlessHost::drawIfStale() {
    uint64_t now = session_.director().frame();
    if (drawn_ && drawnFrame_ == now) return;
    target_->drawFrame(session_.director());
    drawn_ = true;
    drawnFrame_ = now;
}

bool HeadlessHost::writeScreen(const std::string& path) {
    if (!target_->ok()) return false;
    drawIfStale();
    return target_->savePng(path);
}

int runHeadless(const Options& options) {
    ParsedScript parsed = loadScript(options.script);
    if (!parsed.ok()) {
        std::fprintf(stderr, "glimmerbrook: %s\n", parsed.error.c_str());
        return 2;
    }

    int status = 0;
    {
        HeadlessHost host(options);
        std::string error;
        if (!host.prepare(error)) {
            std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
            return 2;
        }
        std::signal(SIGINT, onInterrupt);
        std::signal(SIGTERM, onInterrupt);
        host.start();
        ScriptPlayer player(parsed.script, host);
        PlayResult result = player.run();
        if (result.status != 0) std::fprintf(stderr, "glimmerbrook: %s\n", result.error.c_str());
        status = result.status;
        if (interrupted) {
            std::fprintf(stderr, "glimmerbrook: interrupted\n");
            status = kInterruptedStatus;
        }
        host.finish(status);
    }

    if (!options.contactSheet.empty()) {
        std::string error;
        if (!writeContactSheet(options.shots, options.contactSheet, error))
            std::fprintf(stderr, "glimmerbrook: %s\n", error.c_str());
    }
    return status;
}

} // namespace host
