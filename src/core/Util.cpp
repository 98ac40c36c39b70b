/*
 * Static helpers for the rest of the game, grouped as text handling, sound effects, frame
 * animations, a millisecond tick and analytics events. They work without an object and keep one
 * piece of state between calls, the count of limited sounds, which playSound raises and
 * resetStatics clears. The other work is passed on to the engine's singletons, the current Player
 * and JniUtil, so these must be ready before a helper that uses them is called. The log functions
 * turn game values into text and differ in the event name and in which values they let through.
 */
#include "core/Util.h"

#include "battle/Hero.h"
#include "catalogue/Weapon.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "engine/action/RepeatForever.h"
#include "engine/animation/Animate.h"
#include "engine/animation/Animation.h"
#include "engine/app/Engine.h"
#include "engine/audio/Audio.h"
#include "engine/backend/Clock.h"
#include "engine/backend/RandomSource.h"
#include "engine/base/Log.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/ui/Button.h"

#include <climits>
#include <cmath>
#include <cstring>

static const GameStatics::Registration s_statics("Util", &Util::resetStatics);

int Util::s_nSoundPlayingCount = 0;

int Util::random(int low, int high) {
    return engine::Engine::get().random().uniformInt(low, high);
}

// ---- Text ------------------------------------------------------------------------------------

void Util::StringReplace(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return; // an empty pattern matches everywhere and would never advance
    size_t position = 0;
    while ((position = text.find(from, position)) != std::string::npos) {
        text.replace(position, from.size(), to);
        position += to.size();
    }
}

