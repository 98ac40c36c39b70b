// WarmedEngine: a headless engine that has loaded once what every battle loads, for each forked battle to take over as new.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace engine {
class HeadlessPlatform;
}

namespace gravok::sim {

// A sweep plays each battle in a process of its own, and every one of them used to read and
// parse the same sheets and skeletal animations before its first frame. This engine does it
// once, before the first fork: the battle sheets and first monster sheets, the battle's
// armatures and the hero's, all of which every battle loads whatever its stage or kit, so a
// child's caches end up holding what they would have held. What the warm-up made of the game
// (the profile it read the stage from) is reset before any child is forked, and each child
// takes the engine over with its own writable folder and seed (HeadlessPlatform::takeOver): no
// frame has been stepped, no app launched and no store opened.
class WarmedEngine {
public:
    explicit WarmedEngine(const std::string& assets);
    ~WarmedEngine();
    WarmedEngine(const WarmedEngine&) = delete;
    WarmedEngine& operator=(const WarmedEngine&) = delete;

    // In a forked child: the engine as new, with the battle's folder and seed; null when it
    // cannot be had (no folder for the warm-up, or it was taken over already), and the battle
    // then makes its own.
    engine::HeadlessPlatform* takeOver(const std::string& writableDir, uint64_t seed);

private:
    std::string m_folder;
    std::unique_ptr<engine::HeadlessPlatform> m_platform;
};

} // namespace gravok::sim
