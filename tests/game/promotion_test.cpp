// The promotion component against a loopback promotion server: both lists, the three
// pictures, every way the server can fail, and the lists' parsers on their own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/promotion_stage.h"
#include "promotion/PromoLists.h"

using testsupport::PromoServer;

namespace {
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}
} // namespace

// --- parsers -------------------------------------------------------------------------------

TEST(PromotionLists, ExitListIdsAndPicture) {
    // ids has four entries in every case, and ones the body lacks are expected empty. With fewer
    // than four, the last field runs to the end of the body: for "a,b" the second id takes in the
    // closing tag and the whole picture element, and no picture is reported.
    struct Case {
        const char* body;
        std::array<std::string, 4> ids;
        std::string picture;
    };
    const Case cases[] = {
        {"<ids>a.b,c.d,e.f,g.h</ids><img>http://h/p.png</img>", {"a.b", "c.d", "e.f", "g.h"}, "http://h/p.png"},
        {"<?xml?><x><ids>a,b,c,d</ids>\n<img> http://h/p.png </img></x>\n", {"a", "b", "c", "d"}, "http://h/p.png"},
        // Without "</ids>" the fourth id is the whole of the last field.
        {"<ids>a,b,c,d<img>http://h/p.png</img>", {"a", "b", "c", "d<img>http://h/p.png</img>"}, "http://h/p.png"},
        // More than four ids: the fifth is dropped, the picture is still found.
        {"<ids>a,b,c,d,e</ids><img>http://h/p.png</img>", {"a", "b", "c", "d"}, "http://h/p.png"},
        {"<ids>a,b,c,d</ids><img></img>", {"a", "b", "c", "d"}, ""},
        {"<ids>a,b,c,d</ids>", {"a", "b", "c", "d"}, ""},
        {"<ids>a,b</ids><img>http://h/p.png</img>", {"a", "b</ids><img>http://h/p.png</img>", "", ""}, ""},
        {"", {"", "", "", ""}, ""},
    };
    for (const Case& c : cases) {
        promo::ExitList list = promo::parseExitList(c.body);
        EXPECT_EQ(list.appIds, c.ids) << c.body;
        EXPECT_EQ(list.pictureUrl, c.picture) << c.body;
    }
}

// The nine fields are told apart by their place between the bars; the letters before "=" play no
// part. Spaces around an id and the line end after the last field are stripped, and a fifth id is
// dropped.
TEST(PromotionLists, StartListFieldsByPosition) {
    promo::StartList list = promo::parseStartList(
        "a=on|b=off|c=3|d=4|e=1|f=id.one, id.two,id.three,id.four,id.five|g=http://h/t.png|h=com.x|i=http://h/a.png\n");
    EXPECT_TRUE(list.switch1);
    EXPECT_FALSE(list.switch2);
    EXPECT_EQ(list.useCase, 3);
    EXPECT_EQ(list.load, 4);
    EXPECT_EQ(list.show, 1);
    EXPECT_EQ(list.newAppIds, (std::array<std::string, 4>{"id.one", "id.two", "id.three", "id.four"}));
    EXPECT_EQ(list.thumbUrl, "http://h/t.png");
    EXPECT_EQ(list.adAppId, "com.x");
    EXPECT_EQ(list.adUrl, "http://h/a.png");

    // Only the text after a field's last "=" counts; missing fields are empty.
    list = promo::parseStartList("x=y=on|on");
    // The first field skips "y=" along with the name. The second has no "=", so its whole text
    // "on" counts.
    EXPECT_TRUE(list.switch1);
    EXPECT_TRUE(list.switch2);
    // useCase is an optional: the check is that it holds no value, and a stored 0 would fail it.
    EXPECT_FALSE(list.useCase);
    EXPECT_TRUE(list.adUrl.empty());
    EXPECT_TRUE(list.newAppIds[0].empty());
}

// A value must be a whole number that fits an int, with spaces around it and a minus sign allowed.
// "3x" and "2.5" are refused as a whole, not read as 3 and 2, and 99999999999 is beyond a 32-bit
// int.
TEST(PromotionLists, TimingFieldsThatAreNotWholeNumbersAreLeftOut) {
    struct Case {
        const char* value;
        std::optional<int> read;
    };
    const Case cases[] = {{"7", 7},          {" 12 ", 12},       {"-1", -1},          {"3x", std::nullopt},
                          {"", std::nullopt}, {"2.5", std::nullopt}, {"99999999999", std::nullopt},
                          {"five", std::nullopt}};
    for (const Case& c : cases) {
        // The value goes into all three number fields at once: "3x" gives
        // "a=on|b=on|c=3x|d=3x|e=3x", and each of the three must come out without a value by the
        // same rule.
        std::string body = std::string("a=on|b=on|c=") + c.value + "|d=" + c.value + "|e=" + c.value;
        promo::StartList list = promo::parseStartList(body);
        EXPECT_EQ(list.useCase, c.read) << c.value;
        EXPECT_EQ(list.load, c.read) << c.value;
        EXPECT_EQ(list.show, c.read) << c.value;
    }
}

