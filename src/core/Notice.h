// Notice: a dialog over the running screen that tells the player something went wrong and what they can do.
#pragma once

#include "engine/node/Layer.h"

#include <functional>
#include <string>
#include <vector>

namespace engine {
class ColorLayer;
class Node;
class Text;
} // namespace engine

// A veil over the whole visible area that takes every touch, a panel in its middle with a title,
// a text and one or two buttons. It appears with the dialogs' pop-in and goes when a button's
// action has run. The texts are the caller's (already localised); the pictures are the title's
// sheet ("notice_*.png", Cover/Cover0.plist), which the title loads for every screen.
class Notice : public engine::Layer {
public:
    enum class Kind {
        ProfileUnreadable, // the stored progress cannot be read: retry, or play without saving
        DamagedFiles,      // a screen's files are damaged: it cannot be shown
    };
    struct Choice {
        std::string label;
        // Runs on release; returns whether the notice goes (false: it stays, e.g. a retry that failed).
        std::function<bool()> action;
        bool primary = true; // the bright button; the other is plain
    };

    static constexpr int Z_ORDER = 99999;
    static constexpr float PANEL_WIDTH = 660.f;
    static constexpr float PANEL_HEIGHT = 360.f;
    static constexpr const char* PANEL_FRAME = "notice_panel.png";
    static constexpr const char* BUTTON_FRAME = "notice_button.png";
    static constexpr const char* BUTTON_PRESSED_FRAME = "notice_button-1.png";
    static constexpr const char* PLAIN_BUTTON_FRAME = "notice_plain.png";
    static constexpr const char* PLAIN_BUTTON_PRESSED_FRAME = "notice_plain-1.png";

    // Shows a notice on `host` (the screen's layer) at Z_ORDER; null when it could not be made.
    static Notice* show(engine::Node* host, Kind kind, const std::string& title, const std::string& text,
                        std::vector<Choice> choices);
    // The notice on screen, or null.
    static Notice* current() { return s_ptrCurrent; }

    // A screen that could not be shown leaves its notice for the screen the game goes back to,
    // which shows it when it enters (takePending).
    static void setPendingDamage(const std::string& file);
    static bool hasPendingDamage();
    // Shows the pending notice of damaged files on `host`, if any; true when it did.
    static bool showPending(engine::Node* host);

    Kind kind() const { return m_eKind; }
    const std::string& title() const { return m_title; }
    const std::string& text() const { return m_text; }
    void setText(const std::string& text);
    // Presses the button of choice `index` as a release would (the headless whole game and the tests).
    void choose(size_t index);
    size_t choiceCount() const { return m_choices.size(); }
    const std::string& choiceLabel(size_t index) const { return m_choices[index].label; }

    static void resetStatics();
    ~Notice() override;

protected:
    template <class T, class... Args>
    friend T* engine::createAutoreleased(Args&&... args);
    Notice() = default;

private:
    bool build(Kind kind, const std::string& title, const std::string& text, std::vector<Choice> choices);
    static std::string font();

    static Notice* s_ptrCurrent;
    Kind m_eKind = Kind::DamagedFiles;
    std::string m_title;
    std::string m_text;
    std::vector<Choice> m_choices;
    // The veil over the whole screen and the panel in its middle, again when the screen turns.
    void layoutScreen();
    engine::ColorLayer* m_ptrVeil = nullptr;
    engine::Node* m_ptrPanel = nullptr;
    engine::Text* m_ptrText = nullptr;
    bool m_bChosen = false;
};
