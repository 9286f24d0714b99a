#pragma once
// Loopback servers for tests, all on 127.0.0.1 and a free port, each on a thread of its own:
//  - LoopbackHttpServer: a real HTTP server (cpp-httplib) with the routes the test gives;
//  - RawTcpServer: hands each connection to a function, for peers that break HTTP on
//    purpose (a body cut off or reset half way, a stall);
//  - SilentListener: a socket that listens and never accepts: connections are made by the
//    kernel, but no byte ever comes back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>

namespace testsupport {

inline std::string loopbackUrl(int port, std::string_view path) {
    return "http://127.0.0.1:" + std::to_string(port) + std::string(path);
}

class LoopbackHttpServer {
public:
    using Routes = std::function<void(httplib::Server&)>;

    explicit LoopbackHttpServer(const Routes& routes) {
        // One request per connection: otherwise each idle keep-alive connection holds one
        // of httplib's few workers and a burst of parallel clients waits seconds for them.
        server_.set_keep_alive_max_count(1);
        routes(server_);
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("cannot bind a loopback HTTP server");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // stop() before listening has begun would be lost and join() would hang.
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackHttpServer() {
        server_.stop();
        thread_.join();
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const { return loopbackUrl(port_, path); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

// A listening socket on 127.0.0.1 and a free port; closed with the object.
inline int listenOnLoopback(int backlog, int* port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error("cannot make a socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd, backlog) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(fd);
        throw std::runtime_error("cannot listen on 127.0.0.1");
    }
    *port = ntohs(address.sin_port);
    return fd;
}

class SilentListener {
public:
    SilentListener() : fd_(listenOnLoopback(64, &port_)) {}
    ~SilentListener() { ::close(fd_); }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const { return loopbackUrl(port_, path); }

private:
    int port_ = 0;
    int fd_;
};

class RawTcpServer {
public:
    // Owns the connection until it returns; the server then closes it. `stopping` turns
    // true when the server is being destroyed: a handler that waits must watch it.
    using Handler = std::function<void(int fd, const std::atomic<bool>& stopping)>;

    explicit RawTcpServer(Handler handler)
        : fd_(listenOnLoopback(64, &port_)), handler_(std::move(handler)),
          thread_([this] { serve(); }) {}
    ~RawTcpServer() {
        stopping_ = true;
        thread_.join();
        ::close(fd_);
    }
    RawTcpServer(const RawTcpServer&) = delete;
    RawTcpServer& operator=(const RawTcpServer&) = delete;

    int port() const { return port_; }
    std::string url(std::string_view path) const { return loopbackUrl(port_, path); }

    // Reads up to the blank line that ends a request's head (or gives up when stopping).
    static std::string readRequestHead(int fd, const std::atomic<bool>& stopping) {
        std::string head;
        char buffer[1024];
        while (!stopping && head.find("\r\n\r\n") == std::string::npos) {
            if (!waitReadable(fd, stopping)) break;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            head.append(buffer, size_t(n));
        }
        return head;
    }

    static void sendAll(int fd, std::string_view data) {
        while (!data.empty()) {
            ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            data.remove_prefix(size_t(n));
        }
    }

    // Blocks until the peer closes the connection (or the server stops).
    static void waitForPeerClose(int fd, const std::atomic<bool>& stopping) {
        char buffer[1024];
        while (waitReadable(fd, stopping))
            if (::recv(fd, buffer, sizeof buffer, 0) <= 0) return;
    }

    // The next close sends a reset instead of an orderly end.
    static void resetOnClose(int fd) {
        linger hard{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    }

private:
    static bool waitReadable(int fd, const std::atomic<bool>& stopping) {
        pollfd entry{fd, POLLIN, 0};
        while (!stopping) {
            int ready = ::poll(&entry, 1, 20);
            if (ready > 0) return true;
            if (ready < 0) return false;
        }
        return false;
    }

    void serve() {
        while (waitReadable(fd_, stopping_)) {
            int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            handler_(connection, stopping_);
            ::close(connection);
        }
    }

    int port_ = 0;
    int fd_;
    Handler handler_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

} // namespace testsupport