// A refused name gives an empty address, not the bare store link. An empty name is not refused and
// gives the link with nothing after "id=", so a caller can tell the two apart.
TEST(PromotionLists, StorePagesTakeOnlyPackageNames) {
    EXPECT_EQ(promo::storePageUrl("com.OrvelWorks.Game_2"), "market://details?id=com.OrvelWorks.Game_2");
    EXPECT_EQ(promo::storePageUrl(""), "market://details?id=");
    for (const char* hostile : {"com.x&referrer=evil", "com.x/../y", "com.x?y", "javascript:alert(1)", "com x",
                                "com.x\n", "c\xc3\xa9.x", "%63om.x", "com.x#y"})
        EXPECT_EQ(promo::storePageUrl(hostile), "") << hostile;
    // All 300 letters are allowed ones, so it is the length alone that refuses this name.
    EXPECT_EQ(promo::storePageUrl(std::string(300, 'a')), "");
}

// A host may stand alone or with a port from 1 to 65535, and an IPv6 address comes in brackets.
TEST(PromotionLists, HostsArePlainHostAndPort) {
    for (const char* good : {"127.0.0.1:8080", "promo.example.com", "[::1]:99", "[::1]", "a-b.c:1"})
        EXPECT_TRUE(promo::isPlainHost(good)) << good;
    // 0 and 65536 are the first ports outside the range on either side. A sign, a letter or
    // nothing after the colon is refused too, as are a scheme, a path, a user name and unclosed or
    // empty brackets.
    for (const char* bad : {"", "http://x", "x/y", "x:0", "x:65536", "x:", "x:8a", "user@x", "x?y", "[::1", "[]:5",
                            "x y", "x:+5"})
        EXPECT_FALSE(promo::isPlainHost(bad)) << bad;
}

// --- against the server --------------------------------------------------------------------

TEST(Promotion, WellFormedListsBringAllThreePicturesIn) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());

    const std::string folder = stage.files.writablePath();
    EXPECT_EQ(stage.text(keys::rulesExitMetaResponce).find("<ids>com.example.unicorn"), 0u);
    EXPECT_EQ(stage.text(keys::rulesMetaResponce).find("adSwitch1=off"), 0u);
    EXPECT_EQ(stage.text(keys::exitImagePath), folder + "exitImage.png");
    EXPECT_EQ(stage.text(keys::adImagePath), folder + "adImage.png");
    EXPECT_EQ(stage.text(keys::newImagePath), folder + "newImage.png");
    // All three completion flags stay true, so the dialog and the panel can show them.
    EXPECT_TRUE(stage.flag(keys::downloadExitImageComplete));
    EXPECT_TRUE(stage.flag(keys::downloadAdImageComplete));
    EXPECT_TRUE(stage.flag(keys::downloadThumbImageComplete));
    EXPECT_TRUE(stage.flag(keys::laodingImages));
    // The stage starts these at 2, 5 and 1, so 3, 4 and 2 show that the start list was read and
    // stored.
    EXPECT_EQ(stage.settings.getInt(keys::useCase, 0), 3);
    EXPECT_EQ(stage.settings.getInt(keys::load, 0), 4);
    EXPECT_EQ(stage.settings.getInt(keys::show, 0), 2);
    for (const char* f : {"exitImage.png", "adImage.png", "newImage.png"})
        EXPECT_GT(std::filesystem::file_size(folder + f), 100u) << f;

    auto requests = stage.eventsOf("http");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0]["url"], server.url(PromoServer::exitListPath));
    EXPECT_EQ(requests[1]["url"], server.url(PromoServer::startListPath));
    EXPECT_EQ(stage.eventsOf("download").size(), 3u);
    EXPECT_TRUE(stage.eventsOf("missing").empty());
}

TEST(Promotion, ASecondCallAfterTheDownloadsAsksForNothingMore) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    // A second full run of the component in the same stage. The server counts over both runs, so a
    // 1 below means that this run did not ask again.
    ASSERT_TRUE(stage.promotionSettles());
    EXPECT_EQ(server.requests(PromoServer::exitListPath), 1);
    // The promotion picture is in and pictures are loading: the start list is not asked again.
    EXPECT_EQ(server.requests(PromoServer::startListPath), 1);
    EXPECT_EQ(server.requests(PromoServer::exitPicturePath), 1);
}

