// The real executable, headless, against a loopback promotion server: the clock keeps to
// real time while anything is in flight, so the splash's time-outs mean what they say and
// promotion can be played and checked from a script; and whatever the server sends (a
// picture cut short, timings no screen should keep, errors), the run goes on unharmed.
#include <gtest/gtest.h>

#include <functional>

#include "host/run_host.h"
#include "support/promo_server.h"

namespace {

using testsupport::PromoServer;
using Json = nlohmann::json;

std::string pictures() { return std::string(GB_GENERATED_ASSETS) + "/promoserver"; }

// Splash, main menu (the cross of the promotion panel, where it shows), Play, the map settles, the back key opens the exit dialog; then the
// first level, long enough for any loading screen to leave.
const char* kScript = R"(wait 11
tap 810 530
wait 1
tap 480 172
wait 5
key back
wait 1.5
dump
tap @no
wait 1
tap 232 182
wait 40
dump
)";

std::vector<Json> settingWrites(const std::vector<Json>& trace, const std::string& key) {
    std::vector<Json> out;
    for (const Json& e : test::eventsOf(trace, "setting"))
        if (e["key"] == key) out.push_back(e["value"]);
    return out;
}

bool treeHas(const Json& tree, const std::function<bool(const Json&)>& pred) {
    if (pred(tree)) return true;
    for (const Json& c : tree.value("children", Json::array()))
        if (treeHas(c, pred)) return true;
    return false;
}

bool shownNamed(const Json& tree, const std::string& name) {
    return treeHas(tree, [&](const Json& n) { return n.value("name", "") == name && n.value("visible", false); });
}

struct Played {
    test::HostRun host;
    std::vector<Json> trace;
    std::vector<Json> dumps;
};

Played play(PromoServer& server) {
    test::TempFolder dir;
    Played run;
    run.host = test::playScript(kScript, dir, {"--promo-host", server.host()});
    run.trace = test::traceEvents(run.host.out);
    for (const Json& d : test::eventsOf(run.trace, "dump")) run.dumps.push_back(d["tree"]);
    return run;
}

TEST(PromoHost, AHeadlessRunReachesTheServerAndShowsTheDownloadedExitDialog) {
    PromoServer server(pictures());
    Played run = play(server);
    ASSERT_EQ(run.host.status, 0) << run.host.err;
    for (const char* list : {PromoServer::exitListPath, PromoServer::startListPath}) {
        bool answered = false;
        for (const Json& e : test::eventsOf(run.trace, "http_done"))
            answered |= e["status"] == 200 && e["url"] == server.url(list);
        EXPECT_TRUE(answered) << list;
    }
    auto exitList = settingWrites(run.trace, "rulesExitMetaResponce");
    auto startList = settingWrites(run.trace, "rulesMetaResponce");
    ASSERT_FALSE(exitList.empty());
    ASSERT_FALSE(startList.empty());
    EXPECT_NE(exitList.back().get<std::string>().find("<ids>"), std::string::npos);
    EXPECT_NE(startList.back().get<std::string>().find("useCase=3"), std::string::npos);
    bool exitPicture = false;
    for (const Json& e : test::eventsOf(run.trace, "download_done"))
        exitPicture |= e["ok"] == true && e["file"].get<std::string>().find("exitImage.png") != std::string::npos;
    EXPECT_TRUE(exitPicture);
    ASSERT_EQ(run.dumps.size(), 2u);
    EXPECT_TRUE(shownNamed(run.dumps[0], "rateus")) << "the downloaded dialog, with rate-us";
    EXPECT_TRUE(treeHas(run.dumps[0], [](const Json& n) {
        return n.value("picture", "").find("exitImage.png") != std::string::npos;
    }));
}

TEST(PromoHost, WhateverTheServerSendsTheRunGoesOn) {
    struct Case {
        const char* name;
        std::function<void(PromoServer&)> spoil;
        bool downloadedDialog;
    };
    const Case cases[] = {
        {"exit picture cut short",
         [](PromoServer& s) {
             std::string png = test::readFile(pictures() + "/exitAtlas.png");
             s.setBody(PromoServer::exitPicturePath, png.substr(0, png.size() / 3), "image/png");
         },
         false},
        {"timings no loading screen should keep",
         [](PromoServer& s) {
             s.setBody(PromoServer::startListPath,
                       "adSwitch1=off|adSwitch2=off|useCase=2|load=100000|show=2147483647|newApps=a,b,c,d");
         },
         true},
        {"every answer an error", [](PromoServer& s) {
             for (const char* p : {PromoServer::exitListPath, PromoServer::startListPath}) s.setStatus(p, 500);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PromoServer server(pictures());
        c.spoil(server);
        Played run = play(server);
        ASSERT_EQ(run.host.status, 0) << run.host.err;
        EXPECT_TRUE(test::eventsOf(run.trace, "missing").empty());
        ASSERT_EQ(run.dumps.size(), 2u);
        EXPECT_EQ(shownNamed(run.dumps[0], "rateus"), c.downloadedDialog);
        // In the first level by now, its loading screen gone.
        auto onLoading = settingWrites(run.trace, "isOnLoading");
        ASSERT_FALSE(onLoading.empty());
        EXPECT_EQ(onLoading.back(), false);
    }
}

} // namespace
