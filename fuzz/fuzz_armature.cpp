// The armature reader fed arbitrary bytes; whatever it accepts must hold its own promises
// (parents before children, sorted key frames inside the duration), then play, pose and draw
// without trouble in an armature of a null-backend engine.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/app/Engine.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureReader.h"
#include "engine/armature/MovementPlayer.h"
#include "engine/base/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/resource/SpriteFrameCache.h"

namespace {

struct Quiet : engine::MovementPlayer::Listener {
    int events = 0;
    void onMovementEvent(engine::MovementEventType, const engine::MovementData&) override { ++events; }
    void onFrameEvent(const engine::BoneTimeline&, const engine::FrameEventData&, int) override { ++events; }
};

// Traps on the first broken promise, which the fuzzer records as a crash together with the input
// that caused it.
void checkInvariants(const engine::ArmatureData& data) {
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const int parent = data.bones[i].parentIndex;
        // Bone 3 may have parent -1 (none), 0, 1 or 2. The first bone can only have -1, and no
        // chain of parents can form a loop.
        if (parent >= static_cast<int>(i) || parent < -1) __builtin_trap();
    }
    for (const auto& movement : data.movements) {
        for (const auto& timeline : movement.timelines) {
            if (timeline.boneIndex < 0 || timeline.boneIndex >= static_cast<int>(data.bones.size())) __builtin_trap();
            // Starting at -1 lets the first key sit on frame 0. Keys must strictly rise, so 0, 5,
            // 5 traps at the second 5, while a key on the duration itself passes.
            int last = -1;
            for (const auto& key : timeline.frames) {
                if (key.frame <= last || key.frame > movement.duration) __builtin_trap();
                last = key.frame;
            }
            // Events are held to the range only: they may share a frame or come in any order.
            for (const auto& event : timeline.events)
                if (event.frame < 0 || event.frame > movement.duration) __builtin_trap();
        }
    }
}

// One engine for the whole run, with a frame every display name of the seeds can find.
engine::Engine& fuzzEngine() {
    // Built on the first call and never deleted, so all inputs share one engine. The log sink goes
    // in first to keep the engine's own start-up quiet.
    static engine::Engine* instance = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        auto* e = new engine::Engine(engine::EngineConfig{}, engine::Backends{});
        engine::Image image;
        image.width = image.height = 64;
        engine::Texture* texture = engine::Texture::createWithImage(image, "fuzz.png");
        for (const char* name : {"a.png", "b.png", "arm.png", "arm2.png", "body.png"})
            engine::SpriteFrameCache::getInstance().addSpriteFrame(
                engine::SpriteFrame::create(texture, engine::Rect(0.f, 0.f, 16.f, 16.f), false, engine::Vec2(),
                                            engine::Size(16.f, 16.f)),
                name);
        // Empties the pool of whatever the set-up left in it, before the first input adds its own
        // objects.
        engine::AutoreleasePool::current().clear();
        return e;
    }();
    return *instance;
}

void playAndDraw(std::shared_ptr<const engine::ArmatureData> data) {
    engine::Renderer renderer(fuzzEngine().renderDevice());
    engine::Armature* armature = engine::Armature::createWithData(std::move(data));
    int events = 0;
    // Asks for a bounding box from inside the event callback, while playback is still being
    // handled, and not only between updates.
    armature->setFrameEventCallback([&events](engine::Bone* bone, const std::string&, int, int) {
        ++events;
        (void)bone->getDisplayBoundingBox();
    });
    for (int m = 0; m < armature->getMovementCount(); ++m) {
        armature->playByIndex(m);
        // The steps add up within one movement: 0, 0.016, 0.516, then 30.516. Drawing after each
        // one also covers the pose before any time has passed.
        for (float dt : {0.f, 0.016f, 0.5f, 30.f}) {
            armature->update(dt);
            renderer.beginFrame({});
            armature->visit(renderer, engine::AffineTransform::identity());
            renderer.endFrame();
        }
    }
    // Also reached with no movements at all, when the bones have never been played.
    for (const auto& bone : armature->getBones()) (void)bone->getPositionInArmature();
    // Done while `events`, which the callback holds by reference, still exists.
    engine::AutoreleasePool::current().clear();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzEngine();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto armature = engine::ArmatureReader::read(bytes, "fuzz", "fuzz");
    if (!armature) return 0;
    checkInvariants(*armature);
    Quiet listener;
    for (const auto& movement : armature->movements) {
        // A new player for each movement, so no position carries over. Its steps sum to
        // 10000251.37, which takes it from standing still to a huge jump.
        engine::MovementPlayer player;
        player.play(movement, movement.loop);
        for (double step : {0.0, 1.0, 0.37, 250.0, 1.0e7}) player.advance(step, listener);
    }
    // The data is moved away here, so the loop above, which refers into it, has to come first.
    playAndDraw(std::move(armature));
    return 0;
}
