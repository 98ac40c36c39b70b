/*
 * Builds a tree of bones from shared armature data, plays movements on it and draws the bones'
 * displays as quads. initWithData() makes the bones, startMovement() hands a movement to m_player,
 * and update() moves the playhead, during which the player calls back with events. These steps
 * only mark the pose dirty; refreshPose() later works out offsets, z and transforms from the
 * playhead, and draw() sorts and renders the result. Display switches are the exception to that
 * laziness: they depend on which keys were already applied, so m_appliedKeys remembers them
 * between calls.
 */
#include "engine/armature/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/armature/ArmatureCache.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/render/Renderer.h"
#include "engine/resource/SpriteFrameCache.h"

namespace engine {

namespace {

constexpr float DEGREES_TO_RADIANS = 3.14159265358979f / 180.f;

// Position, clockwise rotation in degrees and scale, applied scale first.
AffineTransform composeTransform(Vec2 position, float rotation, float scaleX, float scaleY) {
    // The minus sign makes the angle clockwise with y pointing up: at 90 degrees and scale 1 the x
    // axis maps to (0, -1).
    const float radians = rotation * DEGREES_TO_RADIANS;
    const float c = std::cos(radians), s = std::sin(radians);
    return {c * scaleX, -s * scaleX, s * scaleY, c * scaleY, position.x, position.y};
}

// Maps the share of the way between two keys to the blend factor. Hold keeps the first key's
// values until the next key is reached. The two EaseInOut branches meet at t = 0.5, where both
// give 0.5.
float ease(TweenEasing easing, float t) {
    switch (easing) {
    case TweenEasing::Hold: return 0.f;
    case TweenEasing::Linear: return t;
    case TweenEasing::EaseIn: return t * t;
    case TweenEasing::EaseOut: return t * (2.f - t);
    case TweenEasing::EaseInOut: return t < 0.5f ? 2.f * t * t : -1.f + (4.f - 2.f * t) * t;
    }
    return t;
}

// The four corners of a sprite frame centred on the origin of `transform`'s space, in the
// Renderer's order (bottom-left, bottom-right, top-left, top-right).
void frameQuad(const SpriteFrame& frame, const AffineTransform& transform, Color4B color, Vertex (&quad)[4]) {
    const Rect& rect = frame.getRect();
    const Vec2 offset = frame.getOffset();
    const float w = rect.size.width, h = rect.size.height;
    // The offset moves the centre of the frame: a width of 40 with offset.x = 5 spans -15 to 25.
    const float x0 = offset.x - w * 0.5f, y0 = offset.y - h * 0.5f;
    const Vec2 corners[4] = {{x0, y0}, {x0 + w, y0}, {x0, y0 + h}, {x0 + w, y0 + h}};
    Sprite::texCoordsForRect(frame.getTexture(), rect, frame.isRotated(), false, false, quad);
    // The texture coordinates are already in the quad, so the loop writes just position and
    // colour; the corners must keep the same order as those coordinates.
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform.apply(corners[i]);
        quad[i].x = p.x;
        quad[i].y = p.y;
        quad[i].color = color;
    }
}

// Stands in where there is no data, so m_data can be dereferenced without a null check once
// initWithData() has run.
std::shared_ptr<const ArmatureData> emptyData(const std::string& name) {
    auto data = std::make_shared<ArmatureData>();
    data->name = name;
    return data;
}

} // namespace

Armature* Armature::create(const std::string& name) {
    std::shared_ptr<const ArmatureData> data = ArmatureCache::getInstance().getArmatureData(name);
    if (!data) {
        logWarning("armature \"" + name + "\" is not loaded; an empty one stands in");
        data = emptyData(name);
    }
    return createWithData(std::move(data));
}

Armature* Armature::createWithData(std::shared_ptr<const ArmatureData> data) {
    auto* armature = new Armature();
    if (!armature->initWithData(std::move(data))) {
        delete armature;
        return nullptr;
    }
    armature->autorelease();
    return armature;
}

bool Armature::init() { return initWithData(nullptr); }

