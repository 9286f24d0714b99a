#pragma once
// Pieces shared by the network tests: the poll loop, a trace recorder and the misbehaving
// peers that the raw loopback server plays.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/trace.h"
#include "support/http_server.h"

namespace nettest {

using namespace std::chrono_literals;

// Calls poll() with a short sleep until done() holds. Returns how many polls it took, or -1
// if the safety deadline passed first (a net against hanging, not a timing check).
template <class Poll, class Done>
int pollUntil(Poll poll, Done done, std::chrono::milliseconds deadline = 20s) {
    auto giveUp = std::chrono::steady_clock::now() + deadline;
    int polls = 0;
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp) return -1;
        poll();
        ++polls;
        if (!done()) std::this_thread::sleep_for(2ms);
    }
    return polls;
}

// Polls for a while without a goal, to give late callbacks the chance to (wrongly) run.
template <class Poll>
void pollFor(Poll poll, std::chrono::milliseconds span) {
    auto end = std::chrono::steady_clock::now() + span;
    while (std::chrono::steady_clock::now() < end) {
        poll();
        std::this_thread::sleep_for(2ms);
    }
}

// A proxy set in the environment must not carry loopback requests away.
inline void keepLoopbackOffProxies() {
    setenv("no_proxy", "127.0.0.1", 1);
    setenv("NO_PROXY", "127.0.0.1", 1);
}

class TraceRecorder {
public:
    TraceRecorder() {
        engine::trace().setSink([this](const engine::Json& event) { events_.push_back(event); });
    }
    ~TraceRecorder() { engine::trace().setSink(nullptr); }
    TraceRecorder(const TraceRecorder&) = delete;
    TraceRecorder& operator=(const TraceRecorder&) = delete;

    std::vector<engine::Json> of(const std::string& ev) const {
        std::vector<engine::Json> found;
        for (const auto& event : events_)
            if (event["ev"] == ev) found.push_back(event);
        return found;
    }

private:
    std::vector<engine::Json> events_;
};

// Event fields without "t" and "ev", to compare with what the trace format promises.
inline engine::Json fieldsOf(engine::Json event) {
    event.erase("t");
    event.erase("ev");
    return event;
}

constexpr std::size_t kPromisedLength = 100000;
constexpr std::size_t kSentLength = 5000;

inline std::string partialAnswer() {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(kPromisedLength) + "\r\n\r\n" +
           std::string(kSentLength, 'x');
}

// Promises a long body, sends part of it and ends the connection: with a reset, or with an
// orderly close.
inline testsupport::RawTcpServer::Handler cutOffMidBody(bool reset) {
    return [reset](int fd, const std::atomic<bool>& stopping) {
        testsupport::RawTcpServer::readRequestHead(fd, stopping);
        testsupport::RawTcpServer::sendAll(fd, partialAnswer());
        if (reset) {
            // Let the client read the first part, so the reset hits it inside the body.
            std::this_thread::sleep_for(100ms);
            testsupport::RawTcpServer::resetOnClose(fd);
        }
    };
}

// Sends part of a body, then stays silent until the client goes away.
inline testsupport::RawTcpServer::Handler stallMidBody() {
    return [](int fd, const std::atomic<bool>& stopping) {
        testsupport::RawTcpServer::readRequestHead(fd, stopping);
        testsupport::RawTcpServer::sendAll(fd, partialAnswer());
        testsupport::RawTcpServer::waitForPeerClose(fd, stopping);
    };
}

// A port on which nothing listens (it was free a moment ago).
inline int closedPort() {
    int port = 0;
    ::close(testsupport::listenOnLoopback(1, &port));
    return port;
}

} // namespace nettest
