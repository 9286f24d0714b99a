/*
 * Sends one GET and one file download to the same loopback server and lets a single poll function
 * carry both to their end; the callbacks only fill two optionals, which tell the loop when to stop
 * and are then checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "engine/net/network.h"
#include "net_test_support.h"

using namespace std::chrono_literals;

TEST(Network, OnePollCallMovesTheClientAndTheDownloaderOn) {
    nettest::keepLoopbackOffProxies();
    testsupport::LoopbackHttpServer server([](httplib::Server& s) {
        s.Get("/list.txt", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("a|b|c", "text/plain");
        });
    });
    // The process id keeps parallel runs of this program from writing to the same file.
    std::string file = (std::filesystem::temp_directory_path() /
                        ("gb-network-" + std::to_string(getpid()) + ".txt")).string();

    std::optional<engine::HttpResponse> answer;
    std::optional<engine::DownloadEnd> downloaded;
    engine::http().get({.url = server.url("/list.txt"), .tag = "Get Response", .connectTimeout = 4s},
                       [&](const engine::HttpResponse& r) { answer = r; });
    engine::downloader().download({.identifier = "exitLoader",
                                   .tasks = {{server.url("/list.txt"), file}},
                                   .connectTimeout = 4s,
                                   .onSuccess = [&](const engine::DownloadEnd& e) { downloaded = e; }});

    // pollUntil returns -1 at its deadline. The assertion must be fatal, because the lines below
    // dereference both optionals.
    ASSERT_GE(nettest::pollUntil(engine::pollNetwork,
                                 [&] { return answer.has_value() && downloaded.has_value(); }),
              0);
    EXPECT_EQ(answer->status, 200);
    EXPECT_EQ(answer->body, "a|b|c");
    EXPECT_EQ(downloaded->identifier, "exitLoader");
    EXPECT_EQ(std::filesystem::file_size(file), 5u);
    std::filesystem::remove(file);
}
