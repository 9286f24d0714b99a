#pragma once
// The game's network services and the one call that moves them on.
//
// The frame loop calls engine::pollNetwork() once a frame, on the game thread. It never
// waits and starts no thread; every HTTP and download callback runs inside it. libcurl
// resolves host names on a helper thread of its own, so a slow name server does not stall
// the frame either.
//
// engine::http() and engine::downloader() are the process-wide services the game uses
// (created on first use, never destroyed before exit). Tests may build their own
// HttpClient / Downloader and poll them directly.
#include "engine/net/downloader.h"
#include "engine/net/http_client.h"

namespace engine {

HttpClient& http();
Downloader& downloader();

// Polls http() and downloader(): engine::http().poll(); engine::downloader().poll().
void pollNetwork();
// Requests and downloads of http() and downloader() not ended yet.
std::size_t networkInFlight();

} // namespace engine
