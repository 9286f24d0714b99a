#include "engine/audio/alsa_quiet.h"

#include <dlfcn.h>

#include "engine/trace.h"

namespace engine {

namespace {

// The shape of libasound's snd_lib_error_handler_t.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err, const char* fmt, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

void dropAlsaError(const char*, int, const char*, int, const char*, ...) {}

} // namespace

void quietAlsa() {
    static bool done = false;
    if (done) return;
    done = true;
    // Kept open for the whole run, so the handler stays in place when SDL closes and
    // opens the library again.
    void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;
    if (auto set = reinterpret_cast<SetAlsaErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(dropAlsaError);
}

void logNoSoundDevice(const std::string& why) { log("no sound device: %s; playing without sound", why.c_str()); }

} // namespace engine
