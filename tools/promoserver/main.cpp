// promoserver: the test promotion server as a program, for demos and manual play.
//
//   promoserver [--pictures DIR] [--fail exit|start|pictures] [--slow SECONDS] [--not-png]
//
// Serves the exit list, the start list and their three pictures on 127.0.0.1 and a free
// port, prints "HOST:PORT" (the value for glimmerbrook's --promo-host) and runs until
// interrupted. The switches play a failing server: --fail answers 404 for that part,
// --slow delays both lists, --not-png hands out text in place of every picture.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "support/promo_server.h"

namespace {

volatile std::sig_atomic_t stop = 0;

int usage(const char* why) {
    std::cerr << "promoserver: " << why << "\n"
              << "usage: promoserver [--pictures DIR] [--fail exit|start|pictures] [--slow SECONDS] [--not-png]\n";
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    using testsupport::PromoServer;
    std::string pictures = GB_GENERATED_ASSETS "/promoserver";
    std::string fail;
    int slow = 0;
    bool notPng = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--pictures") {
            const char* v = value();
            if (!v) return usage("--pictures needs a folder");
            pictures = v;
        } else if (arg == "--fail") {
            const char* v = value();
            if (!v || (std::string(v) != "exit" && std::string(v) != "start" && std::string(v) != "pictures"))
                return usage("--fail takes exit, start or pictures");
            fail = v;
        } else if (arg == "--slow") {
            const char* v = value();
            char* end = nullptr;
            long seconds = v ? std::strtol(v, &end, 10) : -1;
            if (!v || *end || seconds < 0 || seconds > 600) return usage("--slow takes 0 to 600 seconds");
            slow = int(seconds);
        } else if (arg == "--not-png") {
            notPng = true;
        } else {
            return usage(("unknown option " + arg).c_str());
        }
    }

    PromoServer server(pictures);
    const char* pictureRoutes[] = {PromoServer::exitPicturePath, PromoServer::thumbPicturePath,
                                   PromoServer::adPicturePath};
    if (fail == "exit") server.setStatus(PromoServer::exitListPath, 404);
    if (fail == "start") server.setStatus(PromoServer::startListPath, 404);
    for (const char* route : pictureRoutes) {
        if (fail == "pictures") server.setStatus(route, 404);
        if (notPng) server.setBody(route, "this is not a picture", "image/png");
    }
    for (const char* list : {PromoServer::exitListPath, PromoServer::startListPath})
        server.setDelay(list, std::chrono::seconds(slow));

    std::signal(SIGINT, [](int) { stop = 1; });
    std::signal(SIGTERM, [](int) { stop = 1; });
    std::cout << server.host() << std::endl;
    while (!stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
