/*
 * Loads the shared battle resources into one headless engine, clears the game state this leaves
 * behind, and hands that engine out through takeOver(). Construction, forking and takeOver() have
 * to come in that order, and the scratch folder must outlast the platform that uses it.
 */
#include "WarmedEngine.h"

#include "ForkedJobs.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/HeroArmatureUtil.h"
#include "battle/QuickBattle.h"
#include "core/GameStatics.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/base/Ref.h"
#include "engine/resource/Files.h"

#include <filesystem>

namespace gravok::sim {

WarmedEngine::WarmedEngine(const std::string& assets) : m_folder(makeScratchFolder("gravok-warm")) {
    // Without a folder m_platform stays null, and takeOver() then answers null.
    if (m_folder.empty()) return;
    engine::HeadlessConfig config;
    config.engine.assetRoots.push_back(assets);
    config.engine.writableDir = m_folder;
    config.engine.throwAwayStore = true;
    config.drawFrames = false;
    m_platform = std::make_unique<engine::HeadlessPlatform>(config);
    // What a stage-1 battle loads before its scene, then the hero's armatures, which every
    // hero is made with; a later stage adds its monsters' sheets itself.
    QuickBattle::loadResources();
    engine::ArmatureCache& armatures = engine::ArmatureCache::getInstance();
    engine::Files& files = engine::Files::getInstance();
    for (const char* file : HeroArmatureUtil::ARMATURE_FILES)
        if (files.isFileExist(file)) armatures.addArmatureFile(file);
    GameStatics::resetAll();
    engine::AutoreleasePool::current().clear();
}

WarmedEngine::~WarmedEngine() {
    // Members are destroyed only after this body, so the platform is ended by hand before its
    // folder goes. The error_code form keeps a failed removal from throwing out of the destructor.
    m_platform.reset();
    if (m_folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_folder, ec);
}

// The pointer is borrowed: this object still owns the platform and must outlive its use.
engine::HeadlessPlatform* WarmedEngine::takeOver(const std::string& writableDir, uint64_t seed) {
    return m_platform && m_platform->takeOver(writableDir, seed) ? m_platform.get() : nullptr;
}

} // namespace gravok::sim
