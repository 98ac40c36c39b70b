// The armature reader fed arbitrary bytes; whatever it accepts must hold its own promises
// (parents before children, sorted key frames inside the duration) and play without trouble.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/armature/ArmatureReader.h"
#include "engine/armature/MovementPlayer.h"
#include "engine/base/Log.h"

namespace {

struct Quiet : engine::MovementPlayer::Listener {
    int events = 0;
    void onMovementEvent(engine::MovementEventType, const engine::MovementData&) override { ++events; }
    void onFrameEvent(const engine::BoneTimeline&, const engine::FrameEventData&, int) override { ++events; }
};

void checkInvariants(const engine::ArmatureData& data) {
    for (size_t i = 0; i < data.bones.size(); ++i) {
        const int parent = data.bones[i].parentIndex;
        if (parent >= static_cast<int>(i) || parent < -1) __builtin_trap();
    }
    for (const auto& movement : data.movements) {
        for (const auto& timeline : movement.timelines) {
            if (timeline.boneIndex < 0 || timeline.boneIndex >= static_cast<int>(data.bones.size())) __builtin_trap();
            int last = -1;
            for (const auto& key : timeline.frames) {
                if (key.frame <= last || key.frame > movement.duration) __builtin_trap();
                last = key.frame;
            }
            for (const auto& event : timeline.events)
                if (event.frame < 0 || event.frame > movement.duration) __builtin_trap();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool silenced = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        return true;
    }();
    (void)silenced;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto armature = engine::ArmatureReader::read(bytes, "fuzz", "fuzz");
    if (!armature) return 0;
    checkInvariants(*armature);
    Quiet listener;
    for (const auto& movement : armature->movements) {
        engine::MovementPlayer player;
        player.play(movement, movement.loop);
        for (double step : {0.0, 1.0, 0.37, 250.0, 1.0e7}) player.advance(step, listener);
    }
    return 0;
}