bool Armature::initWithData(std::shared_ptr<const ArmatureData> data) {
    if (!Node::init()) return false;
    // Null data becomes an empty armature, which is also what init() relies on.
    m_data = data ? std::move(data) : emptyData("");
    m_player = MovementPlayer();  // it may point into the data being replaced
    m_movementIndex = -1;
    m_appliedKeys.clear();
    m_switchingTimelines.clear();
    m_bones.clear();
    m_bones.reserve(m_data->bones.size());
    // The cache is fetched only when there are bones. The pointer stays null otherwise, and the
    // loop that uses it then has no rounds.
    SpriteFrameCache* frames = m_data->bones.empty() ? nullptr : &SpriteFrameCache::getInstance();
    for (const BoneData& boneData : m_data->bones) {
        // A parent must come before its children in the data: m_bones holds only the bones made so
        // far. refreshPose() depends on the same order.
        Bone* parent = boneData.parentIndex >= 0 ? m_bones[static_cast<size_t>(boneData.parentIndex)].get() : nullptr;
        auto bone = std::make_unique<Bone>(*this, boneData, parent);
        // There is one slot per display in the data, filled or not, so a display without a name or
        // a loaded frame does not shift the indexes that key frames refer to.
        bone->m_displays.resize(boneData.displays.size());
        for (size_t i = 0; i < boneData.displays.size(); ++i) {
            const DisplayData& display = boneData.displays[i];
            Bone::Display& slot = bone->m_displays[i];
            slot.blend = m_blend;
            slot.transform = composeTransform(display.position, display.rotation, display.scaleX, display.scaleY);
            if (display.frameName.empty()) continue;
            slot.frame = frames->getSpriteFrameByName(display.frameName);
            if (!slot.frame)
                logWarning("armature " + m_data->name + ": bone \"" + boneData.name + "\" shows \"" +
                           display.frameName + "\", which no loaded sheet has");
        }
        m_bones.push_back(std::move(bone));
    }
    m_drawOrder.clear();
    // These raw pointers stay valid when m_bones moves its elements, because each bone is a
    // separate heap object. They must be rebuilt whenever the bones are replaced.
    for (const auto& bone : m_bones) m_drawOrder.push_back(bone.get());
    setContentSize(m_data->contentSize);
    setAnchorPoint(m_data->anchorPoint);
    m_poseDirty = m_drawOrderDirty = true;
    return true;
}

Armature::~Armature() = default;

// --- playing -------------------------------------------------------------------------------

void Armature::play(const std::string& movementName, LoopMode loop) {
    const int index = m_data->findMovement(movementName);
    if (index < 0) {
        logWarning("armature " + m_data->name + " has no movement \"" + movementName + "\"");
        return;
    }
    startMovement(index, loop);
}

void Armature::playByIndex(int movementIndex, LoopMode loop) {
    if (movementIndex < 0 || movementIndex >= getMovementCount()) {
        logWarning("armature " + m_data->name + " has no movement number " + std::to_string(movementIndex));
        return;
    }
    startMovement(movementIndex, loop);
}

// The caller must have checked the index against the movement list.
void Armature::startMovement(int index, LoopMode loop) {
    const MovementData& movement = m_data->movements[static_cast<size_t>(index)];
    m_movementIndex = index;
    // Default takes the movement's own loop flag; Once and Loop override it.
    m_player.play(movement, loop == LoopMode::Default ? movement.loop : loop == LoopMode::Loop);
    // -1 means no key applied yet, so a replayed movement applies its first display switch again,
    // even over a display chosen by the game. The size must match the timelines, as
    // switchDisplay() indexes by them.
    m_appliedKeys.assign(movement.timelines.size(), -1);
    m_switchingTimelines.clear();
    // Collects each timeline with at least one display switch, once, so that
    // applyDisplaySwitches() can pass over the rest.
    for (size_t t = 0; t < movement.timelines.size(); ++t)
        for (const KeyFrame& key : movement.timelines[t].frames)
            if (key.displayIndex) {
                m_switchingTimelines.push_back(t);
                break;
            }
    m_poseDirty = true;
}

void Armature::stop() { m_player.stop(); }

