/*
 * Turns scene changes and capture requests into a numbered series of PNG files. sceneChanged()
 * only queues a name with the current frame count; afterFrame() later decides when that picture is
 * due, while captured() takes its own at once. Both end in take(), whose single counter makes the
 * numbers follow the order of taking.
 */
#include "host/shots.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <filesystem>

#include "engine/trace.h"
#include "host/notice.h"

namespace host {

ShotRecorder::ShotRecorder(std::string folder, Writer writer) : folder_(std::move(folder)), writer_(std::move(writer)) {}

std::string ShotRecorder::fileSafe(const std::string& name) {
    std::string out;
    // The cast keeps bytes above 127 from reaching isalnum() as negative values, which is
    // undefined.
    for (char c : name) out += std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' ? c : '_';
    return out.empty() ? "unnamed" : out;
}

bool ShotRecorder::ready(std::string& error) const {
    if (!enabled()) return true;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    int why = ec ? ec.value() : 0;
    if (!why && !std::filesystem::is_directory(folder_, ec)) why = ENOTDIR;
    if (!why) {
        std::string probe = (std::filesystem::path(folder_) / ".probe-XXXXXX").string();
        // mkstemp() writes the real name over the Xs in probe, and unlink() needs that name.
        int fd = ::mkstemp(probe.data());
        if (fd < 0) why = errno;
        else {
            ::close(fd);
            ::unlink(probe.c_str());
        }
    }
    if (why) error = "--shots: cannot write in '" + folder_ + "': " + writeFailureReason(why);
    return why == 0;
}

void ShotRecorder::sceneChanged(engine::Scene& scene) {
    // During a frame the count already includes it; before the first frame it is 0.
    if (enabled()) pending_.push_back({scene.traceName(), engine::director().frame()});
}

void ShotRecorder::afterFrame(const engine::Director& director) {
    if (pending_.empty()) return;
    // Scenes replaced before their picture was due get what the screen shows now.
    while (pending_.size() > 1) {
        take(pending_.front().name);
        pending_.erase(pending_.begin());
    }
    // A change stored with frame 12 is still held at count 12 and taken at 13 at the earliest,
    // later while a fade runs.
    if (director.isFading() || director.frame() <= pending_.front().frame) return;
    take(pending_.front().name);
    pending_.clear();
}

void ShotRecorder::captured(const std::string& file) {
    if (!enabled()) return;
    std::error_code ec;
    bool written = std::filesystem::is_regular_file(file, ec);
    // With an empty source take() falls back on writer_, so a missing file still gets a picture.
    take("capture-" + std::filesystem::path(file).stem().string(), written ? file : std::string());
}

void ShotRecorder::take(const std::string& label, const std::string& source) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    char number[16];
    // The number is used up even when writing fails, which leaves a gap in the series.
    std::snprintf(number, sizeof number, "%03d-", ++counter_);
    std::string path = (std::filesystem::path(folder_) / (number + fileSafe(label) + ".png")).string();
    // The same screen is not compressed twice.
    bool ok = source.empty() ? writer_ && writer_(path)
                             : std::filesystem::copy_file(source, path, std::filesystem::copy_options::overwrite_existing, ec);
    if (ok) written_.push_back(path);
    else engine::log("screenshot %s not written", path.c_str());
}

} // namespace host
