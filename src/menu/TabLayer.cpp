/*
 * Loads a tab's root widget from a layout file, looks up widgets in it, and fits texts, colours
 * and the menu's shared drag panel around it. The root is held in m_ptrRoot, so a load has to
 * succeed before lookups or panel fitting do anything. Panel work goes through the current
 * MainMenu and quietly does nothing while there is no menu or panel. Two records keep repeated
 * fitting from building on earlier results: the remembered file places of nodes and the caller's
 * FittedText.
 */
#include "menu/TabLayer.h"

#include "core/Util.h"
#include "engine/base/Log.h"
#include "engine/node/Label.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "menu/MainMenu.h"

#include <algorithm>
#include <cmath>

namespace {
// The tabs beside the preview panel: the panel ends this far left of it, and a tab view
// narrower than NARROW_VIEW shows the tab's root at NARROW_SCALE.
constexpr float PREVIEW_GAP = 124.f;
constexpr float TAB_VIEW_MARGIN = 130.f;
// Compared after TAB_VIEW_MARGIN is taken off: a view 750 wide leaves 620 and counts as narrow,
// while 760 leaves exactly 630 and does not.
constexpr float NARROW_VIEW = 630.f;
constexpr float NARROW_SCALE = 0.9f;
constexpr float NARROW_ROOT_Y = 15.f;
} // namespace

