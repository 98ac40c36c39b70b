// The parsed contents of one armature file: skeleton, displays, movements and their sheets.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Size.h"
#include "engine/math/Vec2.h"

namespace engine {

// How a key frame's values move towards the next key frame's.
enum class TweenEasing : uint8_t { Hold, Linear, EaseIn, EaseOut, EaseInOut };

// One picture a bone can show: a sprite frame by name, placed relative to the bone.
struct DisplayData {
    std::string frameName;
    Vec2 position;
    float rotation = 0.f;  // degrees, clockwise like node rotation
    float scaleX = 1.f;
    float scaleY = 1.f;
};

// A bone's rest pose in its parent's space (the armature's space for root bones).
struct BoneData {
    std::string name;
    std::string parentName;  // "" for a root bone
    int parentIndex = -1;    // index into ArmatureData::bones, always lower than the bone's own
    Vec2 position;
    float rotation = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
    int z = 0;
    std::vector<DisplayData> displays;
    int displayIndex = 0;  // -1: the bone starts without a visible display
};

// Values of a bone at one frame, relative to its rest pose: positions and rotations add,
// scales multiply, opacity multiplies the armature's.
struct KeyFrame {
    int frame = 0;
    Vec2 position;
    float rotation = 0.f;
    float scaleX = 1.f;
    float scaleY = 1.f;
    uint8_t opacity = 255;
    std::optional<int> displayIndex;  // switches the display when the frame is reached
    std::optional<int> z;             // draw order while this key frame is in effect
    TweenEasing easing = TweenEasing::Linear;
};

struct FrameEventData {
    int frame = 0;
    std::string name;
};

// One bone's part of a movement. Key frames are sorted by frame, unique, within the movement.
struct BoneTimeline {
    int boneIndex = 0;
    std::vector<KeyFrame> frames;
    std::vector<FrameEventData> events;  // sorted by frame
};

struct MovementData {
    std::string name;
    int duration = 0;    // in frames; the last frame is `duration`
    bool loop = false;   // what play() does when the caller does not say
    float speed = 1.f;   // the movement's own time scale
    std::vector<BoneTimeline> timelines;
};

// A sprite sheet the armature draws from; `image` is the sheet's texture.
struct SheetData {
    std::string plist;
    std::string image;
};

struct ArmatureData {
    std::string name;
    float frameRate = 60.f;  // movement frames per second at speed 1
    Size contentSize;
    Vec2 anchorPoint{0.5f, 0.5f};
    std::vector<SheetData> sheets;
    std::vector<BoneData> bones;  // parents before children
    std::vector<MovementData> movements;

    int findBone(const std::string& boneName) const {
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == boneName) return static_cast<int>(i);
        return -1;
    }
    int findMovement(const std::string& movementName) const {
        for (size_t i = 0; i < movements.size(); ++i)
            if (movements[i].name == movementName) return static_cast<int>(i);
        return -1;
    }
};

} // namespace engine
