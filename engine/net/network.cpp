/*
 * Holds both services as function-local statics; HTTP is polled first, so downloads its callbacks
 * start precede downloader().poll().
 */
#include "engine/net/network.h"

namespace engine {

HttpClient& http() {
    static HttpClient client;
    return client;
}

Downloader& downloader() {
    static Downloader instance;
    return instance;
}

std::size_t networkInFlight() { return http().pending() + downloader().pending(); }

void pollNetwork() {
    http().poll();
    downloader().poll();
}

} // namespace engine
