// TabLayer: what the hero, gun, skill and jewel tabs share: their layout root, widget lookups and the menu's panel.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Vec2.h"
#include "engine/node/Node.h"
#include "engine/ui/Widget.h"
#include "menu/MenuTab.h"

class MainMenu;

namespace engine {
class Button;
class Text;
} // namespace engine

// A tab is a plain node the menu keeps as its child; what the player sees is the root widget of
// the tab's layout, which the menu moves into its scrolling panel while the tab is current.
class TabLayer : public engine::Node, public MenuTab {
public:
    static constexpr engine::Color3B ACCENT{12, 198, 237};
    static constexpr engine::Color3B GREEN{0, 255, 0};
    static constexpr engine::Color3B YELLOW{255, 255, 0};
    static constexpr engine::Color3B ORANGE{255, 127, 0};
    static constexpr engine::Color3B MAGENTA{255, 0, 255};
    static constexpr engine::Color3B RED{255, 0, 0};
    static constexpr engine::Color3B WHITE{255, 255, 255};
    // Tints of pictures: dimmed (not owned or not learned), dark (locked).
    static constexpr engine::Color3B DIMMED{128, 128, 128};
    static constexpr engine::Color3B DARK{64, 64, 64};

    static constexpr const char* SOUND_SELECTED = "Audio/ui/selected.ogg";
    static constexpr const char* SOUND_DISABLED = "Audio/ui/disabled.ogg";
    static constexpr const char* SOUND_UPGRADE = "Audio/ui/upgrade.ogg";
    static constexpr const char* SOUND_BUTTON = "Audio/ui/button.ogg";
    static constexpr const char* SOUND_SKILL_SELECTED = "Audio/ui/skill_selected.ogg";

    engine::Widget* getTabRoot() override { return m_ptrRoot.get(); }

    // "I" .. "X" for 1 .. 10; other numbers in digits.
    static std::string roman(int number);
    // The colour of a name by its level: 1-3 green, 4-6 the accent, 7-9 magenta, 10 orange.
    static engine::Color3B levelColor(int level);
    // True while the button shows its pressed picture without being held (the selected item).
    static bool isPressLatched(engine::Button* button);
    static void playSound(const char* file);
    // A name label (and the plain label the menu lays beside it for Chinese) squeezed sideways
    // when its text would run wider than `maxWidth` in its parent.
    static void fitNameLabel(engine::Widget* label, float maxWidth);
    static void setShownAndTouchable(engine::Widget* widget, bool on);

    // A wrapped text whose lines would run past the bottom of its text area (a long English
    // description) is drawn a point smaller at a time, down to MIN_FITTED_FONT, until they fit.
    // `base` is the size the text has when nothing needs shrinking; a size set on the label by
    // anyone else (the menu's English font) becomes the new base.
    struct FittedText {
        float base = 0.f;
        float applied = 0.f;
    };
    static constexpr float MIN_FITTED_FONT = 10.f;
    static void setTextInArea(engine::Text* text, const std::string& value, FittedText& fit);

protected:
    // Loads the layout, keeps its root and hangs it on `widgetLayer` while the tab binds it.
    // False (one log line) when the layout cannot be read: the tab then shows nothing.
    bool loadRoot(const char* file, engine::Node* widgetLayer);
    // Takes the root off the widget layer again (the menu shows it in its panel).
    void detachRoot();

    // The widget of that name in the tab's layout; a missing one is logged once per name.
    engine::Widget* find(const std::string& name) const;
    template <class T>
    T* bind(const std::string& name) const {
        return dynamic_cast<T*>(find(name));
    }
    // A widget of the menu's own layout (the preview panel's labels, the tags).
    static engine::Widget* menuWidget(const std::string& name);
    static MainMenu* menu();

    // Moves `node` so that it stands at `world` (the menu's grid backdrop under a tab's picture).
    static void placeAtWorld(engine::Node* node, const engine::Vec2& world);
    static engine::Vec2 worldAnchor(const engine::Node* node);

    // The gun and skill tabs leave the right of the tab view to the preview panel: the menu's
    // panel stops 124 short of it and scrolls sideways over the tab's root; a narrow view shows
    // the root at 0.9.
    void fitPanelBesidePreview();

    // What a tab moves or resizes for the panel's width, as its layout file places it: a tab laid
    // out again (the screen turned) starts from these rather than from its last layout. The first
    // call records, every later one puts them back.
    void fromFilePlaces(std::initializer_list<engine::Node*> nodes);
    // Scrolls the menu's panel so that `scroll` units of the content are left of its edge
    // (from the start when negative).
    static void scrollPanelTo(int scroll);
    // The position of a widget of the tab in the panel's content, where scrolling counts.
    static engine::Vec2 positionInPanel(const engine::Node* node);

    engine::RefPtr<engine::Widget> m_ptrRoot;

private:
    struct FilePlace {
        engine::Node* node;
        engine::Vec2 position;
        engine::Size size;
        float scaleX, scaleY;
    };
    std::vector<FilePlace> m_filePlaces;
};
