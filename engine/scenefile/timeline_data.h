#pragma once
// A scene file's timeline as read from the file, shared (read-only) by every Timeline
// made from that file.
#include <memory>
#include <string>
#include <vector>

#include "engine/easing.h"
#include "engine/scenefile/json_tree.h"
#include "engine/timeline.h"

namespace engine {

class Problems;

enum class TrackProperty { Position, Scale, Rotation, Opacity, Color, Visible, Picture };

struct KeyFrame {
    int frame = 0;
    // position and scale: x, y; rotation and opacity: v[0]; colour: r, g, b; visible: v[0] 0 or 1
    float v[3] = {0, 0, 0};
    int picture = -1; // index into TimelineData::pictures
    Ease ease = Ease::Linear;
    // The way to the next key changes the value, so it must be set on every frame of it.
    bool tweens = false;
};

struct Track {
    int path = 0; // index into TimelineData::paths
    TrackProperty property = TrackProperty::Position;
    std::vector<KeyFrame> keys; // by frame
};

struct TimelineData {
    std::string file;
    float fps = 60;
    int duration = 0; // last frame of the whole timeline
    std::vector<TimelineAnimation> animations;
    std::vector<std::string> paths; // node paths, each once
    std::vector<std::string> pictures;
    std::vector<Track> tracks;
};

std::shared_ptr<TimelineData> readTimelineData(JsonRef json, const std::string& file, Problems& problems);
// The timeline of a missing or unreadable file: no animations, no tracks.
std::shared_ptr<const TimelineData> emptyTimelineData(const std::string& file);

} // namespace engine
