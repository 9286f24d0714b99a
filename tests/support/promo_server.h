#pragma once
// A promotion server on the loopback address for tests and demos: the exit list, the
// start list and the three pictures they name, each path with switches for the ways a
// real server fails (a status, a delay, another body). Every path's requests are counted.
//
//     testsupport::PromoServer server(GB_GENERATED_ASSETS "/promoserver");
//     engine::launchOptions().promoHost = server.host();
//     server.setStatus(testsupport::PromoServer::exitListPath, 404);
//
// In the lists "{base}" stands for the server's own "http://127.0.0.1:PORT".
#include <atomic>
#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "support/http_server.h"

namespace testsupport {

class PromoServer {
public:
    static constexpr const char* exitListPath = "/orvelworks_extra/universal/back_exit.xml";
    static constexpr const char* startListPath = "/orvelworks_extra/universal/start_universal_landscape.txt";
    static constexpr const char* exitPicturePath = "/pictures/exitAtlas.png";
    static constexpr const char* thumbPicturePath = "/pictures/newApps.png";
    static constexpr const char* adPicturePath = "/pictures/promoAd.png";

    static std::string wellFormedExitList() {
        return "<ids>com.example.unicorn,com.example.dolphin,com.example.dino,com.example.rocket</ids>"
               "<img>{base}/pictures/exitAtlas.png</img>";
    }
    static std::string wellFormedStartList() {
        return "adSwitch1=off|adSwitch2=off|useCase=3|load=4|show=2"
               "|newApps=com.example.cat,com.example.panda,com.example.frog,com.example.lion"
               "|thumb={base}/pictures/newApps.png|adApp=com.example.castle|adImage={base}/pictures/promoAd.png";
    }

    // Pictures are read from exitAtlas.png, newApps.png and promoAd.png in that folder.
    explicit PromoServer(const std::string& pictureFolder)
        : server_([this](httplib::Server& s) {
              s.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
                  answer(request.path, response);
              });
          }) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[exitListPath] = {200, wellFormedExitList(), "text/xml"};
        routes_[startListPath] = {200, wellFormedStartList(), "text/plain"};
        routes_[exitPicturePath] = {200, readFile(pictureFolder + "/exitAtlas.png"), "image/png"};
        routes_[thumbPicturePath] = {200, readFile(pictureFolder + "/newApps.png"), "image/png"};
        routes_[adPicturePath] = {200, readFile(pictureFolder + "/promoAd.png"), "image/png"};
    }
    ~PromoServer() { stopping_ = true; }
    PromoServer(const PromoServer&) = delete;
    PromoServer& operator=(const PromoServer&) = delete;

    // HOST:PORT, as --promo-host takes it.
    std::string host() const { return "127.0.0.1:" + std::to_string(server_.port()); }
    std::string base() const { return "http://" + host(); }
    std::string url(const std::string& path) const { return base() + path; }

    void setBody(const std::string& path, std::string body, std::string type = "text/plain") {
        std::lock_guard<std::mutex> lock(mutex_);
        Route& r = routes_[path];
        r.body = std::move(body);
        r.type = std::move(type);
    }
    void setStatus(const std::string& path, int status) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].status = status;
    }
    // The answer waits this long before its first byte (a slow or stalled server).
    void setDelay(const std::string& path, std::chrono::milliseconds delay) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path].delay = delay;
    }
    void remove(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_.erase(path);
    }
    int requests(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }

private:
    struct Route {
        int status = 200;
        std::string body;
        std::string type = "text/plain";
        std::chrono::milliseconds delay{0};
    };

    static std::string readFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream all;
        all << in.rdbuf();
        return all.str();
    }

    void answer(const std::string& path, httplib::Response& response) {
        Route route;
        bool found = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++counts_[path];
            if (auto it = routes_.find(path); it != routes_.end()) route = it->second, found = true;
        }
        // Waits in small steps, so that a server being closed does not hang its test.
        auto until = std::chrono::steady_clock::now() + route.delay;
        while (!stopping_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (!found) {
            response.status = 404;
            response.set_content("not here", "text/plain");
            return;
        }
        std::string body = route.body;
        for (size_t at; (at = body.find("{base}")) != std::string::npos;) body.replace(at, 6, base());
        response.status = route.status;
        response.set_content(body, route.type.c_str());
    }

    mutable std::mutex mutex_;
    std::map<std::string, Route> routes_;
    std::map<std::string, int> counts_;
    std::atomic<bool> stopping_{false};
    LoopbackHttpServer server_; // last: its thread stops before the routes go
};

} // namespace testsupport
