/*
 * Turns the JSON text of an armature file into an ArmatureData, repairing what it can. The nesting
 * depth is checked first, then the text is parsed without exceptions and read section by section:
 * sheets, bones, movements. Bones come before movements because timelines refer to them by index,
 * and those indices are final once resolveParents has sorted the bones. A JSON object is reached
 * through a Fields wrapper, which supplies fallbacks and logs bad values with their path, so a
 * faulty entry costs a default or a skipped item and not the whole file.
 */
#include "engine/armature/ArmatureReader.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/base/JsonDepth.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

using Json = nlohmann::json;

// Reads the fields of one JSON object, logging every bad value with where it was found.
class Fields {
public:
    // Keeps references to the object and the source name, so both must outlive the wrapper; the
    // path is its own copy, because callers build it from temporaries.
    Fields(const Json& object, const std::string& source, std::string where)
        : m_object(object), m_source(source), m_where(std::move(where)) {}

    // An explicit null counts as absent, and an entry that is no object has no fields at all, so
    // callers can wrap any array element without checking its type first. The pointer leads into
    // the parsed document and is valid as long as that is.
    const Json* find(const char* key) const {
        if (!m_object.is_object()) return nullptr;
        auto it = m_object.find(key);
        return it == m_object.end() || it->is_null() ? nullptr : &*it;
    }

    // An absent key gives the fallback silently; a wrong type or a value outside low..high gives
    // it with a warning. The range is checked on the double, before narrowing to float. A
    // frameRate of 0 is below 0.001, for instance, and becomes 60.
    float number(const char* key, float fallback, float low, float high) const {
        const Json* value = find(key);
        if (!value) return fallback;
        if (value->is_number()) {
            const double v = value->get<double>();
            if (std::isfinite(v) && v >= low && v <= high) return static_cast<float>(v);
        }
        warn(key, "is not a number in range", std::to_string(fallback));
        return fallback;
    }

