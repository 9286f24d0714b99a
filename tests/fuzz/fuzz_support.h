#pragma once
// What every fuzz target shares: a scratch folder of its own, files written into it, and
// a quiet engine (no trace, no log echo) with in-memory settings.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/director.h"
#include "engine/files.h"
#include "engine/settings.h"
#include "engine/trace.h"

namespace fuzz {

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline const std::filesystem::path& scratch() {
    static const std::filesystem::path dir = [] {
        auto d = std::filesystem::temp_directory_path() / ("gb-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

inline void write(const std::string& name, std::string_view bytes) {
    std::ofstream(scratch() / name, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

// A director, files rooted in the scratch folder then in the project's asset folders,
// settings in memory; made once per process.
inline void quietEngine() {
    static engine::Director director;
    static engine::Files files;
    static auto settings = engine::Settings::inMemory();
    static bool done = [] {
        engine::setLogEcho(false);
        engine::setDirector(&director);
        files.setRoot(scratch().string());
        files.addRoot(GB_SOURCE_ASSETS);
        for (const char* path : {"Armatures", "misc", "scenes", "sounds", "starsPop", "promotion"}) files.addSearchPath(path);
        files.setWritablePath((scratch() / "data").string());
        engine::setFiles(&files);
        engine::setSettings(settings.get());
        return true;
    }();
    (void)done;
}

} // namespace fuzz
