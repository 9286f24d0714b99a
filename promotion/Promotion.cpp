/*
 * Fetches two text lists and the pictures they name, and leaves the results in the stored
 * settings. callForLinks requests a list, the matching answer handler stores its raw body and
 * starts downloads, and a finished download ends in onDownloadSuccess or onDownloadError, which
 * use the loader identifier to pick the settings to change. The callbacks go through instance()
 * instead of capturing a pointer, so they rely on the one static object. Its three requested flags
 * keep a repeated list answer from starting a picture twice until forgetRequests clears them.
 */
#include "promotion/Promotion.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "app/keys.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/texture.h"
#include "engine/trace.h"
#include "promotion/PromoLists.h"

namespace {

using namespace std::chrono_literals;

constexpr const char* kExitLoader = "exitLoader";
constexpr const char* kPromotionLoader = "promotionLoader";
constexpr const char* kThumbLoader = "thumbLoader";

// Pictures are small, but a slow phone link may take longer than the connect time-out.
constexpr auto kConnectTimeout = 4s;
constexpr auto kPictureTimeout = 30s;

bool answered(const engine::HttpResponse& answer) { return answer.status == 200; }

// The dialogs would otherwise show a picture that is not there (or swallow taps round an
// empty one): a file counts only when it decodes in full.
bool decodesInFull(const std::string& path, std::string& why) { return engine::decodePicture(path, why) != nullptr; }

} // namespace

Promotion& Promotion::instance() {
    static Promotion promotion;
    return promotion;
}

bool Promotion::requestList(const char* path, engine::HttpCallback done) {
    std::string url = promo::listUrl(path);
    // Here done is dropped without being called, so the caller has to run its own no-answer path,
    // as callForLinks does with an empty response.
    if (url.empty()) return false;
    engine::http().get({.url = url, .tag = promo::requestTag, .connectTimeout = kConnectTimeout}, std::move(done));
    return true;
}

void Promotion::callForLinks() {
    auto& store = engine::settings();
    if (!store.getBool(keys::downloadExitImageComplete, false)) {
        if (!requestList(promo::exitListPath, [](const engine::HttpResponse& a) { instance().onExitListAnswered(a); }))
            onExitListAnswered({});
    }
    // Both flags must be true to skip the request. A failed list answer sets laodingImages to
    // false, so the start list is asked for again even when the promotion picture is already
    // complete.
    if (!(store.getBool(keys::downloadAdImageComplete, false) && store.getBool(keys::laodingImages, false))) {
        if (!requestList(promo::startListPath, [](const engine::HttpResponse& a) { instance().onStartListAnswered(a); }))
            onStartListAnswered({});
    }
}

void Promotion::onExitListAnswered(const engine::HttpResponse& answer) {
    auto& store = engine::settings();
    if (!answered(answer)) {
        store.setBool(keys::laodingImages, false);
        return;
    }
    store.setString(keys::rulesExitMetaResponce, answer.body);
    promo::ExitList list = promo::parseExitList(answer.body);
    // The body is already stored, whether or not a picture follows. exitRequested stays set after
    // a failed download, so another answer in the same run does not retry it.
    if (list.pictureUrl.empty() || exitRequested) return;
    exitRequested = true;
    download(kExitLoader, list.pictureUrl, "exitImage.png", keys::exitImagePath, keys::downloadExitImageComplete);
}

