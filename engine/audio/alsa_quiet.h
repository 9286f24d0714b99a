#pragma once
// libasound writes "ALSA lib ..." lines straight to standard error while SDL looks for a
// sound card, eight of them on a machine that has none. quietAlsa() gives libasound an
// error handler that drops them; the audio backend then says in one log line whether a
// device opened. Call it before the audio system starts. libasound is looked up at run
// time (SDL loads it the same way), so a machine without it is fine.
#include <string>

namespace engine {

void quietAlsa();

// That one log line, the same from every backend: "no sound device: WHY; playing without sound".
void logNoSoundDevice(const std::string& why);

} // namespace engine