    // Absent: nothing, silently. Present but not a whole number in range: nothing, logged with
    // `instead` as what happens then.
    std::optional<int> optionalInteger(const char* key, int low, int high, const char* instead = "nothing") const {
        const Json* value = find(key);
        if (!value) return std::nullopt;
        if (auto v = wholeNumber(*value, low, high)) return v;
        warn(key, ("is not a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str(), instead);
        return std::nullopt;
    }

    int integer(const char* key, int fallback, int low, int high) const {
        const Json* value = find(key);
        if (!value) return fallback;
        if (auto v = wholeNumber(*value, low, high)) return *v;
        warn(key, ("is not a whole number from " + std::to_string(low) + " to " + std::to_string(high)).c_str(),
             std::to_string(fallback));
        return fallback;
    }

    // Goes by value, not by JSON type: 3 and 3.0 both give 3, while 3.5 and "3" give nothing. The
    // range test comes before the cast, so the cast cannot overflow an int.
    static std::optional<int> wholeNumber(const Json& value, int low, int high) {
        if (!value.is_number()) return std::nullopt;
        const double v = value.get<double>();
        if (std::isfinite(v) && v == std::floor(v) && v >= low && v <= high) return static_cast<int>(v);
        return std::nullopt;
    }

    // No conversion from other types: 1 or "true" is logged and gives the fallback.
    bool boolean(const char* key, bool fallback) const {
        const Json* value = find(key);
        if (!value) return fallback;
        if (value->is_boolean()) return value->get<bool>();
        warn(key, "is not true or false", fallback ? "true" : "false");
        return fallback;
    }

    std::string string(const char* key, const std::string& fallback = {}) const {
        const Json* value = find(key);
        if (!value) return fallback;
        if (value->is_string()) return value->get<std::string>();
        warn(key, "is not a text", "\"" + fallback + "\"");
        return fallback;
    }

    // The array under `key`, or null (logged when present but not an array).
    const Json* array(const char* key) const {
        const Json* value = find(key);
        if (!value) return nullptr;
        if (value->is_array()) return value;
        warn(key, "is not a list", "an empty one");
        return nullptr;
    }

    // Reports one key of this object. The path and key are joined with a dot, as in "bones[2].z";
    // at the root the path is empty and the dot is left out.
    void warn(const char* key, const char* problem, const std::string& fallback) const {
        logWarning("armature " + m_source + ": " + m_where + (m_where.empty() ? "" : ".") + key + " " + problem +
                   "; using " + fallback);
    }
    // Reports on the object as a whole, for problems that belong to no single key.
    void note(const std::string& problem) const {
        logWarning("armature " + m_source + ": " + m_where + " " + problem);
    }
    const std::string& where() const { return m_where; }

private:
    const Json& m_object;
    const std::string& m_source;
    std::string m_where;
};

// Largest magnitudes accepted from a file. They apply in both directions, so negative scales,
// which mirror, are allowed as well as 0.
constexpr float COORD_LIMIT = 1.0e6f;
constexpr float SCALE_LIMIT = 1.0e4f;
constexpr float ROTATION_LIMIT = 1.0e5f;

// Shared by displays, bones and key frames. The defaults are the identity (offset 0, rotation 0,
// scale 1), so a key frame that leaves a field out keeps the bone's rest value there, since
// offsets add and scales multiply.
void readTransform(const Fields& f, Vec2& position, float& rotation, float& scaleX, float& scaleY) {
    position.x = f.number("x", 0.f, -COORD_LIMIT, COORD_LIMIT);
    position.y = f.number("y", 0.f, -COORD_LIMIT, COORD_LIMIT);
    rotation = f.number("rotation", 0.f, -ROTATION_LIMIT, ROTATION_LIMIT);
    scaleX = f.number("scaleX", 1.f, -SCALE_LIMIT, SCALE_LIMIT);
    scaleY = f.number("scaleY", 1.f, -SCALE_LIMIT, SCALE_LIMIT);
}

// The words are case-sensitive. A value that is no text has already been logged by string() and
// arrives here as "linear", so it is not reported twice.
TweenEasing readEasing(const Fields& f) {
    static const std::map<std::string, TweenEasing> names{{"hold", TweenEasing::Hold},
                                                           {"linear", TweenEasing::Linear},
                                                           {"in", TweenEasing::EaseIn},
                                                           {"out", TweenEasing::EaseOut},
                                                           {"inOut", TweenEasing::EaseInOut}};
    const std::string name = f.string("easing", "linear");
    auto it = names.find(name);
    if (it != names.end()) return it->second;
    f.warn("easing", ("\"" + name + "\" is not hold, linear, in, out or inOut").c_str(), "linear");
    return TweenEasing::Linear;
}

void readSheets(const Fields& root, const std::string& source, ArmatureData& data) {
    const Json* sheets = root.array("sheets");
    if (!sheets) return;
    for (size_t i = 0; i < sheets->size(); ++i) {
        const Json& entry = (*sheets)[i];
        SheetData sheet;
        // A sheet may be written as a bare plist name or as an object with "plist" and "image".
        // Any other kind of entry takes the object branch, finds no fields there and is skipped
        // for want of a plist.
        if (entry.is_string()) {
            sheet.plist = entry.get<std::string>();
        } else {
            Fields f(entry, source, "sheets[" + std::to_string(i) + "]");
            sheet.plist = f.string("plist");
            sheet.image = f.string("image");
        }
        if (sheet.plist.empty()) {
            root.note("sheets[" + std::to_string(i) + "] names no plist; skipped");
            continue;
        }
        // Without an image name, the picture is taken to lie beside the plist: "hero.plist" gives
        // "hero.png", and a name without that ending, such as "hero", also gives "hero.png".
        if (sheet.image.empty()) {
            const size_t dot = sheet.plist.rfind(".plist");
            sheet.image = (dot == std::string::npos ? sheet.plist : sheet.plist.substr(0, dot)) + ".png";
        }
        data.sheets.push_back(std::move(sheet));
    }
}

void readDisplays(const Fields& f, const std::string& source, BoneData& bone) {
    const Json* displays = f.array("displays");
    if (!displays) return;
    for (size_t i = 0; i < displays->size(); ++i) {
        // Checked before the entry is read, so the list stops exactly at the limit and the drop is
        // logged once for the bone.
        if (bone.displays.size() >= ArmatureReader::MAX_DISPLAYS_PER_BONE) {
            f.note("has more displays than a bone may hold; the rest are dropped");
            break;
        }
        const Json& entry = (*displays)[i];
        DisplayData display;
        // The short form, a bare frame name, keeps the identity placement that DisplayData starts
        // with.
        if (entry.is_string()) {
            display.frameName = entry.get<std::string>();
        } else {
            Fields d(entry, source, f.where() + ".displays[" + std::to_string(i) + "]");
            display.frameName = d.string("frame");
            readTransform(d, display.position, display.rotation, display.scaleX, display.scaleY);
        }
        // An empty name is kept as an empty slot so later indices stay where the artist put them.
        bone.displays.push_back(std::move(display));
    }
}

// Orders bones so that every parent comes before its children; unknown parents and cycles
// make the bone a root.
void resolveParents(const Fields& root, std::vector<BoneData>& bones) {
    // From name to position in the file's order. emplace would keep the first of two equal names,
    // but readBones has already dropped repeats.
    std::map<std::string, size_t> byName;
    for (size_t i = 0; i < bones.size(); ++i) byName.emplace(bones[i].name, i);
    // Parent of each bone as an index in the file's order, with -1 for a root. It stays in that
    // order until the final loop translates it.
    std::vector<int> parent(bones.size(), -1);
    for (size_t i = 0; i < bones.size(); ++i) {
        if (bones[i].parentName.empty()) continue;
        auto it = byName.find(bones[i].parentName);
        // A bone naming itself as parent is treated like one whose parent does not exist.
        if (it == byName.end() || it->second == i) {
            root.note("bone \"" + bones[i].name + "\" has no parent \"" + bones[i].parentName + "\"; made a root");
            bones[i].parentName.clear();
        } else {
            parent[i] = static_cast<int>(it->second);
        }
    }
    std::vector<size_t> order;
    // Where each bone ends up in the sorted list, by its index in the file; -1 while it is not
    // placed yet.
    std::vector<int> placedAt(bones.size(), -1);
    order.reserve(bones.size());
    // Each pass places the bones that are roots or whose parent is already placed. For hand (child
    // of arm), arm (child of body), body, the first pass places body, the second arm and the third
    // hand; the result is body, arm, hand with parent indices -1, 0, 1. A file already in order
    // needs one pass, because placements count within the same pass.
    while (order.size() < bones.size()) {
        bool progress = false;
        for (size_t i = 0; i < bones.size(); ++i) {
            if (placedAt[i] >= 0) continue;
            if (parent[i] < 0 || placedAt[static_cast<size_t>(parent[i])] >= 0) {
                placedAt[i] = static_cast<int>(order.size());
                order.push_back(i);
                progress = true;
            }
        }
        // A pass that places nothing would repeat forever. Turning one unplaced bone into a root
        // lets the next pass place at least that one, so the outer loop ends.
        if (progress) continue;
        for (size_t i = 0; i < bones.size(); ++i) {
            if (placedAt[i] >= 0) continue;
            root.note("bone \"" + bones[i].name + "\" is its own ancestor; made a root");
            parent[i] = -1;
            bones[i].parentName.clear();
            break;
        }
    }
    std::vector<BoneData> sorted;
    sorted.reserve(bones.size());
    for (size_t i : order) {
        sorted.push_back(std::move(bones[i]));
        // Translates the parent from the file's order to the sorted one. The parent was placed
        // earlier, so the result is lower than the bone's own index, as BoneData::parentIndex
        // promises.
        sorted.back().parentIndex = parent[i] < 0 ? -1 : placedAt[static_cast<size_t>(parent[i])];
    }
    bones = std::move(sorted);
}

void readBones(const Fields& root, const std::string& source, ArmatureData& data) {
    const Json* bones = root.array("bones");
    if (!bones) return;
    std::map<std::string, bool> seen;
    for (size_t i = 0; i < bones->size(); ++i) {
        Fields f((*bones)[i], source, "bones[" + std::to_string(i) + "]");
        BoneData bone;
        bone.name = f.string("name");
        if (bone.name.empty()) {
            f.note("has no name; skipped");
            continue;
        }
        // Names must be unique, because parents and timelines find their bone by name. The first
        // bone of a name wins.
        if (!seen.emplace(bone.name, true).second) {
            f.note("repeats the bone name \"" + bone.name + "\"; skipped");
            continue;
        }
        if (data.bones.size() >= ArmatureReader::MAX_BONES) {
            f.note("is past the most bones an armature may have; the rest are dropped");
            break;
        }
        bone.parentName = f.string("parent");
        readTransform(f, bone.position, bone.rotation, bone.scaleX, bone.scaleY);
        bone.z = f.integer("z", 0, -100000, 100000);
        readDisplays(f, source, bone);
        // -1 is accepted and means no visible display. The upper bound is the general limit per
        // bone, not the number of displays this bone has.
        bone.displayIndex =
            f.integer("displayIndex", 0, -1, static_cast<int>(ArmatureReader::MAX_DISPLAYS_PER_BONE) - 1);
        data.bones.push_back(std::move(bone));
    }
    // Waits until the whole list is read, since a child may be written before its parent. It also
    // reorders the bones, so no index into data.bones may be stored before this call.
    resolveParents(root, data.bones);
}

// Reads one key frame; false when it has no usable frame number.
bool readKeyFrame(const Fields& f, KeyFrame& key) {
    // optionalInteger says nothing about an absent key, so that case is logged here; a present but
    // bad number is logged by the call below. Either way a skipped key frame gets one warning.
    if (!f.find("frame")) {
        f.note("has no frame number; skipped");
        return false;
    }
    const std::optional<int> frame = f.optionalInteger("frame", 0, ArmatureReader::MAX_FRAME, "nothing: skipped");
    if (!frame) return false;
    key.frame = *frame;
    readTransform(f, key.position, key.rotation, key.scaleX, key.scaleY);
    key.opacity = static_cast<uint8_t>(f.integer("opacity", 255, 0, 255));
    // Display and z stay empty when absent, which is different from a value: an empty display
    // leaves the current one alone, while -1 is itself a display index to switch to.
    key.displayIndex =
        f.optionalInteger("display", -1, static_cast<int>(ArmatureReader::MAX_DISPLAYS_PER_BONE) - 1);
    key.z = f.optionalInteger("z", -100000, 100000);
    key.easing = readEasing(f);
    return true;
}

// lastFrame is carried through all timelines of one movement and only ever raised, so that the
// caller ends up with the latest key frame or event among them.
void readTimeline(const Fields& t, const std::string& source, BoneTimeline& timeline, int& lastFrame) {
    if (const Json* frames = t.array("frames")) {
        for (size_t k = 0; k < frames->size(); ++k) {
            KeyFrame key;
            if (readKeyFrame(Fields((*frames)[k], source, t.where() + ".frames[" + std::to_string(k) + "]"), key))
                timeline.frames.push_back(key);
        }
    }
    // Stability matters: key frames on the same frame stay in file order, so the unique step
    // below, which compares neighbours and keeps the first, keeps the one written first. Frames
    // 10, 0, 10 become 0, 10, 10 and then 0, 10 with the earlier of the two tens.
    std::stable_sort(timeline.frames.begin(), timeline.frames.end(),
                     [](const KeyFrame& a, const KeyFrame& b) { return a.frame < b.frame; });
    auto repeated = std::unique(timeline.frames.begin(), timeline.frames.end(),
                                [](const KeyFrame& a, const KeyFrame& b) { return a.frame == b.frame; });
    if (repeated != timeline.frames.end()) {
        t.note("has several key frames on one frame; the first of each is kept");
        timeline.frames.erase(repeated, timeline.frames.end());
    }
    if (!timeline.frames.empty()) lastFrame = std::max(lastFrame, timeline.frames.back().frame);

    if (const Json* events = t.array("events")) {
        for (size_t k = 0; k < events->size(); ++k) {
            Fields e((*events)[k], source, t.where() + ".events[" + std::to_string(k) + "]");
            if (!e.find("frame") || !e.find("name")) {
                e.note("needs a frame number and a name; skipped");
                continue;
            }
            const std::optional<int> frame =
                e.optionalInteger("frame", 0, ArmatureReader::MAX_FRAME, "nothing: skipped");
            const std::string name = e.string("name");
            // A frame or name of the wrong type has been logged by the reads above, so the event
            // is just left out here.
            if (!frame || name.empty()) continue;
            timeline.events.push_back({*frame, name});
            lastFrame = std::max(lastFrame, *frame);
        }
    }
    // Unlike key frames, several events may share a frame; the stable sort keeps them in the order
    // the file lists them.
    std::stable_sort(timeline.events.begin(), timeline.events.end(),
                     [](const FrameEventData& a, const FrameEventData& b) { return a.frame < b.frame; });
}

void readMovements(const Fields& root, const std::string& source, ArmatureData& data) {
    const Json* movements = root.array("movements");
    if (!movements) return;
    for (size_t i = 0; i < movements->size(); ++i) {
        Fields f((*movements)[i], source, "movements[" + std::to_string(i) + "]");
        MovementData movement;
        movement.name = f.string("name");
        if (movement.name.empty() || data.findMovement(movement.name) >= 0) {
            f.note(movement.name.empty() ? "has no name; skipped" : "repeats the name \"" + movement.name + "\"; skipped");
            continue;
        }
        movement.loop = f.boolean("loop", false);
        movement.speed = f.number("speed", 1.f, 0.f, 1000.f);
        // Stays empty when the file gives no usable duration; the length then comes from the
        // timelines.
        const std::optional<int> duration = f.optionalInteger("duration", 0, ArmatureReader::MAX_FRAME);

        int lastFrame = 0;
        // One flag per bone, so that a movement holds at most one timeline for a bone. Relies on
        // the bone list being complete.
        std::vector<bool> hasTimeline(data.bones.size(), false);
        if (const Json* timelines = f.array("timelines")) {
            for (size_t t = 0; t < timelines->size(); ++t) {
                Fields tf((*timelines)[t], source, f.where() + ".timelines[" + std::to_string(t) + "]");
                const std::string boneName = tf.string("bone");
                const int bone = data.findBone(boneName);
                // A timeline without a "bone" key ends here too: its name is empty, and readBones
                // keeps no bone with an empty name.
                if (bone < 0) {
                    tf.note("animates the unknown bone \"" + boneName + "\"; skipped");
                    continue;
                }
                if (hasTimeline[static_cast<size_t>(bone)]) {
                    tf.note("animates \"" + boneName + "\" a second time; skipped");
                    continue;
                }
                hasTimeline[static_cast<size_t>(bone)] = true;
                BoneTimeline timeline;
                timeline.boneIndex = bone;
                readTimeline(tf, source, timeline, lastFrame);
                movement.timelines.push_back(std::move(timeline));
            }
        }
        // With the last key frame on 40 and an event on 45, a missing duration becomes 45, a
        // written 30 is raised to 45 and a written 60 stays. No key frame or event can therefore
        // lie past the end of its movement.
        movement.duration = duration.value_or(lastFrame);
        if (movement.duration < lastFrame) {
            f.note("is shorter than its last key frame or event; its duration becomes " + std::to_string(lastFrame));
            movement.duration = lastFrame;
        }
        // A loop of zero length has no frames to run through before it starts over, so the flag is
        // cleared.
        if (movement.loop && movement.duration == 0) {
            f.note("loops but lasts no frame; it plays once");
            movement.loop = false;
        }
        data.movements.push_back(std::move(movement));
    }
}

} // namespace

// Null is returned just for text that is nested too deeply or is no JSON object; an empty object
// gives an armature with the default name and no bones or movements. ArmatureCache also calls this
// from background tasks, so it must not touch main-thread state.
std::shared_ptr<ArmatureData> ArmatureReader::read(std::string_view bytes, const std::string& sourceName,
                                                   const std::string& defaultName) {
    // Looks at the raw text, so that input nested too deeply is refused before the parser builds a
    // tree from it.
    if (jsonNestingDepth(bytes, MAX_NESTING) > MAX_NESTING) {
        logWarning("armature " + sourceName + ": nested deeper than " + std::to_string(MAX_NESTING) + " levels; refused");
        return nullptr;
    }
    // With exceptions off, a syntax error yields a discarded value, which the next check catches.
    // The document must stay alive while any Fields refers to it; the returned data holds copies
    // and does not depend on it.
    const Json json = Json::parse(bytes.begin(), bytes.end(), nullptr, /*allow_exceptions=*/false);
    if (json.is_discarded() || !json.is_object()) {
        logWarning("armature " + sourceName + ": not a JSON object; refused");
        return nullptr;
    }
    auto data = std::make_shared<ArmatureData>();
    const Fields root(json, sourceName, "");
    data->name = root.string("name", defaultName);
    // The fallback above covers a missing or non-text name; this covers one written as "". The
    // cache uses the name as its key.
    if (data->name.empty()) data->name = defaultName;
    // The lower bound keeps the rate above zero.
    data->frameRate = root.number("frameRate", 60.f, 0.001f, 1000.f);
    if (const Json* size = root.find("contentSize")) {
        const Fields f(*size, sourceName, "contentSize");
        data->contentSize = {f.number("width", 0.f, 0.f, COORD_LIMIT), f.number("height", 0.f, 0.f, COORD_LIMIT)};
    }
    if (const Json* anchor = root.find("anchorPoint")) {
        const Fields f(*anchor, sourceName, "anchorPoint");
        data->anchorPoint = {f.number("x", 0.5f, -100.f, 100.f), f.number("y", 0.5f, -100.f, 100.f)};
    }
    readSheets(root, sourceName, *data);
    readBones(root, sourceName, *data);
    readMovements(root, sourceName, *data);
    return data;
}

} // namespace engine