void Armature::setSpeedScale(float scale) {
    // NaN, infinity and negative values are refused, so the playhead is never driven backwards
    // from here; 0 is accepted and makes it stand still.
    if (!std::isfinite(scale) || scale < 0.f) {
        logWarning("armature " + m_data->name + ": speed scale " + std::to_string(scale) + " ignored");
        return;
    }
    m_speedScale = scale;
}

std::string Armature::getCurrentMovementName() const {
    return m_movementIndex >= 0 ? m_data->movements[static_cast<size_t>(m_movementIndex)].name : std::string();
}

void Armature::update(float dt) {
    const MovementData* movement = m_player.getMovement();
    if (!movement || !m_player.isPlaying()) return;
    // Cleared for each step, so the first event of the step takes a fresh hold.
    m_heldForFrame = false;
    // For example, 0.5 s at 24 frames per second with speed 1 and scale 0.5 advances 6 frames.
    const double frames = static_cast<double>(dt) * m_data->frameRate * movement->speed * m_speedScale;
    m_player.advance(frames, *this);
    // This write comes after the callbacks, which is one reason why holdForFrame() must keep the
    // object alive.
    m_poseDirty = true;
}

void Armature::holdForFrame() {
    // A callback may drop the last reference to this armature while the scheduler is still
    // inside update(): the frame's pool keeps it alive until the step is over.
    if (m_heldForFrame) return;
    // One retain paired with one autorelease is enough for the step, however many events it
    // delivers.
    m_heldForFrame = true;
    retain();
    autorelease();
}

void Armature::onMovementEvent(MovementEventType type, const MovementData& movement) {
    if (!m_movementEventCallback) return;
    holdForFrame();
    // Marked before the callback runs, so a bone query inside it works out the pose at the present
    // playhead and does not return the one from the last refresh.
    m_poseDirty = true;
    const MovementEventCallback callback = m_movementEventCallback;  // it may replace itself
    callback(this, type, movement.name);
}

void Armature::onFrameEvent(const BoneTimeline& timeline, const FrameEventData& event, int currentFrame) {
    if (!m_frameEventCallback) return;
    holdForFrame();
    m_poseDirty = true;
    // Copied for the same reason as in onMovementEvent(): setting a new callback from inside would
    // otherwise destroy the function that is running.
    const FrameEventCallback callback = m_frameEventCallback;
    callback(m_bones[static_cast<size_t>(timeline.boneIndex)].get(), event.name, event.frame, currentFrame);
}

// --- bones ---------------------------------------------------------------------------------

Bone* Armature::getBone(const std::string& boneName) const {
    // With duplicate names the first bone in data order wins.
    for (const auto& bone : m_bones)
        if (bone->getName() == boneName) return bone.get();
    return nullptr;
}

namespace {
Bone* boneOrWarn(const Armature& armature, const std::string& boneName) {
    Bone* bone = armature.getBone(boneName);
    if (!bone) logWarning("armature " + armature.getArmatureName() + " has no bone \"" + boneName + "\"");
    return bone;
}
} // namespace

void Armature::setBoneDisplayVisible(const std::string& boneName, bool visible) {
    if (Bone* bone = boneOrWarn(*this, boneName)) bone->setDisplayVisible(visible);
}

void Armature::changeBoneDisplayIndex(const std::string& boneName, int index) {
    if (Bone* bone = boneOrWarn(*this, boneName)) bone->changeDisplayIndex(index);
}

int Armature::addBoneDisplay(const std::string& boneName, SpriteFrame* frame, BlendFunc blend, int index) {
    Bone* bone = boneOrWarn(*this, boneName);
    // -1 tells the caller that there is no such bone and nothing was added.
    return bone ? bone->addDisplay(frame, blend, index) : -1;
}

void Armature::setBlendFunc(BlendFunc blend) {
    for (size_t b = 0; b < m_bones.size(); ++b) {
        const BoneData& data = m_data->bones[b];
        auto& displays = m_bones[b]->m_displays;
        // Only slots that came from the data are visited, and of those only the ones still using
        // the armature's present blend; a slot with a different blend keeps it. m_blend must
        // therefore change after the loop, not before.
        for (size_t i = 0; i < data.displays.size() && i < displays.size(); ++i)
            if (displays[i].blend == m_blend) displays[i].blend = blend;
    }
    m_blend = blend;
}

