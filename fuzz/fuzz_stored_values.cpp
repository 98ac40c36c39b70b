// The game played from a store whose file is sound (right checksum, every key the game reads)
// and whose values are hostile: the extremes of every stored number, values of the wrong type,
// texts of any bytes. Each run boots the game's whole start-up over that store on the headless
// backend with the real pack and plays some hundreds of frames: the whole game from the title,
// the menu going through every tab, or a battle fought by the scripted player.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "WholeGameRun.h"
#include "backends/headless/HeadlessPlatform.h"
#include "battle/QuickBattle.h"
#include "catalogue/Achievement.h"
#include "catalogue/HeroProperty.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/AppDelegate.h"
#include "core/GameStartup.h"
#include "core/Hooks.h"
#include "core/Player.h"
#include "engine/base/Log.h"
#include "engine/node/Scene.h"
#include "engine/storage/KeyValueFile.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"

#ifndef GRAVOK_ASSET_DIR
#define GRAVOK_ASSET_DIR ""
#endif

namespace {

namespace fs = std::filesystem;

constexpr int FRAMES = 300;

// Every key the game reads, with the type it writes there. The catalogue's keys come from the
// catalogue itself (a first boot over an empty store), so a new key is fuzzed without a list here.
struct StoredKey {
    std::string name;
    engine::KeyValue sample;
};

const fs::path& scratch() {
    static const fs::path dir = fs::temp_directory_path() / ("gravok-fuzz-stored-" + std::to_string(getpid()));
    return dir;
}

// Boots the game over `dir`, runs `play` on it, and takes it all down again as a process would.
template <class Play> void withGame(const fs::path& dir, Play play) {
    engine::HeadlessConfig config;
    config.engine.assetRoots.push_back(GRAVOK_ASSET_DIR);
    config.engine.writableDir = dir.string() + "/";
    AppDelegate& game = GameStartup::nativeInit();
    {
        engine::HeadlessPlatform platform(config);
        if (platform.launch(game)) play(platform);
        gravok::app::shutDownGame();
    }
}

std::vector<StoredKey> discoverKeys() {
    std::vector<StoredKey> keys;
    auto add = [&keys](std::string name, engine::KeyValue sample) { keys.push_back({std::move(name), std::move(sample)}); };
    for (const char* key : {Player::GRENADE, Player::COIN, Player::CRYSTAL, Player::STAGE, Player::WEAPON_NEW_ID,
                            Player::SKILL_NEW_ID, Player::TUTORIAL_STEP, Player::JEWEL_NEW_ID, "JoystickPositionX",
                            "JoystickPositionY"})
        add(key, int32_t{0});
    for (const char* key : Player::OFFER_REQUESTS) add(key, int32_t{0});
    for (const char* key : {Player::WEAPON_NEW, Player::SKILL_NEW, Player::SOUND, Player::MUSIC, Player::SHOW_AD,
                            Player::JEWEL_NEW})
        add(key, false);
    for (const char* key : {"HeroEquipSkills", "HeroEquipWeapon"}) add(key, std::string());
    fs::create_directories(scratch());
    withGame(scratch(), [&](engine::HeadlessPlatform&) {
        Player& p = *Player::getInstance();
        for (const HeroProperty* property : {&p.m_strength, &p.m_critical, &p.m_hp, &p.m_mp})
            add(property->getTag(), int32_t{0});
        for (const Skill* skill : p.m_vSkills) add(skill->getName(), int32_t{0});
        for (const Jewel* jewel : p.m_vJewels) add(jewel->getJewelName(), int32_t{0});
        for (const Achievement* achievement : p.m_vAchievements) {
            add(achievement->getAchievementName(), int32_t{0});
            add(achievement->getAchievementLvName(), int32_t{0});
        }
        for (const Weapon* weapon : p.m_vWeapons) {
            add(weapon->getWeaponTag(), false);
            add(weapon->getJewelKey(), std::string());
        }
    });
    fs::remove_all(scratch());
    return keys;
}

// Reads the input front to back; past its end every read is 0.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool empty() const { return m_at >= m_size; }
    uint8_t byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    int32_t integer() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(byte()) << (8 * i);
        int32_t out;
        std::memcpy(&out, &v, sizeof out);
        return out;
    }
    std::string text() {
        std::string out;
        for (size_t n = byte(); n > 0 && !empty(); --n) out += static_cast<char>(byte());
        return out;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// The values rules trip over: the int limits, one either side of every boundary the game knows.
constexpr std::array<int32_t, 16> EDGES = {INT32_MIN, INT32_MIN + 1, -1000001, -2, -1, 0, 1, 2,
                                           47, 48, 9999, 10000, 1000000, 1000001, INT32_MAX - 1, INT32_MAX};

engine::KeyValue valueFor(const StoredKey& key, Bytes& in) {
    const uint8_t how = in.byte();
    switch (how % 8) {
    case 0: return in.integer(); // any number, whatever the key's type
    case 1: return std::string("x") + in.text();
    case 2: return (in.byte() & 1) != 0;
    case 3: {
        float f;
        const int32_t bits = in.integer();
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    default: // the key's own type, at an edge or from the input
        if (std::holds_alternative<bool>(key.sample)) return (how & 8) != 0;
        if (std::holds_alternative<std::string>(key.sample)) return in.text();
        return EDGES[in.byte() % EDGES.size()];
    }
}

void play(engine::HeadlessPlatform& platform, uint8_t route) {
    switch (route % 3) {
    case 0: { // the whole game from the title, as far as the frames go
        gravok::app::WholeGameOptions run;
        run.maxFrames = FRAMES;
        std::FILE* sink = std::fopen("/dev/null", "w");
        gravok::app::WholeGameRun(platform, run, sink).run();
        std::fclose(sink);
        break;
    }
    case 1: // the menu, every tab in turn
        for (int frame = 0; frame < FRAMES; ++frame) {
            if (frame % 90 == 60)
                if (MainMenu* menu = MainMenu::s_ptrMainMenu)
                    menu->openTab(static_cast<MainMenu::Tab>((frame / 90 + route / 3) % 6));
            platform.stepFrame(1.f / 60.f);
        }
        break;
    default:
        for (int frame = 0; frame < FRAMES; ++frame) platform.stepFrame(1.f / 60.f);
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::vector<StoredKey> keys = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        return discoverKeys();
    }();
    Bytes in(data, size);
    const uint8_t route = in.byte();
    engine::KeyValueEntries entries;
    while (!in.empty()) {
        const StoredKey& key = keys[(in.byte() | in.byte() << 8) % keys.size()];
        entries[key.name] = valueFor(key, in);
    }
    fs::create_directories(scratch());
    {
        std::FILE* file = std::fopen((scratch() / engine::KeyValueStore::FILE_NAME).c_str(), "wb");
        const std::vector<uint8_t> bytes = engine::KeyValueFile::encode(entries);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    if (route % 3 == 1)
        Hooks::setFirstScene([] { return MainMenu::createScene(); });
    else if (route % 3 == 2)
        Hooks::setFirstScene([revive = (route & 0x80) != 0] { return QuickBattle::createScene(0.8f, revive); });
    withGame(scratch(), [route](engine::HeadlessPlatform& platform) { play(platform, route); });
    Hooks::setFirstScene({});
    fs::remove_all(scratch());
    return 0;
}
