/*
 * Exercises the HTTP client against servers on the loopback address. A request is handed over with
 * get, its callback runs from a later poll, and shutdown drops whatever has not been delivered.
 * The fixture's fetch joins get and poll into one blocking call for the tests that only care about
 * the answer. A request that gets no complete answer still reaches its callback, with status 0, an
 * empty body and an error text.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/net/http_client.h"
#include "net_test_support.h"

using namespace std::chrono_literals;
using engine::HttpRequest;
using engine::HttpResponse;
using nettest::pollUntil;
using testsupport::LoopbackHttpServer;
using testsupport::RawTcpServer;
using testsupport::SilentListener;

namespace {

void addRoutes(httplib::Server& server) {
    server.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("hello, world", "text/plain");
    });
    server.Get("/gone", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    server.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("oops", "text/plain");
    });
    server.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
        // The delay lies between the 200 ms connect limit and the 5 s total limit used below, so
        // the total alone decides whether this answer arrives.
        std::this_thread::sleep_for(700ms);
        res.set_content("late", "text/plain");
    });
    server.Get("/to-hello", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/hello");
    });
    // Following this would read a local file, so the client has to end the request with status 0
    // instead.
    server.Get("/to-file", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("file:///etc/passwd");
    });
    server.Get(R"(/echo/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(req.matches[1].str(), "text/plain");
    });
    // The number in the path sets the body's size, and the length is announced. The chunked route
    // sends the same sizes unannounced, so the client learns the size only while reading.
    server.Get(R"(/bytes/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1].str()), 'b'), "application/octet-stream");
    });
    server.Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        std::size_t total = std::stoul(req.matches[1].str());
        res.set_chunked_content_provider("application/octet-stream",
            [total](std::size_t offset, httplib::DataSink& sink) {
                if (offset >= total) {
                    sink.done();
                    return true;
                }
                // The last piece is cut to what is left, so the body has exactly the size asked
                // for. For 1024 that is two pieces of 512.
                std::string piece(std::min<std::size_t>(512, total - offset), 'c');
                return sink.write(piece.data(), piece.size());
            });
    });
}

class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override { nettest::keepLoopbackOffProxies(); }

    void pollUntilDone(const std::function<bool()>& done) {
        // An ASSERT in a helper ends only the helper, so the code that called it runs on after a
        // missed deadline.
        ASSERT_GE(pollUntil([this] { client.poll(); }, done), 0) << "safety deadline passed";
    }

    HttpResponse fetch(HttpRequest request) {
        std::optional<HttpResponse> answer;
        client.get(std::move(request), [&](const HttpResponse& r) { answer = r; });
        pollUntilDone([&] { return answer.has_value(); });
        // If the deadline passed there is no answer, and an empty response keeps the caller from
        // reading an unset optional. The test has already failed by then.
        return answer.value_or(HttpResponse{});
    }

    nettest::TraceRecorder trace;
    LoopbackHttpServer server{addRoutes};
    engine::HttpClient client;
};

TEST_F(HttpClientTest, AnswersCarryStatusAndBodyAndNoAnswerIsStatusZero) {
    SilentListener silent;
    RawTcpServer truncating(nettest::cutOffMidBody(false));
    RawTcpServer resetting(nettest::cutOffMidBody(true));
    int refusedPort = nettest::closedPort();

    struct Case {
        const char* name;
        std::string url;
        std::chrono::milliseconds connect, total;
        int status;
        std::string body;
    };
    // A total of 0 ms sets no limit of its own, and the connect limit then covers the whole
    // request: /slow fails with 200 ms and 0 ms but succeeds with 200 ms and 5 s. The two broken
    // bodies show that a partial body is never passed on.
    const Case cases[] = {
        {"200 with a body", server.url("/hello"), 2s, 0ms, 200, "hello, world"},
        {"404 keeps its body", server.url("/gone"), 2s, 0ms, 404, "not here"},
        {"500", server.url("/broken"), 2s, 0ms, 500, "oops"},
        {"scheme in capitals", "HTTP://127.0.0.1:" + std::to_string(server.port()) + "/hello", 2s,
         0ms, 200, "hello, world"},
        {"redirect is followed", server.url("/to-hello"), 2s, 0ms, 200, "hello, world"},
        {"redirect may not leave http", server.url("/to-file"), 2s, 0ms, 0, ""},
        {"connection refused", testsupport::loopbackUrl(refusedPort, "/"), 2s, 0ms, 0, ""},
        {"silent server ends at the connect time-out", silent.url("/"), 300ms, 0ms, 0, ""},
        {"slow answer past the connect time-out", server.url("/slow"), 200ms, 0ms, 0, ""},
        {"slow answer within the caller's total", server.url("/slow"), 200ms, 5s, 200, "late"},
        {"body cut off", truncating.url("/"), 2s, 0ms, 0, ""},
        {"body reset half way", resetting.url("/"), 2s, 0ms, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpResponse answer = fetch({.url = c.url, .tag = c.name, .connectTimeout = c.connect,
                                     .totalTimeout = c.total});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body, c.body);
        // After a redirect this is still the address that was asked for, not the one that
        // answered.
        EXPECT_EQ(answer.url, c.url);
        EXPECT_EQ(answer.tag, c.name);
        // The error text is empty exactly when there is a status, so 404 and 500 count as answers
        // and not as errors.
        EXPECT_EQ(answer.error.empty(), c.status != 0) << answer.error;
    }
    EXPECT_EQ(client.pending(), 0u);
}

TEST_F(HttpClientTest, WaitingOnASilentServerNeverBlocksPoll) {
    SilentListener silent;
    std::optional<HttpResponse> answer;
    client.get({.url = silent.url("/"), .connectTimeout = 1s},
               [&](const HttpResponse& r) { answer = r; });

    // A poll that waited for the network would end the request in one call.
    int polls = pollUntil([this] { client.poll(); }, [&] { return answer.has_value(); });
    // pollUntil returns how many polls it made, or a negative number when its own deadline passed
    // first.
    ASSERT_GE(polls, 0) << "the time-out never fired";
    EXPECT_GT(polls, 10);
    EXPECT_EQ(answer->status, 0);
}

TEST_F(HttpClientTest, BodiesOverTheCapAreNoAnswer) {
    client.setMaxBodyBytes(1024);
    struct Case {
        const char* path;
        int status;
    };
    // The cap is inclusive: 1024 bytes pass and a larger body is dropped whole, whether or not its
    // length was announced.
    const Case cases[] = {
        {"/bytes/1024", 200},  // exactly the cap
        {"/bytes/4096", 0},    // length announced
        {"/chunked/1024", 200},
        {"/chunked/4096", 0},  // length found out while reading
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        HttpResponse answer = fetch({.url = server.url(c.path), .connectTimeout = 2s});
        EXPECT_EQ(answer.status, c.status);
        EXPECT_EQ(answer.body.size(), c.status ? 1024u : 0u);
        if (c.status == 0) {
            // The wording is checked so that some other failure with status 0 cannot pass for the
            // cap.
            EXPECT_NE(answer.error.find("larger"), std::string::npos) << answer.error;
        }
    }
}

TEST_F(HttpClientTest, TwentyRequestsAtOnceEachGetTheirOwnAnswer) {
    constexpr int kCount = 20;
    // Appending, not "t" + to_string(i): g++ 12 -O3 warns falsely (-Wrestrict) on the latter.
    auto tagOf = [](int i) {
        std::string tag = "t";
        tag += std::to_string(i);
        return tag;
    };
    // Sized in advance, so each callback can write to its own slot whatever the order of the
    // answers. The index is captured by value because the loop variable moves on.
    std::vector<std::optional<HttpResponse>> answers(kCount);
    for (int i = 0; i < kCount; ++i)
        client.get({.url = server.url("/echo/" + std::to_string(i)), .tag = tagOf(i),
                    .connectTimeout = 4s},
                   [&answers, i](const HttpResponse& r) { answers[size_t(i)] = r; });
    // No request may count as finished before the first poll.
    EXPECT_EQ(client.pending(), size_t(kCount));

    int answered = 0;
    pollUntilDone([&] {
        // The condition is evaluated after many polls, so the count has to start from zero each
        // time or it would add up earlier results.
        answered = 0;
        for (auto& a : answers) answered += a.has_value();
        return answered == kCount;
    });
    for (int i = 0; i < kCount; ++i) {
        ASSERT_TRUE(answers[size_t(i)]) << i;
        EXPECT_EQ(answers[size_t(i)]->status, 200) << i;
        // The server echoes the number from the path, so a mix-up between requests would show in
        // the body as well as in the tag.
        EXPECT_EQ(answers[size_t(i)]->body, std::to_string(i));
        EXPECT_EQ(answers[size_t(i)]->tag, tagOf(i));
    }
}

TEST_F(HttpClientTest, RefusesUrlsThatAreNotHttpOnTheNextPoll) {
    // Other schemes, a missing scheme, a missing host and an empty text. The https address uses
    // the running server's port, so it is refused for its scheme and not for want of a listener.
    const std::string urls[] = {
        "https://127.0.0.1:" + std::to_string(server.port()) + "/hello",
        "ftp://127.0.0.1/file",
        "file:///etc/passwd",
        "127.0.0.1/hello",
        "http://",
        "",
    };
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        std::optional<HttpResponse> answer;
        client.get({.url = url, .connectTimeout = 1s}, [&](const HttpResponse& r) { answer = r; });
        // The refusal needs no network, yet it still waits for poll. Callers can thus rely on get
        // returning before their callback runs.
        EXPECT_FALSE(answer) << "callback ran inside get()";
        EXPECT_EQ(client.pending(), 1u);
        // A single poll has to be enough, since there is nothing to wait for.
        client.poll();
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 0);
        EXPECT_FALSE(answer->error.empty());
    }
    bool logged = false;
    // The refused address must also appear in the log, not only in the answer given to the caller.
    for (const auto& event : trace.of("log"))
        logged |= event["text"].get<std::string>().find("file:///etc/passwd") != std::string::npos;
    EXPECT_TRUE(logged);
}

TEST_F(HttpClientTest, ShutdownAbandonsPendingRequestsAndTakesNewOnes) {
    // The three requests below stand for three stages at shutdown: waiting on a server that never
    // answers, on its way to one that does, and already refused.
    SilentListener silent;
    int callbacks = 0;
    auto count = [&](const HttpResponse&) { ++callbacks; };
    client.get({.url = silent.url("/"), .connectTimeout = 2s}, count);
    client.get({.url = server.url("/hello"), .connectTimeout = 2s}, count);
    client.get({.url = "ftp://127.0.0.1/", .connectTimeout = 2s}, count); // already ended, not delivered
    client.shutdown();
    EXPECT_EQ(client.pending(), 0u);
    // Long enough for /hello to have answered had its request survived.
    nettest::pollFor([this] { client.poll(); }, 300ms);
    EXPECT_EQ(callbacks, 0);
    // An abandoned request leaves no end event, just as it gets no callback.
    EXPECT_TRUE(trace.of("http_done").empty());

    HttpResponse answer = fetch({.url = server.url("/hello"), .connectTimeout = 2s});
    EXPECT_EQ(answer.status, 200);
    // The later request must not revive the callbacks of the dropped ones.
    EXPECT_EQ(callbacks, 0);
}

TEST_F(HttpClientTest, CallbacksMayShutDownAndStartRequests) {
    // Both refusals end in the same poll; the first callback's shutdown must drop the second.
    std::vector<std::string> calls;
    std::optional<HttpResponse> followUp;
    // The order matters: shutdown discards what is pending at that moment, so the request made
    // right after it in the same callback has to survive.
    client.get({.url = "ftp://first/"}, [&](const HttpResponse&) {
        calls.push_back("first");
        client.shutdown();
        client.get({.url = server.url("/hello"), .connectTimeout = 2s},
                   [&](const HttpResponse& r) { followUp = r; });
        client.poll(); // nested: must do nothing
    });
    client.get({.url = "ftp://second/"}, [&](const HttpResponse&) { calls.push_back("second"); });

    pollUntilDone([&] { return followUp.has_value(); });
    // Had the second refusal still been delivered, its name would be here too.
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
    EXPECT_EQ(followUp->status, 200);
}

TEST_F(HttpClientTest, TracesEachRequestAndItsEnd) {
    std::string url = server.url("/gone");
    fetch({.url = url, .connectTimeout = 2s});
    auto starts = trace.of("http");
    auto ends = trace.of("http_done");
    ASSERT_EQ(starts.size(), 1u);
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(nettest::fieldsOf(starts[0]), (engine::Json{{"url", url}}));
    // A 404 is traced as a normal end with its status, and the address ties it to the start event.
    EXPECT_EQ(nettest::fieldsOf(ends[0]), (engine::Json{{"url", url}, {"status", 404}}));
}

} // namespace
