/*
 * Turns the "timeline" object of a scene file into a TimelineData. readTimelineData makes the data
 * and lends it to one TimelineReader, which fills it: first the frame rate, then the animations
 * and tracks, and last the total duration, which depends on both lists. Faulty input never stops
 * the reading: the piece at fault is reported to Problems and then left out or given a default.
 * Node paths and pictures are stored once each, and tracks and keys refer to them by index.
 */
#include <algorithm>
#include <string_view>
#include <unordered_map>

#include "engine/scenefile/json_values.h"
#include "engine/scenefile/problems.h"
#include "engine/scenefile/timeline_data.h"

namespace engine {

using namespace json_values;

namespace {

// The shape is text for the reader of a fault report; the actual check of a value is in readValue.
struct PropertyName {
    std::string_view name;
    TrackProperty property;
    const char* shape;
};
// A new property needs a row here, a case in readValue and its name in the message of readTrack,
// which spells the list out by hand. It also needs a decision there on whether its values step or
// blend.
constexpr PropertyName kProperties[] = {
    {"position", TrackProperty::Position, "[x, y]"},
    {"scale", TrackProperty::Scale, "a number or [x, y]"},
    {"rotation", TrackProperty::Rotation, "a number of degrees"},
    {"opacity", TrackProperty::Opacity, "a number from 0 to 255"},
    {"color", TrackProperty::Color, "[r, g, b] or \"#rrggbb\""},
    {"visible", TrackProperty::Visible, "true or false"},
    {"picture", TrackProperty::Picture, "a picture name"},
};

// The result points into the constant table, so it can be kept freely. Anything but a string with
// one of the names gives null.
const PropertyName* propertyByName(JsonRef v) {
    if (!v.isString()) return nullptr;
    for (auto& p : kProperties)
        if (p.name == v.string()) return &p;
    return nullptr;
}

// Only reports; the known fields of the object are still read by the caller. "note" is in the list
// of every caller but is read by none of them, so a file can carry remarks without a report.
void unknownKeys(JsonRef obj, std::initializer_list<std::string_view> known, const std::string& what,
                 Problems& problems) {
    for (size_t i = 0; i < obj.size(); ++i)
        if (std::find(known.begin(), known.end(), obj.key(i)) == known.end())
            problems.add(what + ": \"" + std::string(obj.key(i)) + "\" is not a field here; ignored");
}

class TimelineReader {
public:
    TimelineReader(TimelineData& data, Problems& problems) : data_(data), problems_(problems) {}

    void read(JsonRef json) {
        unknownKeys(json, {"fps", "duration", "animations", "tracks", "note"}, "timeline", problems_);
        if (JsonRef fps = json.find("fps")) {
            // The upper limit is part of the range: 1000 is taken, 1000.5 is not. A refused value
            // leaves the 60 that TimelineData starts with.
            float f = 0;
            if (asFloat(fps, f) && f > 0 && f <= 1000)
                data_.fps = f;
            else
                problems_.add("timeline: \"fps\" must be a number above 0, not " + fps.describe() + "; 60 is used");
        }
        // -1 stands for "not given". The last frame found below is at least 0, so it always wins
        // over this.
        int duration = -1;
        if (JsonRef d = json.find("duration"))
            if (!asInt(d, duration) || duration < 0) {
                problems_.add("timeline: \"duration\" must be a frame number, not " + d.describe());
                duration = -1;
            }
        if (JsonRef anims = json.find("animations")) {
            if (anims.isArray())
                for (size_t i = 0; i < anims.size(); ++i) readAnimation(anims[i], i);
            else
                problems_.add("timeline: \"animations\" must be a list, not " + anims.describe());
        }
        if (JsonRef tracks = json.find("tracks")) {
            if (tracks.isArray())
                for (size_t i = 0; i < tracks.size(); ++i) readTrack(tracks[i], i);
            else
                problems_.add("timeline: \"tracks\" must be a list, not " + tracks.describe());
        }
        // The duration in the file can lengthen the timeline but never cut it. With "duration" 30,
        // an animation ending at 45 and a last key at 60 the result is 60; with "duration" 90 it
        // is 90. Taking keys.back() as the latest key relies on readTrack having sorted them.
        int last = 0;
        for (auto& a : data_.animations) last = std::max(last, a.end);
        for (auto& t : data_.tracks)
            if (!t.keys.empty()) last = std::max(last, t.keys.back().frame);
        data_.duration = std::max(duration, last);
    }

private:
    // An animation is added whole or not at all. The name is read first so that the later reports
    // can use it in place of the index.
    void readAnimation(JsonRef a, size_t index) {
        std::string what = "animation " + std::to_string(index);
        if (!a.isObject()) return problems_.add(what + " must be an object, not " + a.describe());
        unknownKeys(a, {"name", "start", "end", "note"}, what, problems_);
        TimelineAnimation anim;
        if (!asString(a.find("name"), anim.name) || anim.name.empty())
            return problems_.add(what + " has no name; left out");
        what = "animation \"" + anim.name + "\"";
        // Start and end may be equal, which gives an animation of a single frame.
        if (!asInt(a.find("start"), anim.start) || !asInt(a.find("end"), anim.end) || anim.start < 0 ||
            anim.end < anim.start)
            return problems_.add(what + " needs frame numbers \"start\" <= \"end\"; left out");
        // Only accepted animations are compared, so an entry dropped for bad frames does not block
        // a later good one of the same name.
        for (auto& other : data_.animations)
            if (other.name == anim.name) return problems_.add(what + " is there twice; the first one is kept");
        data_.animations.push_back(std::move(anim));
    }

