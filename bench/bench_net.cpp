// What the network costs the frame loop: one poll() with nothing pending versus one poll()
// while a request waits on a server that accepted the connection and never answers.
// Goal: the difference stays within 0.1 ms a frame.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "engine/net/http_client.h"

using namespace std::chrono_literals;

namespace {

// Listens on 127.0.0.1 and never accepts: the kernel completes the connection, nothing answers.
class SilentListener {
public:
    SilentListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ok_ = fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
              ::listen(fd_, 16) == 0 &&
              ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0;
        port_ = ntohs(address.sin_port);
    }
    ~SilentListener() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool ok() const { return ok_; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

private:
    int fd_ = -1;
    int port_ = 0;
    bool ok_ = false;
};

void pollWithNothingPending(benchmark::State& state) {
    engine::HttpClient client;
    for (auto _ : state) client.poll();
}
BENCHMARK(pollWithNothingPending);

void pollWithOneRequestWaiting(benchmark::State& state) {
    SilentListener silent;
    if (!silent.ok()) {
        state.SkipWithError("cannot listen on 127.0.0.1");
        return;
    }
    engine::HttpClient client;
    // A long total time-out keeps the request waiting for the whole measurement.
    client.get({.url = silent.url(), .connectTimeout = 4s, .totalTimeout = 1h},
               [](const engine::HttpResponse&) {});
    for (int i = 0; i < 100; ++i) client.poll(); // connected, request sent, now only waiting
    for (auto _ : state) client.poll();
    if (client.pending() != 1) state.SkipWithError("the request ended during the measurement");
}
BENCHMARK(pollWithOneRequestWaiting);

} // namespace