void Promotion::onStartListAnswered(const engine::HttpResponse& answer) {
    auto& store = engine::settings();
    if (!answered(answer)) {
        store.setBool(keys::laodingImages, false);
        return;
    }
    store.setString(keys::rulesMetaResponce, answer.body);
    promo::StartList list = promo::parseStartList(answer.body);
    // A value that is not a number leaves the timing the loading screen already has.
    const std::pair<const char*, const std::optional<int>&> numbers[] = {
        {keys::useCase, list.useCase}, {keys::load, list.load}, {keys::show, list.show}};
    for (auto& [key, number] : numbers) {
        // The test is for presence, not for a non-zero value: a field of 0 is stored as 0.
        if (number)
            store.setInt(key, *number);
        else
            engine::log("start list: \"%s\" is not a whole number; kept at %d", key, store.getInt(key, 0));
    }
    if (!list.thumbUrl.empty() && !thumbRequested) {
        thumbRequested = true;
        download(kThumbLoader, list.thumbUrl, "newImage.png", keys::newImagePath, keys::downloadThumbImageComplete);
    }
    if (!list.adUrl.empty() && !adRequested) {
        adRequested = true;
        download(kPromotionLoader, list.adUrl, "adImage.png", keys::adImagePath, keys::downloadAdImageComplete);
    }
}

void Promotion::download(const char* identifier, const std::string& url, const char* file, const char* pathKey,
                         const char* completeKey) {
    auto& store = engine::settings();
    // The name is appended without a separator, so writablePath() has to end in one.
    std::string path = engine::files().writablePath() + file;
    // Cleared before the download starts, so a file still being written is not taken as ready. The
    // path is stored ahead of the file, which makes the complete flag, not the path, the sign that
    // a picture can be used.
    store.setBool(completeKey, false);
    store.setString(pathKey, path);
    store.setBool(keys::laodingImages, true);
    engine::downloader().download({.identifier = identifier,
                                   .tasks = {{url, path}},
                                   .connectTimeout = kConnectTimeout,
                                   .totalTimeout = kPictureTimeout,
                                   .onSuccess = [](const engine::DownloadEnd& e) { instance().onDownloadSuccess(e); },
                                   .onError = [](const engine::DownloadEnd& e) { instance().onDownloadError(e); }});
}

void Promotion::onDownloadSuccess(const engine::DownloadEnd& end) {
    // A finished transfer proves only that bytes arrived; an error page saved as adImage.png would
    // get here too. Such a file is deleted and passed to onDownloadError under the same
    // identifier, so the settings end up as after a failed transfer.
    if (std::string why; !decodesInFull(end.file, why)) {
        std::error_code ignored;
        std::filesystem::remove(end.file, ignored);
        engine::DownloadEnd failed = end;
        failed.error = "the picture does not decode: " + why;
        onDownloadError(failed);
        return;
    }
    auto& store = engine::settings();
    if (end.identifier == kExitLoader)
        store.setBool(keys::downloadExitImageComplete, true);
    else if (end.identifier == kPromotionLoader)
        store.setBool(keys::downloadAdImageComplete, true);
    else if (end.identifier == kThumbLoader)
        store.setBool(keys::downloadThumbImageComplete, true);
}

// Each failure undoes what its own list promised, whichever download ends first.
void Promotion::onDownloadError(const engine::DownloadEnd& end) {
    auto& store = engine::settings();
    engine::log("promotion download %s failed: %s", end.identifier.c_str(), end.error.c_str());
    if (end.identifier == kExitLoader) {
        store.setString(keys::rulesExitMetaResponce, keys::nothingCached);
        store.setBool(keys::downloadExitImageComplete, false);
        store.setString(keys::exitImagePath, keys::nothingCached);
    } else if (end.identifier == kPromotionLoader) {
        // mainAd::init skips its start-list request when it finds this marker. A thumbnail failure
        // leaves the list text alone, since the promotion picture may still need it.
        store.setString(keys::rulesMetaResponce, keys::nothingCached);
        store.setBool(keys::downloadAdImageComplete, false);
        store.setString(keys::adImagePath, keys::nothingCached);
    } else if (end.identifier == kThumbLoader) {
        store.setBool(keys::downloadThumbImageComplete, false);
        store.setString(keys::newImagePath, keys::nothingCached);
    }
}

// Only the in-memory guards are cleared. callForLinks still goes by the stored flags, so a list
// whose flags say complete is not asked for again by this alone.
void Promotion::forgetRequests() { exitRequested = adRequested = thumbRequested = false; }
