// A skeletal animation in the scene graph: bones with their displays, playing the movements
// of one armature file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/armature/MovementPlayer.h"
#include "engine/node/Node.h"

namespace engine {

class Armature : public Node, private MovementPlayer::Listener {
public:
    enum class LoopMode : uint8_t { Default, Once, Loop };  // Default: what the file says

    // (bone, event name, frame the event sits on, frame the armature is at now: later than the
    // first when one step passed several frames).
    using FrameEventCallback =
        std::function<void(Bone* bone, const std::string& eventName, int originFrame, int currentFrame)>;
    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementName)>;

    // The armature of that name from the ArmatureCache. An unknown name gives an empty armature
    // (no bones, no movements, nothing drawn) and one warning, so callers need no null checks.
    static Armature* create(const std::string& name);
    static Armature* createWithData(std::shared_ptr<const ArmatureData> data);
    bool init() override;
    bool initWithData(std::shared_ptr<const ArmatureData> data);
    Armature() { setLeavesDrawnState(); }
    ~Armature() override;

    const std::string& getArmatureName() const { return m_data->name; }
    bool hasData() const { return !m_data->bones.empty() || !m_data->movements.empty(); }
    const ArmatureData& getData() const { return *m_data; }

    // --- playing ----------------------------------------------------------------------------
    // Starts the movement from its first frame (also when it is already playing). An unknown
    // name or index is logged and changes nothing.
    void play(const std::string& movementName, LoopMode loop = LoopMode::Default);
    void playByIndex(int movementIndex, LoopMode loop = LoopMode::Default);
    // Holds the current frame; isPlaying() turns false.
    void stop();
    // Freezes the playhead without ending the movement (isPlaying() stays true).
    void pauseAnimation() { m_player.setPaused(true); }
    void resumeAnimation() { m_player.setPaused(false); }
    bool isAnimationPaused() const { return m_player.isPaused(); }
    bool isPlaying() const { return m_player.isPlaying(); }
    // Multiplies the movements' own speeds; 0.5 plays at half speed.
    void setSpeedScale(float scale);
    float getSpeedScale() const { return m_speedScale; }
    // The movement last started ("" before the first).
    std::string getCurrentMovementName() const;
    int getCurrentMovementIndex() const { return m_movementIndex; }
    int getCurrentFrame() const { return m_player.getCurrentFrame(); }
    int getMovementCount() const { return static_cast<int>(m_data->movements.size()); }

    // Either callback may stop, replay or remove this armature (even drop its last owner):
    // the step that delivered the event then ends safely.
    void setFrameEventCallback(FrameEventCallback callback) { m_frameEventCallback = std::move(callback); }
    void setMovementEventCallback(MovementEventCallback callback) { m_movementEventCallback = std::move(callback); }

    // Advances the playhead by dt seconds. Scheduled every frame while the armature is in a
    // running scene; tests may call it directly.
    void update(float dt) override;

    // --- bones ------------------------------------------------------------------------------
    Bone* getBone(const std::string& boneName) const;
    const std::vector<std::unique_ptr<Bone>>& getBones() const { return m_bones; }
    // Shortcuts on a bone by name; a missing bone is logged and the call does nothing.
    void setBoneDisplayVisible(const std::string& boneName, bool visible);
    void changeBoneDisplayIndex(const std::string& boneName, int index);
    int addBoneDisplay(const std::string& boneName, SpriteFrame* frame, BlendFunc blend, int index);

    // The blend function of every display that came from the file (added ones keep their own).
    void setBlendFunc(BlendFunc blend);
    BlendFunc getBlendFunc() const { return m_blend; }

    void onEnter() override;
    void onExit() override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;
    // Display switches are taken up when the pose is worked out, and a drawn armature works it
    // out every frame: an undrawn one takes them up every frame too, or a display the game
    // chose in between would lose to a key frame passed before it.
    void leaveDrawnState() override;

    // Brings every bone's pose up to the current frame (done lazily by the bone queries).
    void refreshPose() const;

private:
    friend class Bone;

    void onMovementEvent(MovementEventType type, const MovementData& movement) override;
    void onFrameEvent(const BoneTimeline& timeline, const FrameEventData& event, int currentFrame) override;
    void startMovement(int index, LoopMode loop);
    void applyKeyFrames() const;
    void switchDisplay(size_t timeline, int current) const;
    // The display switches the playhead has reached, without the rest of the pose.
    void applyDisplaySwitches() const;
    void sortDrawOrder() const;
    void holdForFrame();

    std::shared_ptr<const ArmatureData> m_data;
    std::vector<std::unique_ptr<Bone>> m_bones;
    MovementPlayer m_player;
    int m_movementIndex = -1;
    float m_speedScale = 1.f;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    FrameEventCallback m_frameEventCallback;
    MovementEventCallback m_movementEventCallback;

    // Per timeline of the current movement: the key frame whose display switch was applied last.
    mutable std::vector<int> m_appliedKeys;
    // The timelines of the current movement that switch displays.
    std::vector<size_t> m_switchingTimelines;
    mutable bool m_poseDirty = true;
    mutable bool m_drawOrderDirty = true;
    mutable std::vector<Bone*> m_drawOrder;
    mutable std::vector<int> m_zScratch;
    bool m_heldForFrame = false;
};

} // namespace engine