// Numbers outside 1 to 10 come back as plain digits, so 0 gives "0" and 11 gives "11".
std::string TabLayer::roman(int number) {
    static const char* const NUMERALS[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    if (number >= 1 && number <= 10) return NUMERALS[number - 1];
    return std::to_string(number);
}

engine::Color3B TabLayer::levelColor(int level) {
    if (level <= 3) return GREEN;
    if (level <= 6) return ACCENT;
    if (level <= 9) return MAGENTA;
    return ORANGE;
}

// True when the pressed picture is still showing although the button no longer counts as pressed.
bool TabLayer::isPressLatched(engine::Button* button) {
    if (!button) return false;
    engine::Node* pressed = button->getPressedImage();
    return pressed && pressed->isVisible() && !button->isPressed();
}

void TabLayer::playSound(const char* file) { Util::playSound(file, false); }

void TabLayer::fitNameLabel(engine::Widget* label, float maxWidth) {
    if (!label || !label->getParent()) return;
    // With a width of 150, a base scale of 0.8 and a limit of 100, the scaled width is 120, so
    // scaleX becomes 0.8 * 100 / 120, about 0.67. The base comes from scaleY, which is never
    // changed here, so repeated calls don't shrink the label further.
    auto fit = [maxWidth](engine::Node* node, float baseScale) {
        const float width = node->getContentSize().width * baseScale;
        node->setScaleX(width > maxWidth && width > 0.f ? baseScale * maxWidth / width : baseScale);
    };
    // The layout's scale is the label's own; only its width gives way.
    fit(label, label->getScaleY());
    if (engine::Node* plain = label->getParent()->getChildByName(label->getName() + "_plain"))
        fit(plain, plain->getScaleY());
}

void TabLayer::setShownAndTouchable(engine::Widget* widget, bool on) {
    if (!widget) return;
    widget->setVisible(on);
    widget->setTouchEnabled(on);
}

void TabLayer::setTextInArea(engine::Text* text, const std::string& value, FittedText& fit) {
    if (!text) return;
    // A font size other than the one last applied means it was set elsewhere, so it becomes the
    // new base. Otherwise each text starts again from the base, and a short one regains the size a
    // long one lost.
    if (fit.base <= 0.f || text->getFontSize() != fit.applied) fit.base = text->getFontSize();
    const engine::Size area = text->getTextAreaSize();
    float size = fit.base;
    // A label as wide as the area but free in height is as tall as the wrapped lines.
    while (area.width > 0.f && area.height > 0.f && size > MIN_FITTED_FONT) {
        engine::Label* probe = engine::Label::create(value, text->getFontName(), size, {area.width, 0.f});
        if (!probe || probe->getContentSize().height <= area.height) break;
        size -= 1.f;
    }
    text->setFontSize(size);
    text->setText(value);
    fit.applied = text->getFontSize();
}

bool TabLayer::loadRoot(const char* file, engine::Node* widgetLayer) {
    engine::Widget* root = loadTabRoot(file, widgetLayer, "menu tab");
    if (!root) return false;
    // The member must take its reference before the release below, or the root could be destroyed
    // in between.
    m_ptrRoot = root;
    root->release(); // loadTabRoot's reference; the tab's own is m_ptrRoot
    return true;
}

void TabLayer::detachRoot() {
    if (m_ptrRoot && m_ptrRoot->getParent()) m_ptrRoot->removeFromParentAndCleanup(false);
}

// A missing widget is logged and gives null, so callers must check; without a root the result is
// null with no warning.
engine::Widget* TabLayer::find(const std::string& name) const {
    engine::Widget* found = m_ptrRoot ? engine::findWidget(m_ptrRoot.get(), name) : nullptr;
    if (!found && m_ptrRoot) engine::logWarning("menu tab " + m_ptrRoot->getName() + ": no widget " + name);
    return found;
}

engine::Widget* TabLayer::menuWidget(const std::string& name) {
    MainMenu* m = menu();
    return m ? m->widget(name) : nullptr;
}

MainMenu* TabLayer::menu() { return MainMenu::s_ptrMainMenu; }

engine::Vec2 TabLayer::worldAnchor(const engine::Node* node) {
    return node ? node->convertToWorldSpace(node->getAnchorPointInPoints()) : engine::Vec2{};
}

// Converts into the parent's space because setPosition works there; a node without a parent takes
// the world point unchanged.
void TabLayer::placeAtWorld(engine::Node* node, const engine::Vec2& world) {
    if (!node) return;
    engine::Node* parent = node->getParent();
    node->setPosition(parent ? parent->convertToNodeSpace(world) : world);
}

void TabLayer::fitPanelBesidePreview() {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    if (!panel || !m_ptrRoot) return;
    engine::Widget* preview = m->getPreviewPanel();
    const float width = preview ? preview->getPositionX() - PREVIEW_GAP : m->getDefaultPanelSize().width;
    const float height = m->getDefaultPanelSize().height;
    panel->setDirection(engine::ScrollPanel::Direction::Horizontal);
    panel->setSize({width, height});
    // Undoes the narrow scale and position of an earlier call, which would otherwise remain after
    // the view has widened.
    fromFilePlaces({m_ptrRoot.get()});
    engine::Size inner = m_ptrRoot->getContentSize();
    engine::Widget* view = m->widget("View_Tab");
    if (view && view->getContentSize().width - TAB_VIEW_MARGIN < NARROW_VIEW) {
        m_ptrRoot->setScale(NARROW_SCALE);
        m_ptrRoot->setPosition(0.f, NARROW_ROOT_Y);
        // The content size ignores the node's scale, so the scroll width is reduced by hand: 1000
        // becomes 900.
        inner.width *= NARROW_SCALE;
    }
    panel->setInnerContainerSize(inner);
    panel->setSize({width, height});
}

void TabLayer::fromFilePlaces(std::initializer_list<engine::Node*> nodes) {
    for (engine::Node* node : nodes) {
        if (!node) continue;
        auto known = std::find_if(m_filePlaces.begin(), m_filePlaces.end(), [node](const FilePlace& p) { return p.node == node; });
        // The first call for a node only records its present place; later calls restore it. That
        // first call must therefore come before anything moves, resizes or scales the node.
        if (known == m_filePlaces.end()) {
            m_filePlaces.push_back({node, node->getPosition(), node->getContentSize(), node->getScaleX(), node->getScaleY()});
            continue;
        }
        node->setPosition(known->position);
        node->setContentSize(known->size);
        node->setScaleX(known->scaleX);
        node->setScaleY(known->scaleY);
    }
}

engine::Vec2 TabLayer::positionInPanel(const engine::Node* node) {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    if (!node || !panel || !node->getParent()) return node ? node->getPosition() : engine::Vec2{};
    // A position is relative to the parent, so it goes through the parent's space to world and
    // then into the scrolled container's. Without a panel or parent the node's own position is
    // returned unconverted.
    const engine::Vec2 world = node->getParent()->convertToWorldSpace(node->getPosition());
    return panel->getInnerContainer()->convertToNodeSpace(world);
}

void TabLayer::scrollPanelTo(int scroll) {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    if (!panel) return;
    panel->setScrollOffset({0.f, 0.f});
    // Content moves left as the panel scrolls right, hence the minus sign: 200 gives an x offset
    // of -200. A negative argument leaves the panel at its start.
    if (scroll >= 0) panel->setScrollOffset({-static_cast<float>(scroll), 0.f});
}
