// One bone of a live armature: its current pose, its list of displays and which one shows.
#pragma once

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/backend/RenderDevice.h"
#include "engine/base/Ref.h"
#include "engine/math/AffineTransform.h"
#include "engine/math/Rect.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class Armature;

// Owned by its Armature and valid as long as the armature lives. Every query reflects the
// armature's current frame.
class Bone {
public:
    struct Display {
        RefPtr<SpriteFrame> frame;  // null: an empty slot, shows nothing
        BlendFunc blend;
        AffineTransform transform;  // display space -> bone space
    };

    Bone(Armature& owner, const BoneData& data, Bone* parent);

    const std::string& getName() const { return m_name; }
    Bone* getParentBone() const { return m_parent; }
    Armature& getArmature() const { return m_owner; }

    // Hides or shows whatever display the bone has; movements never change this.
    void setDisplayVisible(bool visible) { m_displayVisible = visible; }
    bool isDisplayVisible() const { return m_displayVisible; }
    // The game's own opacity for this bone's display (255 by default); it multiplies what the
    // movements key and what the armature shows, and movements never change it.
    void setDisplayOpacity(uint8_t opacity) { m_displayOpacity = opacity; }
    uint8_t getDisplayOpacity() const { return m_displayOpacity; }
    // -1 shows nothing. An index outside the list is logged and ignored.
    void changeDisplayIndex(int index);
    int getDisplayIndex() const { return m_displayIndex; }
    // Puts `frame` into slot `index` (appends when negative; the list grows with empty slots
    // when the index lies beyond it) and returns the slot used, -1 for a null frame. The bone
    // keeps showing its current slot: call changeDisplayIndex to switch.
    int addDisplay(SpriteFrame* frame, BlendFunc blend, int index);
    int getDisplayCount() const { return static_cast<int>(m_displays.size()); }
    const Display* getDisplay(int index) const;
    // The frame shown now, null when none (hidden, -1, empty slot).
    SpriteFrame* getShownFrame() const;

    // The shown display's untrimmed size in its own units (0 x 0 without one).
    Size getDisplaySize() const;
    // The shown display's rectangle in the armature's space (empty without one).
    Rect getDisplayBoundingBox() const;

    // The rest position in the parent bone's space; the movements' offsets add to it.
    void setPosition(const Vec2& position);
    const Vec2& getPosition() const { return m_restPosition; }
    // The rest scale; the movements' scales multiply it (a flame bone stretched to a longer
    // flame keeps its animation).
    void setScale(float scaleX, float scaleY);
    float getScaleX() const { return m_restScaleX; }
    float getScaleY() const { return m_restScaleY; }
    // Bone space -> armature (node content) space, at the current frame.
    const AffineTransform& getArmatureTransform() const;
    Vec2 getPositionInArmature() const { return getArmatureTransform().apply(Vec2{}); }
    // The bone's origin in world space, through the armature's node transform.
    Vec2 getWorldPosition() const;
    uint8_t getAnimatedOpacity() const { return m_opacity; }
    int getZ() const { return m_z; }

private:
    friend class Armature;

    Armature& m_owner;
    std::string m_name;
    Bone* m_parent;
    std::vector<Display> m_displays;
    int m_displayIndex = 0;
    bool m_displayVisible = true;
    uint8_t m_displayOpacity = 255;

    // Rest pose, then the pose of the current frame (rest combined with the key frames).
    Vec2 m_restPosition;
    float m_restRotation = 0.f, m_restScaleX = 1.f, m_restScaleY = 1.f;
    int m_restZ = 0;
    Vec2 m_offsetPosition;
    float m_offsetRotation = 0.f, m_offsetScaleX = 1.f, m_offsetScaleY = 1.f;
    uint8_t m_opacity = 255;
    int m_z = 0;
    AffineTransform m_armatureTransform;
};

} // namespace engine
