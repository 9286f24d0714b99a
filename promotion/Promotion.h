#pragma once
// The promotion component: fetches the publisher's exit list and start list and the
// pictures they name, and leaves what it got in the stored settings for the exit dialog
// and the main menu's panel. One instance for the whole run, created on first use.
#include <functional>
#include <string>

#include "engine/net/network.h"

class Promotion {
public:
    static Promotion& instance();

    // Asks for the lists still needed: the exit list until its picture is in, the start
    // list until the promotion picture is in.
    void callForLinks();

    void onExitListAnswered(const engine::HttpResponse& answer);
    void onStartListAnswered(const engine::HttpResponse& answer);
    void onDownloadSuccess(const engine::DownloadEnd& end);
    void onDownloadError(const engine::DownloadEnd& end);

    // A GET of one of the server's lists (tag "Get Response", 4 s to connect). False, and
    // no request, when no promotion host is set: the caller then acts as on no answer.
    static bool requestList(const char* path, engine::HttpCallback done);

    // The run starts over: every picture may be fetched once more (the splash's start
    // values do the same for the stored side).
    void forgetRequests();

    bool exitRequested = false;
    bool adRequested = false;
    bool thumbRequested = false;

private:
    Promotion() = default;
    void download(const char* identifier, const std::string& url, const char* file, const char* pathKey,
                  const char* completeKey);
};
