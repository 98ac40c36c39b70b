// GameStatics: the registry of every game class's process-wide state, so that all of it can be reset at once.
#pragma once

#include <string>
#include <vector>

// The game keeps a good deal in class statics (the profile singleton, the menu's purchase flags,
// the battle's singleton pointers, queued host results, the sound limiter). A class whose statics
// a battle, a menu or the host can change registers one reset for them here, either at file scope
//     static const GameStatics::Registration s_registration("Player", &Player::resetStatics);
// or on first use with GameStatics::add. resetAll() then puts every one of them back to its
// start value: the test harness calls it between tests, and a reset must therefore be callable
// at any time, more than once, in any order relative to the others, with or without an engine.
//
// Main thread only. Registering the same owner again (with the same or another function) keeps
// the first registration, so a registration from a function that runs often costs a lookup.
class GameStatics {
public:
    using Reset = void (*)();

    // Registers `reset` under `owner` (a class name, a string literal). Returns true when the
    // owner was new.
    static bool add(const char* owner, Reset reset);
    // Calls every registered reset, in order of registration.
    static void resetAll();
    // The owners registered so far, in order of registration.
    static std::vector<std::string> owners();
    static bool has(const char* owner);

    // A file-scope registration: `static const GameStatics::Registration r("Owner", &Owner::reset);`
    struct Registration {
        Registration(const char* owner, Reset reset) { GameStatics::add(owner, reset); }
    };
};