TEST(Promotion, EachPictureIsFetchedAtMostOncePerRun) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    server.setStatus(PromoServer::exitPicturePath, 404);
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    ASSERT_TRUE(stage.promotionSettles());
    // The exit picture failed, so the exit list is asked for again, but not the picture.
    EXPECT_EQ(server.requests(PromoServer::exitListPath), 2);
    // Still 1 after two runs: the exit list came in again with the picture's address, yet the
    // download was not repeated.
    EXPECT_EQ(server.requests(PromoServer::exitPicturePath), 1);
    EXPECT_EQ(server.requests(PromoServer::adPicturePath), 1);
    EXPECT_EQ(server.requests(PromoServer::thumbPicturePath), 1);
}

TEST(Promotion, ListsThatFailLeaveNothingCached) {
    struct Case {
        const char* what;
        int status;      // of both lists; 0: no server on the port at all
        bool noHost;
    };
    for (const Case& c : {Case{"404", 404, false}, Case{"500", 500, false}, Case{"no server", 0, false},
                          Case{"no host", 0, true}}) {
        SCOPED_TRACE(c.what);
        test::PromoStage stage;
        {
            // The inner block decides when the server ends. With a status to send, it must be
            // alive while the component runs; with status 0 it is gone first, but its address
            // stays in the launch options for the run below.
            PromoServer server(test::promoPictures());
            server.setStatus(PromoServer::exitListPath, c.status);
            server.setStatus(PromoServer::startListPath, c.status);
            stage.use(server);
            if (c.status != 0) {
                ASSERT_TRUE(stage.promotionSettles());
            }
        }
        if (c.status == 0) { // the server is gone: its port refuses the connection
            // Without an address no request is made at all, which is why http stays empty here,
            // while refused connections still count as two finished requests.
            if (c.noHost) engine::launchOptions().promoHost.clear();
            ASSERT_TRUE(stage.promotionSettles());
        }
        EXPECT_FALSE(stage.flag(keys::laodingImages));
        EXPECT_EQ(stage.text(keys::rulesExitMetaResponce), "NULL");
        EXPECT_EQ(stage.text(keys::rulesMetaResponce), "NULL");
        EXPECT_EQ(stage.text(keys::exitImagePath), "NULL");
        EXPECT_FALSE(stage.flag(keys::downloadExitImageComplete));
        EXPECT_TRUE(stage.eventsOf("download").empty());
        EXPECT_EQ(stage.settings.getInt(keys::useCase, 0), 2);
        if (c.noHost) {
            EXPECT_TRUE(stage.eventsOf("http").empty());
        } else {
            EXPECT_EQ(stage.eventsOf("http_done").size(), 2u);
        }
    }
}

TEST(Promotion, AServerSlowerThanTheTimeOutCountsAsNoAnswer) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    server.setDelay(PromoServer::exitListPath, std::chrono::seconds(8));
    server.setDelay(PromoServer::startListPath, std::chrono::seconds(8));
    stage.use(server);
    auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(stage.promotionSettles());
    // 7 s is more than the 4 s limit, and less than both the server's 8 s and two limits in a row
    // (4 + 4 s), so the two requests have to wait side by side.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(7)) << "the 4 s limit did not hold";
    for (auto& done : stage.eventsOf("http_done")) EXPECT_EQ(done["status"], 0);
    EXPECT_FALSE(stage.flag(keys::laodingImages));
    EXPECT_EQ(stage.text(keys::rulesExitMetaResponce), "NULL");
    EXPECT_TRUE(stage.eventsOf("download").empty());
}

TEST(Promotion, EmptyPictureUrlsStartNoDownload) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    // An empty address is not a failure. Nothing is downloaded and the picture stays unset, but
    // the list is kept and the timing values 1, 6 and 3 replace the start values 2, 5 and 1.
    server.setBody(PromoServer::exitListPath, "<ids>a.b,c.d,e.f,g.h</ids><img></img>");
    server.setBody(PromoServer::startListPath, "a=off|b=off|c=1|d=6|e=3|f=x.y|g=|h=com.z|i=");
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    EXPECT_TRUE(stage.eventsOf("download").empty());
    EXPECT_EQ(stage.text(keys::rulesExitMetaResponce), "<ids>a.b,c.d,e.f,g.h</ids><img></img>");
    EXPECT_EQ(stage.text(keys::exitImagePath), "NULL");
    EXPECT_FALSE(stage.flag(keys::downloadExitImageComplete));
    EXPECT_EQ(stage.settings.getInt(keys::useCase, 0), 1);
    EXPECT_EQ(stage.settings.getInt(keys::load, 0), 6);
    EXPECT_EQ(stage.settings.getInt(keys::show, 0), 3);
}