// --- pose ----------------------------------------------------------------------------------

void Armature::applyKeyFrames() const {
    // Back to neutral first: a bone without a timeline in this movement must return to its rest
    // pose and not keep offsets from an earlier one.
    for (const auto& bone : m_bones) {
        bone->m_offsetPosition = {};
        bone->m_offsetRotation = 0.f;
        bone->m_offsetScaleX = bone->m_offsetScaleY = 1.f;
        bone->m_opacity = 255;
    }
    std::vector<int>& z = m_zScratch;
    z.resize(m_bones.size());
    // z starts from the rest value at every refresh, so a key without a z gives the bone its rest
    // z, even if an earlier key had set one.
    for (size_t i = 0; i < m_bones.size(); ++i) z[i] = m_bones[i]->m_restZ;

    const MovementData* movement = m_player.getMovement();
    if (movement) {
        const double position = m_player.getPosition();
        for (size_t t = 0; t < movement->timelines.size(); ++t) {
            const BoneTimeline& timeline = movement->timelines[t];
            if (timeline.frames.empty()) continue;
            Bone& bone = *m_bones[static_cast<size_t>(timeline.boneIndex)];
            const auto& keys = timeline.frames;
            // The key frame in effect: the last one at or before the playhead.
            auto after = std::upper_bound(keys.begin(), keys.end(), position + 1e-6,
                                          [](double p, const KeyFrame& k) { return p < k.frame; });
            // Keys must be sorted by frame. With keys at 0, 10 and 20 and the playhead at 15,
            // `after` is the key at 20 and current is 1; before the first key current is -1. The
            // allowance lets 9.9999999 count as having reached key 10.
            const int current = static_cast<int>(after - keys.begin()) - 1;
            // Before the first key and after the last one there is nothing to blend with: `to` is
            // null, f stays 0 and the nearest key's values hold.
            const KeyFrame& from = keys[static_cast<size_t>(std::max(current, 0))];
            const KeyFrame* to = (current >= 0 && after != keys.end()) ? &*after : nullptr;
            float f = 0.f;
            // The divisor cannot be 0, because the search puts `to` strictly later than `from`.
            if (to) f = ease(from.easing, static_cast<float>((position - from.frame) / (to->frame - from.frame)));
            const KeyFrame& next = to ? *to : from;
            bone.m_offsetPosition = Vec2::lerp(from.position, next.position, f);
            // Angles are blended as plain numbers, not by the shortest way round: from 350 to 10
            // the halfway value is 180.
            bone.m_offsetRotation = from.rotation + (next.rotation - from.rotation) * f;
            bone.m_offsetScaleX = from.scaleX + (next.scaleX - from.scaleX) * f;
            bone.m_offsetScaleY = from.scaleY + (next.scaleY - from.scaleY) * f;
            bone.m_opacity = static_cast<uint8_t>(std::lround(from.opacity + (next.opacity - from.opacity) * f));
            if (from.z) z[static_cast<size_t>(timeline.boneIndex)] = *from.z;

            switchDisplay(t, current);
        }
    }
    for (size_t i = 0; i < m_bones.size(); ++i) {
        // Comparing first avoids a new sort on every refresh when no z has changed.
        if (m_bones[i]->m_z != z[i]) {
            m_bones[i]->m_z = z[i];
            m_drawOrderDirty = true;
        }
    }
}

// Display switches take effect when their key frame is reached, so a display the game chose
// stays until the movement itself switches again. `current` is the timeline's key in effect.
void Armature::switchDisplay(size_t timeline, int current) const {
    // Being still on the same key changes nothing, which is what lets a display chosen by the game
    // survive.
    int& applied = m_appliedKeys[timeline];
    if (current < 0 || current == applied) return;
    const BoneTimeline& line = m_player.getMovement()->timelines[timeline];
    // Going from key 1 to key 4 looks at 4, 3 and 2, newest first, so a switch passed within one
    // step is not lost. If the playhead jumped back, say from key 4 to key 1, the search covers 1
    // and 0.
    const int lowest = current > applied ? applied + 1 : 0;
    for (int k = current; k >= lowest; --k) {
        if (line.frames[static_cast<size_t>(k)].displayIndex) {
            m_bones[static_cast<size_t>(line.boneIndex)]->m_displayIndex = *line.frames[static_cast<size_t>(k)].displayIndex;
            break;
        }
    }
    // Recorded even when no switch was found, so the same keys are not searched again.
    applied = current;
}

