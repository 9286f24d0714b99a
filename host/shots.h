#pragma once
// Screenshots of `--shots DIR`: one at every scene change and one at every `capture` line,
// numbered in the order they are taken: 001-Policy.png, 002-Splash.png, ...,
// 007-capture-after-mask.png. A scene's picture is taken at the end of the first frame
// after the one of its change in which no fade is running: when its fade in has ended, or
// one frame after a change without fade. A scene that is replaced before then is taken as the
// screen shows it at the end of the frame in which the next change started.
#include <functional>
#include <string>
#include <vector>

#include "engine/director.h"

namespace host {

class ShotRecorder {
public:
    // Writes the screen as it is now into a PNG file; false when it cannot.
    using Writer = std::function<bool(const std::string& path)>;

    // An empty folder records nothing. The folder is made when needed.
    ShotRecorder(std::string folder, Writer writer);

    bool enabled() const { return !folder_.empty(); }
    // Makes the folder and tries a file in it; false, with the reason, when it cannot be written.
    bool ready(std::string& error) const;
    // From the director's scene-change hook.
    void sceneChanged(engine::Scene& scene);
    // After every frame.
    void afterFrame(const engine::Director& director);
    // A `capture FILE` line: its numbered copy (of the file itself when it was written).
    void captured(const std::string& file);

    const std::vector<std::string>& written() const { return written_; }

    // Letters, digits, '-' and '_' of a name; anything else becomes '_'.
    static std::string fileSafe(const std::string& name);

private:
    struct Pending {
        std::string name;
        uint64_t frame;  // the frame in which the change started
    };
    // The screen as it is now, or a copy of `source` when one is given.
    void take(const std::string& label, const std::string& source = "");

    std::string folder_;
    Writer writer_;
    std::vector<Pending> pending_;
    int counter_ = 0;
    std::vector<std::string> written_;
};

} // namespace host
