/*
 * Exercises the downloader against servers on the loopback address, from ordinary HTTP routes to
 * sockets that stay silent, stall or break off in the middle of a body. The fixture's run starts a
 * batch and polls until each pair has reported success or error. Every test works in a fresh
 * temporary folder, and the main evidence is what lies there afterwards: the complete file under
 * its target name, or nothing new. The recorded trace is compared with the callbacks as a second
 * witness.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "engine/net/downloader.h"
#include "net_test_support.h"

using namespace std::chrono_literals;
using engine::DownloadEnd;
using nettest::pollUntil;
using testsupport::LoopbackHttpServer;
using testsupport::RawTcpServer;
using testsupport::SilentListener;
namespace fs = std::filesystem;

namespace {

// Since 7 and 256 have no common factor, the pattern runs through all 256 byte values before it
// repeats. It thus contains zero bytes and line ends, which would expose any handling of the body
// as text.
std::string pictureBytes() {
    std::string bytes(100000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 7) % 256);
    return bytes;
}

void addRoutes(httplib::Server& server) {
    server.Get("/picture.png", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(pictureBytes(), "image/png");
    });
    server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    // An answer that is complete and valid HTTP but brings no body, so the status alone has to
    // make it an error.
    server.Get("/not-modified", [](const httplib::Request&, httplib::Response& res) {
        res.status = 304;
    });
    // The length is announced in the header here, so the cap can be applied before the body is
    // read. The chunked route below sends the same amount without announcing it.
    server.Get("/big", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(4096, 'b'), "application/octet-stream");
    });
    server.Get("/big-chunked", [](const httplib::Request&, httplib::Response& res) {
        res.set_chunked_content_provider("application/octet-stream",
            [](std::size_t offset, httplib::DataSink& sink) {
                // The offset is the number of bytes handed over so far. After eight pieces of 512
                // it reaches 4096, and done ends the body.
                if (offset >= 4096) {
                    sink.done();
                    return true;
                }
                std::string piece(512, 'c');
                return sink.write(piece.data(), piece.size());
            });
    });
}

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        nettest::keepLoopbackOffProxies();
        // mkdtemp writes the real name over the six X characters, so it needs a string it may
        // change, and that string then is the folder's path.
        std::string pattern = (fs::temp_directory_path() / "gb-download-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { fs::remove_all(folder); }

    // Every file below the folder, by path relative to it.
    std::set<std::string> files() const {
        // The walk goes into subfolders too, so a temporary file left anywhere below the folder is
        // noticed.
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (!entry.is_directory()) names.insert(fs::relative(entry.path(), folder).string());
        return names;
    }

    void pollUntilDone(const std::function<bool()>& done) {
        // A negative result means the deadline ran out. An ASSERT leaves only this helper, so
        // callers carry on and check the number of ends themselves.
        ASSERT_GE(pollUntil([this] { downloader.poll(); }, done), 0) << "safety deadline passed";
    }

    struct Ends {
        std::vector<DownloadEnd> successes, errors;
        std::size_t count() const { return successes.size() + errors.size(); }
    };

    // Downloads the pairs as one batch and polls until each has ended.
    Ends run(std::vector<engine::DownloadTask> tasks, std::chrono::milliseconds connect = 2s) {
        Ends ends;
        // Counted before the tasks are moved into the request, after which the vector can no
        // longer be relied on.
        std::size_t expected = tasks.size();
        downloader.download({.identifier = "testLoader", .tasks = std::move(tasks),
                             .connectTimeout = connect,
                             .onSuccess = [&](const DownloadEnd& e) { ends.successes.push_back(e); },
                             .onError = [&](const DownloadEnd& e) { ends.errors.push_back(e); }});
        // Each pair ends in one of the two callbacks, so successes and errors are counted
        // together.
        pollUntilDone([&] { return ends.count() == expected; });
        return ends;
    }

    std::string target(const std::string& name) const { return (folder / name).string(); }

    nettest::TraceRecorder trace;
    LoopbackHttpServer server{addRoutes};
    engine::Downloader downloader;
    fs::path folder;
};

TEST_F(DownloaderTest, WritesTheWholeBodyUnderTheTargetName) {
    std::string file = target("exitImage.png");
    // The target already exists with other contents, so a success has to replace it, not append to
    // it or give up.
    std::ofstream(file) << "picture of an earlier run";
    std::string url = server.url("/picture.png");

    Ends ends = run({{url, file}});
    ASSERT_EQ(ends.successes.size(), 1u);
    EXPECT_TRUE(ends.errors.empty());
    const DownloadEnd& end = ends.successes[0];
    EXPECT_EQ(end.identifier, "testLoader");
    EXPECT_EQ(end.url, url);
    EXPECT_EQ(end.file, file);
    EXPECT_EQ(end.status, 200);
    EXPECT_TRUE(end.error.empty());
    EXPECT_EQ(readFile(file), pictureBytes());
    // The temporary file used during the transfer must be gone as well.
    EXPECT_EQ(files(), std::set<std::string>{"exitImage.png"});

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    // The mask leaves only the permission bits. A file made by mkstemp starts as 0600, which would
    // keep other users from reading it.
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    ASSERT_EQ(trace.of("download").size(), 1u);
    ASSERT_EQ(trace.of("download_done").size(), 1u);
    EXPECT_EQ(nettest::fieldsOf(trace.of("download")[0]),
              (engine::Json{{"url", url}, {"file", file}}));
    EXPECT_EQ(nettest::fieldsOf(trace.of("download_done")[0]),
              (engine::Json{{"file", file}, {"ok", true}}));
}

TEST_F(DownloaderTest, EveryErrorLeavesNoFileBehind) {
    SilentListener silent;
    RawTcpServer truncating(nettest::cutOffMidBody(false));
    RawTcpServer resetting(nettest::cutOffMidBody(true));
    int refusedPort = nettest::closedPort();
    // The cap is below the 4096 bytes of the two big routes, so both run into it.
    downloader.setMaxBodyBytes(1024);

    // The status is the server's when a complete answer arrived, and 0 when the transfer itself
    // failed or never began.
    struct Case {
        const char* name;
        std::string url;
        std::string file;
        int status;
    };
    const Case cases[] = {
        {"404", server.url("/gone"), "a.png", 404},
        {"500", server.url("/broken"), "a.png", 500},
        {"304 is no picture", server.url("/not-modified"), "a.png", 304},
        {"connection refused", testsupport::loopbackUrl(refusedPort, "/"), "a.png", 0},
        {"silent server", silent.url("/"), "a.png", 0},
        {"body cut off", truncating.url("/"), "a.png", 0},
        {"body reset half way", resetting.url("/"), "a.png", 0},
        {"announced body over the cap", server.url("/big"), "a.png", 0},
        {"chunked body over the cap", server.url("/big-chunked"), "a.png", 0},
        {"not http", "https://127.0.0.1:" + std::to_string(server.port()) + "/picture.png",
         "a.png", 0},
        {"folder missing", server.url("/picture.png"), "no-such-folder/a.png", 0},
        {"no file name", server.url("/picture.png"), "", 0},
    };
    // Each case runs alone in the still empty folder, so a leftover file can be blamed on the case
    // named in the trace. The 300 ms limit keeps the silent server from holding up the test.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name must stay empty, since target would turn it into the path of the folder.
        std::string file = c.file.empty() ? "" : target(c.file);
        Ends ends = run({{c.url, file}}, 300ms);
        ASSERT_EQ(ends.errors.size(), 1u);
        EXPECT_TRUE(ends.successes.empty());
        const DownloadEnd& end = ends.errors[0];
        EXPECT_EQ(end.identifier, "testLoader");
        EXPECT_EQ(end.url, c.url);
        EXPECT_EQ(end.file, file);
        EXPECT_EQ(end.status, c.status);
        EXPECT_FALSE(end.error.empty());
        // The message is built only when the check fails, and then the set has a first element to
        // show.
        EXPECT_TRUE(files().empty()) << *files().begin();
        EXPECT_EQ(trace.of("download_done").back()["ok"], false);
    }
    EXPECT_EQ(downloader.pending(), 0u);
}

TEST_F(DownloaderTest, AFailedDownloadKeepsTheEarlierFile) {
    // This server breaks off after part of the body has gone out, so the old file survives only if
    // the new bytes are kept apart from it until the body is complete.
    RawTcpServer resetting(nettest::cutOffMidBody(true));
    std::string file = target("adImage.png");
    std::ofstream(file) << "picture of an earlier run";

    Ends ends = run({{resetting.url("/"), file}});
    EXPECT_EQ(ends.errors.size(), 1u);
    EXPECT_EQ(readFile(file), "picture of an earlier run");
    EXPECT_EQ(files(), std::set<std::string>{"adImage.png"});
}

TEST_F(DownloaderTest, EachPairOfABatchEndsOnItsOwn) {
    Ends ends = run({{server.url("/picture.png"), target("one.png")},
                     {server.url("/gone"), target("two.png")},
                     {server.url("/picture.png"), target("three.png")}});
    // Sets, because the pairs of a batch may end in any order.
    std::set<std::string> succeeded, failed;
    for (const auto& e : ends.successes) succeeded.insert(fs::path(e.file).filename().string());
    for (const auto& e : ends.errors) failed.insert(fs::path(e.file).filename().string());
    EXPECT_EQ(succeeded, (std::set<std::string>{"one.png", "three.png"}));
    EXPECT_EQ(failed, std::set<std::string>{"two.png"});
    EXPECT_EQ(files(), (std::set<std::string>{"one.png", "three.png"}));
    EXPECT_EQ(trace.of("download").size(), 3u);
}

TEST_F(DownloaderTest, ShutdownMidBodyRemovesThePartAndRunsNoCallback) {
    // The server stops partway through the body and the total limit is 60 seconds, so the transfer
    // stays open while the test looks at the folder.
    RawTcpServer stalling(nettest::stallMidBody());
    int callbacks = 0;
    auto count = [&](const DownloadEnd&) { ++callbacks; };
    downloader.download({.identifier = "promotionLoader",
                         .tasks = {{stalling.url("/"), target("adImage.png")}},
                         .connectTimeout = 2s, .totalTimeout = 60s,
                         .onSuccess = count, .onError = count});

    // Wait until the first part of the body is on disk under a temporary name.
    pollUntilDone([&] {
        for (const auto& entry : fs::directory_iterator(folder))
            if (entry.file_size() > 0) return true;
        return false;
    });
    // As long as the body is incomplete, the target name must not exist.
    EXPECT_EQ(files().count("adImage.png"), 0u);

    downloader.shutdown();
    // Checked before the next poll: shutdown itself has to empty the queue and remove the part.
    EXPECT_EQ(downloader.pending(), 0u);
    EXPECT_TRUE(files().empty());
    // Polling on for a while gives a late callback the chance to show itself.
    nettest::pollFor([this] { downloader.poll(); }, 200ms);
    EXPECT_EQ(callbacks, 0);
    EXPECT_TRUE(trace.of("download_done").empty());
}

TEST_F(DownloaderTest, AnErrorCallbackMayStartTheNextDownload) {
    std::string file = target("newImage.png");
    std::optional<DownloadEnd> retried;
    downloader.download({.identifier = "thumbLoader",
                         .tasks = {{server.url("/gone"), file}},
                         .connectTimeout = 2s,
                         .onError = [&](const DownloadEnd& failed) {
                             // This runs inside poll, so the downloader has to accept a new batch
                             // while it is still delivering the end of the old one. The new batch
                             // uses the same target file.
                             downloader.download({.identifier = failed.identifier,
                                                  .tasks = {{server.url("/picture.png"), failed.file}},
                                                  .connectTimeout = 2s,
                                                  .onSuccess = [&](const DownloadEnd& e) { retried = e; }});
                         }});
    // The second download has no error callback, so if it failed, this wait would run into the
    // deadline.
    pollUntilDone([&] { return retried.has_value(); });
    EXPECT_EQ(retried->identifier, "thumbLoader");
    EXPECT_EQ(readFile(file), pictureBytes());
}

} // namespace
