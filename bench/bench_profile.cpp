// Start-up load of a full profile: Player::Deserialize over a store that holds every persisted key.
#include "core/Player.h"
#include "engine/app/Engine.h"
#include "engine/storage/KeyValueStore.h"
#include "tests/engine/storage/ScratchDir.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// Every key a long-played profile holds, with values that are not the defaults.
void writeFullProfile(const std::string& folder) {
    engine::KeyValueStore store(folder);
    store.setIntegerForKey(Player::GRENADE, 12);
    store.setIntegerForKey(Player::COIN, 123456);
    store.setIntegerForKey(Player::CRYSTAL, 789);
    store.setIntegerForKey(Player::STAGE, 57);
    store.setBoolForKey(Player::WEAPON_NEW, true);
    store.setIntegerForKey(Player::WEAPON_NEW_ID, 14);
    store.setIntegerForKey(Player::WEAPON_PREVIOUS_NEW_ID, 14);
    store.setBoolForKey(Player::SKILL_NEW, true);
    store.setIntegerForKey(Player::SKILL_NEW_ID, 8);
    store.setIntegerForKey(Player::SKILL_PREVIOUS_NEW_ID, 8);
    store.setIntegerForKey(Player::TUTORIAL_STEP, 9);
    store.setBoolForKey(Player::SOUND, false);
    store.setBoolForKey(Player::MUSIC, false);
    store.setBoolForKey(Player::SHOW_AD, false);
    store.setBoolForKey(Player::JEWEL_NEW, true);
    store.setIntegerForKey(Player::JEWEL_NEW_ID, 22);

    for (const char* property : {"Strength", "Critical", "HP", "MP"})
        store.setIntegerForKey(property, 31);
    // Thirty guns with two keys each, an owned flag and a jewel pair. The remainders vary the pair
    // from gun to gun: gun 7 of the first kind sets "7HandGun_7" to true and "7HandGun_7_Jewel" to
    // "1,2", while gun 5 gets "5,0".
    for (const char* kind : {"7HandGun", "7ShotGun", "14RocketLauncher"})
        for (int gun = 1; gun <= 10; ++gun) {
            const std::string key = std::string(kind) + "_" + std::to_string(gun);
            store.setBoolForKey(key, true);
            store.setStringForKey(key + "_Jewel", std::to_string(gun % 6) + "," + std::to_string(gun % 5));
        }
    for (const char* skill : {"Strength_Buff", "HP_Buff", "MP_Buff", "Gatling_Gun", "Ice_Bullet", "Atom_Bomb",
                              "Flame_Gun", "BBQ", "Black_Hole", "Anti_Tank", "Laser_Cannon", "Power_Cannon"})
        store.setIntegerForKey(skill, 12);
    // The grade is appended straight to the name, giving 30 keys from "Jewel_Life_lv0" to
    // "Jewel_Skull_lv4".
    for (const char* jewel : {"Jewel_Life_lv", "Jewel_Mana_lv", "Jewel_Strength_lv", "Jewel_Critic_lv",
                              "Jewel_HitBack_lv", "Jewel_Skull_lv"})
        for (int grade = 0; grade < 5; ++grade)
            store.setIntegerForKey(jewel + std::to_string(grade), 3);
    // Each name yields two keys, the bare one for the count and one ending in "_LV", so these 16
    // names add 32 entries.
    for (const char* achievement :
         {"Achieve_MonsterKiller", "Achieve_LifeLV", "Achieve_StrengthLV", "Achieve_ManaLV",
          "Achieve_CriticLV", "Achieve_GunNumber", "Achieve_FlameAndBBQ", "Achieve_AllSkill",
          "Achieve_CombineSkillRelease", "Achieve_MoneyTotal", "Achieve_CrystalTotal", "Achieve_HPRecover",
          "Achieve_MPRecover", "Achieve_StagePass", "Achieve_ComboNumber", "Achieve_JewelCollect"}) {
        store.setIntegerForKey(achievement, 2500);
        store.setIntegerForKey(std::string(achievement) + "_LV", 2);
    }
    store.setIntegerForKey("JoystickPositionX", 150);
    store.setIntegerForKey("JoystickPositionY", 140);
    // Deliberately uneven text: between the commas stand plain numbers, a negative one, empty
    // fields and bare dashes, ten fields in all, so the load has more than tidy integers to read.
    store.setStringForKey("HeroEquipSkills", "3,4,,-5,,6,-,,,-");
    store.setStringForKey("HeroEquipWeapon", "1,3");
    store.flush();
}

// The engine gets no backends, only the folder, which is what ties the shared store to the profile
// written there. The caller owns the result and has to keep it alive while it uses the player or
// the store.
std::unique_ptr<engine::Engine> makeEngine(const std::string& folder) {
    engine::EngineConfig config;
    config.writableDir = folder;
    return std::make_unique<engine::Engine>(config, engine::Backends{});
}

// Baseline: reading the store file alone.
void BM_OpenStoreOfFullProfile(benchmark::State& state) {
    engine::test::ScratchDir folder;
    writeFullProfile(folder.path());
    for (auto _ : state) {
        // A new store is built and destroyed in every pass, so the time covers its teardown as
        // well as the read.
        engine::KeyValueStore store(folder.path());
        benchmark::DoNotOptimize(store.size());
    }
}
BENCHMARK(BM_OpenStoreOfFullProfile)->Unit(benchmark::kMicrosecond);

// Deserialize over a store already in memory.
void BM_DeserializeFullProfile(benchmark::State& state) {
    // Declared before the engine so that it is destroyed after it; the engine's writable folder
    // object thus outlives the engine.
    engine::test::ScratchDir folder;
    writeFullProfile(folder.path());
    auto engine = makeEngine(folder.path());
    // Fetched once ahead of the loop so that whatever the first access costs is not charged to the
    // first pass.
    engine::KeyValueStore::getInstance();
    for (auto _ : state) {
        // Resetting before every load keeps a pass from starting on the player the previous one
        // filled. It sits inside the timed region, so its cost is part of the result.
        Player::resetStatics();
        Player::getInstance()->Deserialize();
        benchmark::DoNotOptimize(Player::getInstance()->Coin());
    }
    // The last pass leaves a loaded player behind; it is reset here while the engine, a local of
    // this function, still exists.
    Player::resetStatics();
}
BENCHMARK(BM_DeserializeFullProfile)->Unit(benchmark::kMicrosecond);

// What the start-up sequence pays: the store opened from its file, then Deserialize.
void BM_StartUpLoadOfFullProfile(benchmark::State& state) {
    // The profile is written once, before timing starts, and every pass reads that same folder.
    engine::test::ScratchDir folder;
    writeFullProfile(folder.path());
    for (auto _ : state) {
        auto engine = makeEngine(folder.path());
        Player::getInstance()->Deserialize();
        benchmark::DoNotOptimize(Player::getInstance()->Coin());
        // The reset has to come before the closing brace, where this pass's engine is destroyed,
        // and it lets the next pass load afresh under its own engine. Engine construction and
        // teardown are both timed, unlike in the benchmark above.
        Player::resetStatics();
    }
}
BENCHMARK(BM_StartUpLoadOfFullProfile)->Unit(benchmark::kMicrosecond);

} // namespace
