// KeyListener: the hardware keys the game reacts to (the back key), attached to a node or global.
#pragma once

#include <functional>

#include "engine/event/EventListener.h"

namespace engine {

// Back and Menu are the phone's keys; the rest are the desktop keyboard's keys the game plays with.
enum class KeyCode { Back, Menu, Left, Right, Up, Down, W, A, S, D, Space, J, K, G, Num1, Num2, Num3 };
// How many there are (keep it after the last one): a recorded key beyond it is not ours.
constexpr int KEY_CODE_COUNT = static_cast<int>(KeyCode::Num3) + 1;

// Every enabled key listener gets the key, front to back, unless one that swallows keys stops it.
class KeyListener : public EventListener {
public:
    static KeyListener* create();
    bool init() { return true; }
    KeyListener() : EventListener(Kind::Key) {}

    std::function<void(KeyCode)> onKeyDown;
    std::function<void(KeyCode)> onKeyUp;

    void setSwallowKeys(bool swallow) { m_swallow = swallow; }
    bool isSwallowKeys() const { return m_swallow; }

private:
    bool m_swallow = false;
};

} // namespace engine
