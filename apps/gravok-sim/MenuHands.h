// MenuHands: a player's hands on the main menu: one wish at a time, done with taps and drags on the menu's own widgets.
#pragma once

#include "CampaignPolicy.h"

#include "engine/math/Vec2.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Widget;
}

namespace gravok::app {
class WholeGameRun;
}

namespace gravok::sim {

// Nothing is bought or equipped by calling the game: the hands open the tab, find the item's
// widget by the name the layout gives it, drag the menu's panel when the item lies outside it,
// select the item and press the menu's own buy, upgrade or equip button, a moment apart as a
// person does; then they look whether it happened. A purchase the profile cannot pay makes the
// menu open the shop and ask the store for a pack (the store's answer decides); once the pack is
// paid, the hands press buy again.
class MenuHands {
public:
    enum class State { Idle, Busy, Done, Failed };

    // Frames between two taps (a person's look at the screen), and the most a wish may take.
    static constexpr int THINK_FRAMES = 15;
    static constexpr int PATIENCE_FRAMES = 60 * 20;

    void start(const Wish& wish);
    // One frame of the hands; Done or Failed once, then Idle until the next start.
    State frame(app::WholeGameRun& run);
    const Wish& wish() const { return m_wish; }
    // A pack the menu asked the store for while this wish was being done.
    bool askedForPack() const { return m_askedForPack; }
    const std::string& failure() const { return m_failure; }

private:
    struct Step {
        std::string widget;             // its name in the running scene
        std::function<bool()> needed;   // false: skipped (the tab is already open, ...)
        std::function<bool()> ready;    // the tap waits for it (a caption shown, ...)
    };
    void plan();
    bool achieved() const;
    // True while a drag is under way or the panel still glides; starts one when `widget` lies
    // outside the panel it scrolls in.
    bool bringIntoView(app::WholeGameRun& run, engine::Widget* widget);
    State finish(State state, const std::string& failure = {});

    Wish m_wish;
    State m_state = State::Idle;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_frames = 0;         // since the wish started
    int m_sinceTap = THINK_FRAMES;
    int m_afterLastTap = -1;  // frames since the last step's tap, -1 before it
    int m_drags = 0;
    int m_retries = 0;        // the steps played again after a pack came
    bool m_askedForPack = false;
    int m_coinsAtTap = 0, m_crystalsAtTap = 0;
    int m_crystalsAtStart = 0;
    int m_levelBefore = 0;    // a level's purchase is seen when the level rises past it
    std::string m_failure;

    // The finger of a drag: where it went down, where it goes, the frame of the drag it is at.
    bool m_dragging = false;
    engine::Vec2 m_dragFrom, m_dragTo;
    int m_dragFrame = 0;
};

} // namespace gravok::sim
