/*
 * Keeps one bone's rest pose and display slots, and answers questions about what it shows and
 * where. Changes to the rest position or scale only mark the armature's pose dirty. The work
 * happens in refreshPose, which queries for the transform or the shown frame call before they read
 * the bone.
 */
#include "engine/armature/Bone.h"

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"

namespace engine {

// The display index is stored unchecked while the slot list is still empty, so getDisplay finds
// nothing for it and the bone shows nothing until that slot is filled.
Bone::Bone(Armature& owner, const BoneData& data, Bone* parent)
    : m_owner(owner),
      m_name(data.name),
      m_parent(parent),
      m_displayIndex(data.displayIndex),
      m_restPosition(data.position),
      m_restRotation(data.rotation),
      m_restScaleX(data.scaleX),
      m_restScaleY(data.scaleY),
      m_restZ(data.z),
      m_z(data.z) {}

void Bone::changeDisplayIndex(int index) {
    if (index < -1 || index >= getDisplayCount()) {
        logWarning("armature " + m_owner.getArmatureName() + ": bone \"" + m_name + "\" has no display " +
                   std::to_string(index) + " (it has " + std::to_string(getDisplayCount()) + ")");
        return;
    }
    m_displayIndex = index;
}

int Bone::addDisplay(SpriteFrame* frame, BlendFunc blend, int index) {
    if (!frame) {
        logWarning("armature " + m_owner.getArmatureName() + ": bone \"" + m_name + "\" was given no frame to show");
        return -1;
    }
    // Bounds the resize below: the highest slot a caller may name is 1023.
    constexpr int MOST_DISPLAYS = 1024;
    if (index >= MOST_DISPLAYS) {
        logWarning("armature " + m_owner.getArmatureName() + ": bone \"" + m_name + "\" display slot " +
                   std::to_string(index) + " is out of reach");
        return -1;
    }
    if (index < 0) index = getDisplayCount();
    // With two displays, index -1 became 2 and the list grows to three; index 5 grows it to six,
    // leaving slots 2 to 4 empty. Growing can move the slots, so pointers from getDisplay must not
    // be kept across this call.
    if (index >= getDisplayCount()) m_displays.resize(static_cast<size_t>(index) + 1);
    Display& display = m_displays[static_cast<size_t>(index)];
    display.frame = frame;
    display.blend = blend;
    // Also resets the transform of a slot that is being reused.
    display.transform = AffineTransform::identity();
    return index;
}

const Bone::Display* Bone::getDisplay(int index) const {
    if (index < 0 || index >= getDisplayCount()) return nullptr;
    return &m_displays[static_cast<size_t>(index)];
}

SpriteFrame* Bone::getShownFrame() const {
    if (!m_displayVisible) return nullptr;
    m_owner.refreshPose();  // a key frame may switch the display
    const Display* display = getDisplay(m_displayIndex);
    return display ? display->frame.get() : nullptr;
}

Size Bone::getDisplaySize() const {
    SpriteFrame* frame = getShownFrame();
    return frame ? frame->getOriginalSize() : Size{};
}

Rect Bone::getDisplayBoundingBox() const {
    SpriteFrame* frame = getShownFrame();
    if (!frame) return {};
    const Size size = frame->getOriginalSize();
    // A non-null frame proves that the index names a slot, so no second range check is needed.
    const AffineTransform t = getArmatureTransform() * m_displays[static_cast<size_t>(m_displayIndex)].transform;
    // The frame is centred on the display's origin: 40 x 20 gives a rectangle from (-20, -10)
    // before the transform.
    return t.applyToRect({-size.width * 0.5f, -size.height * 0.5f, size.width, size.height});
}

void Bone::setPosition(const Vec2& position) {
    m_restPosition = position;
    m_owner.m_poseDirty = true;
}

void Bone::setScale(float scaleX, float scaleY) {
    m_restScaleX = scaleX;
    m_restScaleY = scaleY;
    m_owner.m_poseDirty = true;
}

Vec2 Bone::getWorldPosition() const { return m_owner.convertToWorldSpace(getPositionInArmature()); }

const AffineTransform& Bone::getArmatureTransform() const {
    m_owner.refreshPose();
    return m_armatureTransform;
}

} // namespace engine