TEST(Promotion, TimingThatIsNotANumberKeepsTheStoredValue) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    server.setBody(PromoServer::startListPath, "a=off|b=off|c=fast|d=|e=2|f=|g=|h=|i=");
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    // "fast" and the empty field are each skipped on their own, so the start values 2 and 5 remain
    // while the good third field turns 1 into 2.
    EXPECT_EQ(stage.settings.getInt(keys::useCase, 0), 2);
    EXPECT_EQ(stage.settings.getInt(keys::load, 0), 5);
    EXPECT_EQ(stage.settings.getInt(keys::show, 0), 2);
}

// A picture counts only when it decodes in full: text, a real picture cut short, and a
// tiny file whose header claims 40000 x 40000 pixels are all failed downloads.
TEST(Promotion, APictureThatDoesNotDecodeIsAFailedDownload) {
    std::string real = bytesOf(test::promoPictures() + "/exitAtlas.png");
    ASSERT_GT(real.size(), 100u);
    // A PNG begins with 8 signature bytes and the 25 bytes of its header chunk, 33 in all. Width
    // is at byte 16 and height at byte 20, each four bytes with the highest first. The rest of the
    // file is appended unchanged, so just the claimed size grows.
    std::string huge = real.substr(0, 33);
    const unsigned char side[4] = {0x00, 0x00, 0x9c, 0x40};  // 40000
    huge.replace(16, 4, reinterpret_cast<const char*>(side), 4);
    huge.replace(20, 4, reinterpret_cast<const char*>(side), 4);
    huge += real.substr(33);
    const std::pair<const char*, std::string> bodies[] = {
        {"text", "<html>this is not a picture</html>"},
        {"cut short", real.substr(0, real.size() / 2)},
        {"header claims 40000 x 40000", huge},
    };
    struct Case {
        const char* path;
        const char* complete;
        const char* picturePath;
        const char* list; // the list the failure empties, or null
        const char* otherList;
    };
    // Each picture is run with each bad body, 3 x 3 = 9 times, in a fresh stage. A bad exit or ad
    // picture empties the list that named it; the thumb picture comes from the start list too, but
    // its failure leaves that list as it is.
    for (const Case& c : {Case{PromoServer::exitPicturePath, keys::downloadExitImageComplete, keys::exitImagePath,
                               keys::rulesExitMetaResponce, keys::rulesMetaResponce},
                          Case{PromoServer::adPicturePath, keys::downloadAdImageComplete, keys::adImagePath,
                               keys::rulesMetaResponce, keys::rulesExitMetaResponce},
                          Case{PromoServer::thumbPicturePath, keys::downloadThumbImageComplete, keys::newImagePath,
                               nullptr, keys::rulesMetaResponce}})
    for (const auto& [label, body] : bodies) {
        SCOPED_TRACE(std::string(c.path) + ": " + label);
        test::PromoStage stage;
        PromoServer server(test::promoPictures());
        // Sent as image/png, so that the type does not give the bad body away.
        server.setBody(c.path, body, "image/png");
        stage.use(server);
        ASSERT_TRUE(stage.promotionSettles());
        EXPECT_FALSE(stage.flag(c.complete));
        EXPECT_EQ(stage.text(c.picturePath), "NULL");
        if (c.list) {
            EXPECT_EQ(stage.text(c.list), "NULL");
        }
        EXPECT_NE(stage.text(c.otherList), "NULL") << "a failure empties only its own list";
        // Three pictures are asked for and the two good ones remain. Everything in the folder is
        // counted, so a leftover partial file would show as a third.
        EXPECT_EQ(std::count_if(std::filesystem::directory_iterator(stage.folder),
                                std::filesystem::directory_iterator(), [](auto&) { return true; }),
                  2) << "the bad file is not kept";
        EXPECT_TRUE(stage.eventsOf("missing").empty());
    }
}

// Failures are told apart by their download, not by the order in which downloads end.
TEST(Promotion, ADownloadErrorUndoesOnlyItsOwnPicture) {
    test::PromoStage stage;
    PromoServer server(test::promoPictures());
    server.setStatus(PromoServer::exitPicturePath, 404);
    server.setDelay(PromoServer::exitPicturePath, std::chrono::milliseconds(300)); // ends after the others
    stage.use(server);
    ASSERT_TRUE(stage.promotionSettles());
    auto done = stage.eventsOf("download_done");
    ASSERT_EQ(done.size(), 3u);
    // Index 2 is the last to end, which confirms that the delayed failure came after both
    // successes. A rule that went by order could blame another picture.
    EXPECT_NE(done[2]["file"].get<std::string>().find("exitImage.png"), std::string::npos);
    EXPECT_FALSE(stage.flag(keys::downloadExitImageComplete));
    EXPECT_EQ(stage.text(keys::rulesExitMetaResponce), "NULL");
    EXPECT_TRUE(stage.flag(keys::downloadAdImageComplete));
    EXPECT_TRUE(stage.flag(keys::downloadThumbImageComplete));
    EXPECT_NE(stage.text(keys::rulesMetaResponce), "NULL");
}
