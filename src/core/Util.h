// Util: the game's shared static helpers: randomness, text, sounds, frame animations, ticks and analytics
// events.
#pragma once

#include <array>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

namespace engine {
class Action;
class Button;
} // namespace engine

class Util {
public:
    enum SetOrReset : int { SET = 0, RESET = 1 };

    // Limited sound effects started since the battle's one-second timer last set it to 0.
    static int s_nSoundPlayingCount;
    static constexpr int MAX_LIMITED_SOUNDS_PER_SECOND = 3;

    // Uniform integer in [low, high], from the engine's random source.
    static int random(int low, int high);

    template <class T> static std::string TtoS(T value) {
        std::ostringstream out;
        out << value;
        return out.str();
    }

    // Replaces every occurrence of `from` in place; text that a replacement inserts is not
    // searched again, so replacing "a" by "aa" terminates.
    static void StringReplace(std::string& text, const std::string& from, const std::string& to);
    // Appends the pieces of `text` between separators to `out` (not cleared). Empty pieces
    // between two separators and before a leading one are kept; a trailing separator adds none.
    static void SeperateString(const std::string& text, char separator, std::vector<std::string>& out);

    // Starts a sound effect and returns its id, or -1 when nothing started: sound switched off,
    // or a limited effect beyond the third in one second of battle. Outside a battle, and for
    // unlimited effects, the limiter is not consulted.
    static int playSound(const char* file, bool limited, bool loop = false);
    static void loadSound(const std::vector<const char*>& files);
    static void unLoadSound(const std::vector<const char*>& files);

    // The frames prefix + "1.png" .. prefix + frameCount ".png" from the sprite-frame cache,
    // missing ones skipped, `delay` seconds each, once or forever. Not yet run on a node.
    static engine::Action* CreateAnimationAction(int frameCount, const std::string& prefix, float delay,
                                                 bool repeatForever);

    // Milliseconds of the engine's monotonic clock, wrapping at 2^32. Only differences are
    // meaningful, and unsigned subtraction keeps them right across the wrap.
    static uint32_t getTickCount();

    // Forces (SET) or removes (RESET) the pressed look of a layout button.
    static void setPressButtonRender(engine::Button* button, SetOrReset mode);

    // --- text helpers for data read from files ---
    // The integer at the start of `text` as the C library reads it (leading blanks, a sign,
    // digits up to the first non-digit; no digits give 0), held at the int limits instead of
    // overflowing.
    static int leadingInteger(const std::string& text);
    // A localised text used as a format for one number: the first %d / %i / %u (with flags and
    // width, which are ignored) becomes the decimal value and "%%" becomes "%". No printf ever
    // sees the text, so a translation with a stray conversion cannot read memory it should not.
    static std::string formatNumber(const std::string& format, int value);

    // --- analytics events (each one event through JniUtil::flurryLogEvent) ---
    // The equipped skills, one entry per skill group, per slot the skill's name or "" for an
    // empty slot. A group with all three slots empty sends nothing.
    using SkillGroupNames = std::vector<std::array<std::string, 3>>;
    static void logEquippedSkill(const SkillGroupNames& groups);
    // weaponType is the kind of the current gun (0 hand gun, 1 shot gun, 2 rocket launcher),
    // numberInKind 1 to 10.
    static void logEquippedWeapon(int weaponType, int numberInKind);
    // The same for the profile's hero and its current gun; nothing without either.
    static void logEquippedWeapon();
    static void logHpMpRecover(bool hp);
    // Sent for stages 1 to 20 and every multiple of 10. The caller passes the stage it played:
    // by the time the result panel reports, the profile has already advanced to the next one.
    static void logWinStage(int wonStage);
    static void logJewelInlay(int type, int grade);
    static void logJewelBuy(int index);
    static void logLoginAward(int day);
    static void logThrowGrenade();
    static void rate();

    // The limiter count back to its start value (GameStatics).
    static void resetStatics();
};