void Armature::applyDisplaySwitches() const {
    const MovementData* movement = m_player.getMovement();
    // m_poseDirty is left set on purpose: the rest of the pose still has to be worked out by
    // refreshPose(), which will find these switches already applied.
    if (!m_poseDirty || !movement) return;
    const double position = m_player.getPosition();
    for (size_t t : m_switchingTimelines) {
        const auto& keys = movement->timelines[t].frames;
        const auto after = std::upper_bound(keys.begin(), keys.end(), position + 1e-6,
                                            [](double p, const KeyFrame& k) { return p < k.frame; });
        switchDisplay(t, static_cast<int>(after - keys.begin()) - 1);
    }
}

void Armature::refreshPose() const {
    if (!m_poseDirty) return;
    m_poseDirty = false;
    applyKeyFrames();
    // Parents come first in m_bones, so a parent's transform is up to date when its child
    // multiplies by it.
    for (const auto& bone : m_bones) {
        const Vec2 position = bone->m_restPosition + bone->m_offsetPosition;
        // Position and rotation offsets add to the rest pose, while scales multiply: a rest scale
        // of 2 with a key scale of 0.5 gives 1.
        const AffineTransform local =
            composeTransform(position, bone->m_restRotation + bone->m_offsetRotation,
                             bone->m_restScaleX * bone->m_offsetScaleX, bone->m_restScaleY * bone->m_offsetScaleY);
        bone->m_armatureTransform = bone->m_parent ? bone->m_parent->m_armatureTransform * local : local;
    }
}

void Armature::sortDrawOrder() const {
    if (!m_drawOrderDirty) return;
    m_drawOrderDirty = false;
    m_drawOrder.clear();
    // Rebuilt in data order before sorting, so bones with equal z fall back to that order and not
    // to whatever an earlier sort left behind.
    for (const auto& bone : m_bones) m_drawOrder.push_back(bone.get());
    std::stable_sort(m_drawOrder.begin(), m_drawOrder.end(), [](const Bone* a, const Bone* b) { return a->m_z < b->m_z; });
}

// --- scene graph ---------------------------------------------------------------------------

void Armature::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

void Armature::onExit() {
    unscheduleUpdate();
    Node::onExit();
}

void Armature::leaveDrawnState() {
    // The rest of the pose is a function of the playhead alone and waits until someone looks.
    applyDisplaySwitches();
}

void Armature::draw(Renderer& renderer, const AffineTransform& transform) {
    refreshPose();
    // Has to follow refreshPose(), which may change z values and mark the order dirty.
    sortDrawOrder();
    const Color3B color = getDisplayedColor();
    const unsigned opacity = getDisplayedOpacity();
    Vertex quad[4];
    for (const Bone* bone : m_drawOrder) {
        if (!bone->m_displayVisible) continue;
        const Bone::Display* display = bone->getDisplay(bone->m_displayIndex);
        if (!display || !display->frame) continue;
        // Three opacities from 0 to 255 are multiplied and scaled back, rounding down: 200, 128
        // and 255 give 100. Products that come out below 1 become 0 and are skipped.
        const uint8_t alpha = static_cast<uint8_t>(opacity * bone->m_opacity * bone->m_displayOpacity / (255u * 255u));
        if (alpha == 0) continue;
        // Applied from right to left: display into bone, bone into armature, armature into the
        // space of the given transform.
        frameQuad(*display->frame, transform * bone->m_armatureTransform * display->transform, Color4B(color, alpha), quad);
        renderer.drawQuad(display->frame->getTexture(), display->blend, quad);
    }
}

} // namespace engine