    // The size before the push is the slot a new path is about to get; for a known path
    // try_emplace changes nothing and returns the old index. The paths "a", "b", "a" give 0, 1, 0.
    // The map and the vector must therefore grow together.
    int pathIndex(const std::string& path) {
        auto [it, added] = pathIndex_.try_emplace(path, int(data_.paths.size()));
        if (added) data_.paths.push_back(path);
        return it->second;
    }

    int pictureIndex(const std::string& picture) {
        auto [it, added] = pictureIndex_.try_emplace(picture, int(data_.pictures.size()));
        if (added) data_.pictures.push_back(picture);
        return it->second;
    }

    // Fills only the slots the property uses and leaves the others at 0, which lets readTrack
    // compare all three slots for any property. On false the caller drops the key.
    bool readValue(JsonRef v, const PropertyName& p, KeyFrame& key) {
        switch (p.property) {
        case TrackProperty::Position: {
            Vec2 pos;
            if (!asVec2(v, pos)) return false;
            key.v[0] = pos.x, key.v[1] = pos.y;
            return true;
        }
        case TrackProperty::Scale: {
            Vec2 s;
            if (!asScale(v, s)) return false;
            key.v[0] = s.x, key.v[1] = s.y;
            return true;
        }
        case TrackProperty::Rotation: return asFloat(v, key.v[0]);
        case TrackProperty::Opacity: {
            uint8_t o;
            if (!asOpacity(v, o)) return false;
            key.v[0] = o;
            return true;
        }
        case TrackProperty::Color: {
            Color3 c;
            if (!asColor(v, c)) return false;
            key.v[0] = c.r, key.v[1] = c.g, key.v[2] = c.b;
            return true;
        }
        case TrackProperty::Visible: {
            bool b;
            if (!asBool(v, b)) return false;
            key.v[0] = b ? 1.0f : 0.0f;
            return true;
        }
        case TrackProperty::Picture: {
            std::string s;
            if (!asString(v, s)) return false;
            key.picture = pictureIndex(s);
            return true;
        }
        }
        return false;
    }