void Util::SeperateString(const std::string& text, char separator, std::vector<std::string>& out) {
    size_t start = 0;
    // With "a,,b" and a comma, start takes the values 0, 2 and 3 and the pieces are "a", "" and
    // "b". For "a," the second start equals the size, so the loop ends before an empty last piece
    // could be added.
    while (start < text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

int Util::leadingInteger(const std::string& text) {
    size_t i = 0;
    // strchr also finds the terminating zero of its own list, so a zero byte inside the text would
    // count as a blank without the extra test.
    while (i < text.size() && std::strchr(" \t\n\v\f\r", text[i]) && text[i] != '\0')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // One more than INT_MAX is let through because "-2147483648" needs it. Past that the
        // result is held at a limit anyway, so further digits cannot matter, and stopping here
        // keeps value under 22 billion, far from overflowing a long long.
        if (value > static_cast<long long>(INT_MAX) + 1) break;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string Util::formatNumber(const std::string& format, int value) {
    std::string out;
    out.reserve(format.size() + 12);
    bool substituted = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // j looks ahead while i stays on the percent sign. If no usable conversion follows, only
        // the sign is written below and the loop then copies the remaining characters as plain
        // text. With the value 7, "%05d of %d" becomes "7 of %d": the first conversion is replaced
        // and the second is kept.
        size_t j = i + 1;
        while (j < format.size() && std::strchr("-+ #0", format[j]) && format[j] != '\0')
            ++j;
        while (j < format.size() && format[j] >= '0' && format[j] <= '9')
            ++j;
        if (!substituted && j < format.size() && std::strchr("diu", format[j]) && format[j] != '\0') {
            out += std::to_string(value);
            substituted = true;
            // i now stands on the conversion letter, and the loop's own increment steps past it.
            i = j;
            continue;
        }
        out += '%'; // anything else is shown as written
    }
    return out;
}

// ---- Sound -----------------------------------------------------------------------------------

int Util::playSound(const char* file, bool limited, bool loop) {
    if (!file || !Player::getInstance()->SoundEffect()) return -1;
    if (limited && Hooks::isBattleUp()) {
        if (s_nSoundPlayingCount >= MAX_LIMITED_SOUNDS_PER_SECOND) return -1;
        // The count goes up before the effect is started, so a limited sound that fails to start
        // still uses one of the places.
        ++s_nSoundPlayingCount;
    }
    const unsigned id = engine::Audio::getInstance().playEffect(file, loop);
    // The engine's unsigned id has to fit an int. Both 0 and ids above INT_MAX become -1, so
    // callers can tell a started sound by a positive value.
    return id == 0 || id > static_cast<unsigned>(INT_MAX) ? -1 : static_cast<int>(id);
}

void Util::loadSound(const std::vector<const char*>& files) {
    auto& audio = engine::Audio::getInstance();
    for (const char* file : files)
        if (file) audio.preloadEffect(file);
}

void Util::unLoadSound(const std::vector<const char*>& files) {
    auto& audio = engine::Audio::getInstance();
    for (const char* file : files)
        if (file) audio.unloadEffect(file);
}

// ---- Animation, time, buttons ----------------------------------------------------------------

engine::Action* Util::CreateAnimationAction(int frameCount, const std::string& prefix, float delay,
                                            bool repeatForever) {
    // Frame numbers begin at 1, and a gap shortens the animation: 8 names with one missing and a
    // delay of 0.1 give 7 frames lasting 0.7 seconds.
    auto& frames = engine::SpriteFrameCache::getInstance();
    std::vector<engine::SpriteFrame*> found;
    for (int i = 1; i <= frameCount; ++i)
        if (engine::SpriteFrame* frame = frames.getSpriteFrameByName(prefix + std::to_string(i) + ".png"))
            found.push_back(frame);
    engine::Animate* animate =
        engine::Animate::create(engine::Animation::createWithSpriteFrames(found, delay));
    if (!repeatForever) return animate;
    return engine::RepeatForever::create(animate);
}

uint32_t Util::getTickCount() {
    constexpr double WRAP = 4294967296.0;
    // Nearest millisecond: clock readings like 1.62 s are not exact in binary, and flooring
    // them would make equal intervals differ by one.
    double milliseconds = std::fmod(std::round(engine::Engine::get().clock().now() * 1000.0), WRAP);
    // The negated comparison also catches NaN, which fails every ordering test. fmod keeps the
    // sign of its input, so a negative remainder is moved up by one full range: -1 becomes
    // 4294967295.
    if (!(milliseconds >= 0.0)) milliseconds = std::isnan(milliseconds) ? 0.0 : milliseconds + WRAP;
    return static_cast<uint32_t>(milliseconds);
}

void Util::setPressButtonRender(engine::Button* button, SetOrReset mode) {
    if (!button) return;
    if (mode == SET)
        button->showPressedLook(true);
    else if (mode == RESET)
        button->showPressedLook(false);
}

// ---- Analytics -------------------------------------------------------------------------------

void Util::logEquippedSkill(const SkillGroupNames& groups) {
    for (const auto& group : groups) {
        bool anyEquipped = false;
        std::string value;
        // A plus sign follows each slot, the last one included, so "A", "" and "C" give
        // "A+None+C+".
        for (const std::string& name : group) {
            anyEquipped = anyEquipped || !name.empty();
            value += (name.empty() ? std::string("None") : name) + "+";
        }
        if (anyEquipped) JniUtil::flurryLogEvent("Group-Skills", "123", value);
    }
}

void Util::logEquippedWeapon(int weaponType, int numberInKind) {
    static constexpr const char* KIND_NAMES[] = {"HandGun", "ShotGun", "RocketLauncher"};
    // The range is tested before the table is read, so an unknown type cannot index past its three
    // names; the event is sent either way.
    const char* key = weaponType >= 0 && weaponType < 3 ? KIND_NAMES[weaponType] : "";
    JniUtil::flurryLogEvent("Weapon", key, TtoS(numberInKind));
}

void Util::logEquippedWeapon() {
    const Hero* hero = Player::getInstance()->m_ptrHero;
    if (!hero || !hero->m_ptrWeapon) return;
    logEquippedWeapon(hero->m_ptrWeapon->getWeaponType(), hero->m_ptrWeapon->getIndex());
}

void Util::logHpMpRecover(bool hp) {
    JniUtil::flurryLogEvent(hp ? "HP-Recover" : "MP-Recover", "Stage", TtoS(Player::getInstance()->Stage()));
}

void Util::logWinStage(int wonStage) {
    // Stage 25 sends nothing, while 17 and 30 do. The test for more than 0 is needed because 0 %
    // 10 is also 0.
    if ((wonStage >= 1 && wonStage <= 20) || (wonStage > 0 && wonStage % 10 == 0))
        JniUtil::flurryLogEvent("WinStage", "Win", TtoS(wonStage));
}

void Util::logJewelInlay(int type, int grade) {
    // Type and grade are packed into one number: type 2 with grade 3 gives 13. Different pairs
    // stay distinct as long as the grades lie within five consecutive values.
    JniUtil::flurryLogEvent("JewelInlay", "Jewel", TtoS(type * 5 + grade));
}

void Util::logJewelBuy(int index) {
    JniUtil::flurryLogEvent("JewelBuy", "Jewel", TtoS(index));
}

void Util::logLoginAward(int day) {
    JniUtil::flurryLogEvent("LoginAward", "Jewel", TtoS(day));
}

void Util::logThrowGrenade() {
    JniUtil::flurryLogEvent("ThrowGrenade", "Stage", TtoS(Player::getInstance()->Stage()));
}

void Util::rate() {
    JniUtil::rate();
}

void Util::resetStatics() {
    s_nSoundPlayingCount = 0;
}