    void readTrack(JsonRef t, size_t index) {
        std::string what = "track " + std::to_string(index);
        if (!t.isObject()) return problems_.add(what + " must be an object, not " + t.describe());
        unknownKeys(t, {"node", "property", "keys", "note"}, what, problems_);
        std::string path;
        // A missing "node" is accepted and leaves the path empty; only a value of the wrong type
        // costs the track.
        if (JsonRef node = t.find("node"); node && !asString(node, path))
            return problems_.add(what + ": \"node\" must be a node path, not " + node.describe() + "; left out");
        JsonRef prop = t.find("property");
        const PropertyName* p = propertyByName(prop);
        if (!p)
            return problems_.add(what + " (node \"" + path + "\"): \"property\" must be one of position, scale, "
                                        "rotation, opacity, color, visible, picture, not " +
                                 prop.describe() + "; left out");
        what = "track " + std::to_string(index) + " (node \"" + path + "\", " + std::string(p->name) + ")";
        JsonRef keys = t.find("keys");
        if (!keys.isArray())
            return problems_.add(what + ": \"keys\" must be a list of key frames; left out");

        Track track;
        // The path gets its index before the keys are read, so the path list can hold one whose
        // track is dropped later for lack of keys.
        track.path = pathIndex(path);
        track.property = p->property;
        track.keys.reserve(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            JsonRef kj = keys[k];
            if (!kj.isObject()) {
                problems_.add(what + ", key " + std::to_string(k) + " must be an object, not " + kj.describe());
                continue;
            }
            auto kw = [&] { return what + ", key " + std::to_string(k); };
            unknownKeys(kj, {"frame", "value", "ease", "note"}, kw(), problems_);
            KeyFrame key;
            if (!asInt(kj.find("frame"), key.frame) || key.frame < 0) {
                problems_.add(kw() + ": \"frame\" must be a frame number; left out");
                continue;
            }
            JsonRef value = kj.find("value");
            if (!readValue(value, *p, key)) {
                problems_.add(kw() + ": \"value\" must be " + p->shape + ", not " + value.describe() + "; left out");
                continue;
            }
            // A wrong ease costs only the ease: the key stays and keeps Linear.
            if (JsonRef ease = kj.find("ease")) {
                std::optional<Ease> e = easeByName(ease.string());
                if (e)
                    key.ease = *e;
                else
                    problems_.add(kw() + ": \"ease\" " + ease.describe() + " is not one of " + easeNames() +
                                  "; linear is used");
            }
            track.keys.push_back(key);
        }
        // The file may list keys in any order. The sort is stable, so keys on the same frame stay
        // in file order.
        std::stable_sort(track.keys.begin(), track.keys.end(),
                         [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
        bool stepped = p->property == TrackProperty::Visible || p->property == TrackProperty::Picture;
        // Needs the sorted order, as each key is compared with its next one. Opacity keys 255 at
        // frame 0, 255 at 10 and 0 at 20 give false, true, false: the first stretch holds still,
        // the second fades, and the last key has nothing after it. Two keys on one frame have no
        // frames between them, and visible and picture switch at once.
        for (size_t k = 0; k + 1 < track.keys.size(); ++k) {
            KeyFrame& a = track.keys[k];
            const KeyFrame& b = track.keys[k + 1];
            a.tweens = !stepped && a.ease != Ease::Constant && b.frame > a.frame &&
                       (a.v[0] != b.v[0] || a.v[1] != b.v[1] || a.v[2] != b.v[2]);
        }
        if (track.keys.empty()) return problems_.add(what + " has no usable key frame; left out");
        data_.tracks.push_back(std::move(track));
    }

    TimelineData& data_;
    Problems& problems_;
    // Needed only while reading; the finished data keeps the vectors alone. Both start empty, like
    // the vectors they mirror.
    std::unordered_map<std::string, int> pathIndex_, pictureIndex_;
};

} // namespace

// The result is never null: if the JSON is not an object, the caller gets the defaults with the
// file name set.
std::shared_ptr<TimelineData> readTimelineData(JsonRef json, const std::string& file, Problems& problems) {
    auto data = std::make_shared<TimelineData>();
    data->file = file;
    if (!json.isObject()) {
        problems.add("\"timeline\" must be an object, not " + json.describe());
        return data;
    }
    TimelineReader(*data, problems).read(json);
    return data;
}

std::shared_ptr<const TimelineData> emptyTimelineData(const std::string& file) {
    auto data = std::make_shared<TimelineData>();
    data->file = file;
    return data;
}

} // namespace engine
