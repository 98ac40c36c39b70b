/*
 * Finds layout faults on a running screen by geometry alone and returns each as a sentence; an
 * empty list means none were found. A depth-first walk over the scene turns visible nodes into
 * elements with a world rectangle, the part left by clipping panels and a draw order. The check
 * then drops what a modal layer or a later picture hides, and compares the rest with the screen,
 * with their pictures and with each other. The walk has to finish first, because a layer or
 * picture met late can hide elements met early.
 */
#include "tests/scenario/LayoutCheck.h"

#include "battle/SneakyJoystickSkinnedBase.h"
#include "battle/TouchableSprite.h"
#include "engine/backend/FontRasterizer.h"
#include "engine/node/BitmapLabel.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/Label.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextBMFont.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cxxabi.h>
#include <memory>
#include <typeinfo>

namespace gravok::test {
namespace {

// Rounding of positions and of text sizes: a unit either way is no fault a player sees.
constexpr float SLACK = 1.5f;
// An overlap smaller than this on either axis is two edges touching.
constexpr float TOUCHING = 3.f;
// A translucent layer over at least this share of the screen takes its touches (grey layer, veil).
constexpr float MODAL_SHARE = 0.9f;

// One node can yield several of these: a button with a caption gives a Control, a Text for its
// title and a Picture. A higher order is drawn later, so on top. The node pointer is not owned, so
// the scene must outlive the elements.
struct Element {
    enum Kind { Control, Text, Modal, Picture };
    Kind kind = Control;
    const engine::Node* node = nullptr;
    std::string name;
    engine::Rect rect;   // the world rectangle
    engine::Rect shown;  // what the clipping panels above it leave of it
    uint32_t order = 0;
    // A text drawn on a picture: that picture's rectangle and name.
    bool onPicture = false;
    engine::Rect picture;
    std::string pictureName;
    // A wrapping text: the height its whole text needs in its box.
    float neededHeight = 0.f;
    // A round battle button: it takes the circle inside its picture.
    bool round = false;
    // Part of an overlay over the whole screen.
    bool overlay = false;
};

// Returns an empty string both for a blank text and for a node that is no text; isText tells them
// apart. The two functions list the same classes and must be extended together, or a new text
// class would be recognised without its words, or not at all.
std::string textOf(const engine::Node* node) {
    if (auto* t = dynamic_cast<const engine::Text*>(node)) return t->getText();
    if (auto* t = dynamic_cast<const engine::TextAtlas*>(node)) return t->getStringValue();
    if (auto* t = dynamic_cast<const engine::TextBMFont*>(node)) return t->getText();
    if (auto* t = dynamic_cast<const engine::Label*>(node)) return t->getString();
    if (auto* t = dynamic_cast<const engine::DigitLabel*>(node)) return t->getString();
    if (auto* t = dynamic_cast<const engine::BitmapLabel*>(node)) return t->getString();
    return {};
}

bool isText(const engine::Node* node) {
    return dynamic_cast<const engine::Text*>(node) || dynamic_cast<const engine::TextAtlas*>(node) ||
           dynamic_cast<const engine::TextBMFont*>(node) || dynamic_cast<const engine::Label*>(node) ||
           dynamic_cast<const engine::DigitLabel*>(node) || dynamic_cast<const engine::BitmapLabel*>(node);
}

// Whether the node draws a picture a text could sit on.
bool drawsPicture(const engine::Node* node) {
    // Null is accepted because the parent of a text is passed in unchecked. Texts are turned away
    // before the casts, so a label never serves as the picture behind another label.
    if (!node || isText(node) || node->getContentSize().width < 1.f || node->getContentSize().height < 1.f) return false;
    if (auto* image = dynamic_cast<const engine::ImageView*>(node)) return image->getImage().node() != nullptr;
    if (auto* button = dynamic_cast<const engine::Button*>(node)) return button->getNormalImage() != nullptr;
    if (dynamic_cast<const engine::NineSlice*>(node)) return true;
    if (auto* sprite = dynamic_cast<const engine::Sprite*>(node)) return sprite->getTexture() != nullptr;
    return false;
}

// Counts characters of UTF-8 and not bytes, so the cut after 16 never falls inside a character.
std::string shortText(const std::string& text) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < text.size() && chars < 16; ++chars) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the first byte give the length: 0x41 is one byte, 0xC3 shifted by 5 is 6
        // and means two, 0xE2 shifted by 4 is 14 and means three. At the end of a broken text
        // substr simply takes what is left.
        const size_t len = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
        // A line break becomes a space so that a fault stays on one line.
        out += text[i] == '\n' ? std::string(" ") : text.substr(i, len);
        i += len;
    }
    return chars >= 16 ? out + "..." : out;
}

// The class of a node that has no name, without its namespace.
std::string kindOf(const engine::Node* node) {
    // The demangled name is allocated with malloc, so it has to go back through free and not
    // delete. When demangling fails, the raw type name is used.
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(typeid(*node).name(), nullptr, nullptr, &status),
                                                std::free);
    std::string kind = status == 0 && name ? name.get() : typeid(*node).name();
    const size_t colons = kind.rfind("::");
    return colons == std::string::npos ? kind : kind.substr(colons + 2);
}

// Builds a path from below the scene down to the node. Unnamed ancestors are left out, while the
// node itself always appears, by its class if it has no name, as in "HeroTab/(Sprite)". These
// strings also go to the caller's stacked option, so changing their form can break its matching.
std::string describe(const engine::Node* node) {
    std::string path;
    for (const engine::Node* n = node; n && !dynamic_cast<const engine::Scene*>(n); n = n->getParent()) {
        if (n->getName().empty() && n != node) continue;
        const std::string part = n->getName().empty() ? "(" + kindOf(n) + ")" : n->getName();
        path = path.empty() ? part : part + "/" + path;
    }
    const std::string text = textOf(node);
    if (!text.empty()) path += " \"" + shortText(text) + "\"";
    return path;
}

std::string rectText(const engine::Rect& r) {
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "(%.0f..%.0f, %.0f..%.0f)", r.getMinX(), r.getMaxX(), r.getMinY(), r.getMaxY());
    return buffer;
}

// Rectangles that are apart or only share an edge give a rectangle of zero size at the origin.
// Callers must look at its size, not at its position.
engine::Rect intersection(const engine::Rect& a, const engine::Rect& b) {
    const float x0 = std::max(a.getMinX(), b.getMinX()), x1 = std::min(a.getMaxX(), b.getMaxX());
    const float y0 = std::max(a.getMinY(), b.getMinY()), y1 = std::min(a.getMaxY(), b.getMaxY());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

// Each edge may stick out by SLACK: against an outer edge at 640, an inner one at 641 passes and
// one at 642 does not.
bool inside(const engine::Rect& inner, const engine::Rect& outer) {
    return inner.getMinX() >= outer.getMinX() - SLACK && inner.getMaxX() <= outer.getMaxX() + SLACK &&
           inner.getMinY() >= outer.getMinY() - SLACK && inner.getMaxY() <= outer.getMaxY() + SLACK;
}

bool overlapping(const engine::Rect& a, const engine::Rect& b) {
    const engine::Rect both = intersection(a, b);
    // Both sides of the shared area must exceed TOUCHING, so a strip 200 long but 2 high is no
    // overlap.
    return both.size.width > TOUCHING && both.size.height > TOUCHING;
}

// Two round buttons overlap only where their circles do.
bool circlesOverlap(const engine::Rect& a, const engine::Rect& b) {
    const float dx = a.getMidX() - b.getMidX(), dy = a.getMidY() - b.getMidY();
    // Each circle's diameter is the shorter side of its rectangle. Two buttons of 100 by 100 have
    // a reach of 97: centres 96 apart overlap, centres 98 apart do not. Comparing squares saves
    // the root.
    const float reach = (std::min(a.size.width, a.size.height) + std::min(b.size.width, b.size.height)) / 2.f - TOUCHING;
    return dx * dx + dy * dy < reach * reach;
}

// A node is not its own ancestor, so callers that must exclude the same node compare the pointers
// as well.
bool isAncestor(const engine::Node* maybe, const engine::Node* of) {
    for (const engine::Node* n = of ? of->getParent() : nullptr; n; n = n->getParent())
        if (n == maybe) return true;
    return false;
}

// Collects the elements in tree order, parents before children. It keeps a reference to the
// options, so they must live as long as the walker.
class Walker {
public:
    Walker(const engine::Rect& visible, const LayoutCheckOptions& options) : m_visible(visible), m_options(options) {}

    // The clip is in world units, like the rectangles. The overlay flag is passed by value, so it
    // reaches the whole subtree of an overlay but not its siblings.
    void walk(const engine::Node* node, const engine::AffineTransform& parent, const engine::Rect& clip,
              bool inOverlay = false) {
        // A hidden or skipped node takes its whole subtree with it.
        if (!node->isVisible() || (m_options.skip && m_options.skip(node))) return;
        inOverlay = inOverlay || (m_options.overlay && m_options.overlay(node));
        // add reads this member, so it is set before classify. Each call sets it anew, so a value
        // left by a sibling's subtree does no harm.
        m_inOverlay = inOverlay;
        const engine::AffineTransform toWorld = parent * node->getNodeToParentTransform();
        const engine::Rect rect = toWorld.applyToRect({{}, node->getContentSize()});
        const engine::Rect shown = intersection(rect, clip);
        // A node that is transparent or has no size is not an element itself, but its children are
        // still visited: plain containers often have no size.
        const bool seen = node->getDisplayedOpacity() > 0 && rect.size.width > 0.f && rect.size.height > 0.f;
        if (seen) classify(node, toWorld, rect, shown);
        // Nested panels narrow the clip step by step: a panel at 0..200 inside one at 100..400
        // leaves 100..200 for its children.
        engine::Rect childClip = clip;
        if (auto* widget = dynamic_cast<const engine::Widget*>(node); widget && widget->clipsChildren())
            childClip = intersection(clip, rect);
        // A joystick is one control; its ring and thumb are its look.
        if (dynamic_cast<const SneakyJoystickSkinnedBase*>(node)) return;
        for (const engine::Node* child : node->getChildren()) walk(child, toWorld, childClip, inOverlay);
    }

    std::vector<Element> elements;

private:
    // The kinds are not exclusive: after the branches for controls and layers, the node is still
    // tested as a picture and as a text.
    void classify(const engine::Node* node, const engine::AffineTransform& toWorld, const engine::Rect& rect,
                  const engine::Rect& shown) {
        Element e;
        e.node = node;
        e.rect = rect;
        e.shown = shown;
        e.order = node->getDrawOrder();
        if (auto* widget = dynamic_cast<const engine::Widget*>(node)) {
            // A control shows something: invisible touch areas beside their buttons are the
            // Parts' own enlargements.
            if (widget->isTouchEnabled() && widget->isEnabled() && drawsPicture(widget)) add(e, Element::Control);
            if (auto* button = dynamic_cast<const engine::Button*>(node))
                if (engine::Label* title = button->getTitleLabel(); title && !title->getString().empty()) {
                    // The title starts as a copy of the button's element and so keeps its draw
                    // order; whatever covers the button later covers the title too. Its bounding
                    // box is in the button's space, hence the button's transform.
                    Element t = e;
                    t.node = title;
                    t.rect = toWorld.applyToRect(title->getBoundingBox());
                    t.shown = intersection(t.rect, shown);
                    t.onPicture = true;
                    t.picture = rect;
                    t.pictureName = describe(node);
                    add(t, Element::Text, describe(node) + " title \"" + shortText(title->getString()) + "\"");
                }
        } else if (auto* button = dynamic_cast<const TouchableSprite*>(node); button && button->m_bTouchEnabled) {
            e.round = true;
            add(e, Element::Control);
        } else if (dynamic_cast<const SneakyJoystickSkinnedBase*>(node)) {
            add(e, Element::Control);
        } else if (auto* layer = dynamic_cast<const engine::ColorLayer*>(node)) {
            // Only the part on the screen counts. On a screen of 1000 by 500 a layer must cover
            // 450000 square units to be modal, however far it reaches outside.
            const engine::Rect cover = intersection(rect, m_visible);
            if (cover.size.width * cover.size.height >= MODAL_SHARE * m_visible.size.width * m_visible.size.height &&
                layer->getDisplayedOpacity() > 0)
                add(e, Element::Modal);
        }
        if (drawsPicture(node)) add(e, Element::Picture);
        if (isText(node) && !textOf(node).empty()) {
            // Only the direct parent counts as the picture behind a text; a picture further up or
            // beside it is not considered.
            if (const engine::Node* parent = node->getParent(); drawsPicture(parent)) {
                e.onPicture = true;
                e.picture = parent->getNodeToWorldTransform().applyToRect({{}, parent->getContentSize()});
                e.pictureName = describe(parent);
            }
            e.neededHeight = neededHeight(node);
            add(e, Element::Text);
        }
    }

    // The element is taken by value, so classify can add the same one under several kinds without
    // one changing the other.
    void add(Element e, Element::Kind kind, std::string name = {}) {
        e.kind = kind;
        e.overlay = m_inOverlay;
        e.name = name.empty() ? describe(e.node) : std::move(name);
        elements.push_back(std::move(e));
    }

    // The height the label's whole text takes in its box's width, when the box is fixed.
    float neededHeight(const engine::Node* node) const {
        // Zero means there is nothing to compare: no rasterizer, no label, a box without a fixed
        // width and height, or a failed rendering. It never exceeds a box, so none of these raises
        // a fault.
        if (!m_options.fonts) return 0.f;
        const engine::Label* label = dynamic_cast<const engine::Label*>(node);
        if (auto* text = dynamic_cast<const engine::Text*>(node)) label = text->getLabel();
        if (!label || !(label->getDimensions().height > 0.f) || !(label->getDimensions().width > 0.f)) return 0.f;
        engine::TextRequest request;
        request.text = label->getString();
        request.fontPath = label->getFontName().empty() ? std::string()
                                                         : engine::Files::getInstance().fullPathForFilename(label->getFontName());
        request.fontSize = label->getFontSize();
        // The width is kept so that the text wraps as on screen, while height 0 leaves it free to
        // grow; the image's height is then what the whole text needs.
        request.dimensions = {label->getDimensions().width, 0.f};
        engine::Image image;
        if (!m_options.fonts->render(request, image)) return 0.f;
        // In the label's own units, as its box is.
        return static_cast<float>(image.height);
    }

    engine::Rect m_visible;
    const LayoutCheckOptions& m_options;
    bool m_inOverlay = false;
};

} // namespace

std::vector<std::string> checkLayout(engine::Scene* scene, const engine::Rect& visible, const LayoutCheckOptions& options) {
    std::vector<std::string> faults;
    if (!scene) return {"no scene runs"};
    Walker walker(visible, options);
    // The first clip is a huge area and not the screen. Clipping to the screen would cut off
    // whatever sticks out, and the test against the visible area could never fail.
    walker.walk(scene, {}, visible.unionWith({-1e6f, -1e6f, 2e6f, 2e6f}));
    const std::vector<Element>& all = walker.elements;
    // Whatever a modal layer is drawn over takes no touch and is out of the overlap test.
    uint32_t modalOrder = 0;
    // The topmost modal layer decides. Without one the order stays 0 and no element falls below
    // it.
    for (const Element& e : all)
        if (e.kind == Element::Modal) modalOrder = std::max(modalOrder, e.order);

    std::vector<const Element*> controls, texts, pictures;
    for (const Element& e : all)
        if (e.kind == Element::Picture) pictures.push_back(&e);
    // A text that a picture drawn after it covers whole is out of sight (under a dialog, the
    // tutorial's speech box): it lies on nothing a player reads.
    auto covered = [&pictures](const Element& t) {
        // An ancestor is the text's own background and does not hide it. The clipped rectangles
        // are compared, so a picture need only cover the part of the text that shows.
        for (const Element* p : pictures)
            if (p->order > t.order && p->node != t.node && !isAncestor(p->node, t.node) && inside(t.shown, p->shown))
                return true;
        return false;
    };
    // Elements clipped away entirely, such as rows scrolled out of their panel, are passed over
    // here.
    for (const Element& e : all) {
        if (e.kind == Element::Modal || e.kind == Element::Picture || e.shown.size.width <= 0.f ||
            e.shown.size.height <= 0.f)
            continue;
        const char* what = e.kind == Element::Control ? "control" : "text";
        // This comes before the modal test on purpose: a control under a dialog must still fit the
        // screen, since it is back once the dialog closes.
        if (!inside(e.shown, visible))
            faults.push_back(std::string(what) + " '" + e.name + "' " + rectText(e.shown) +
                             " is not inside the visible area " + rectText(visible));
        if (e.order < modalOrder) continue;
        if (e.kind == Element::Control) controls.push_back(&e);
        if (e.kind == Element::Text && !covered(e)) texts.push_back(&e);
    }
    auto stacked = [&options](const Element* a, const Element* b) {
        // An overlay is meant to lie over the screen, so a pair with one element on either side is
        // no fault. The caller's rule is asked in both orders, so it can name a pair just one way
        // round.
        return a->overlay != b->overlay ||
               (options.stacked && (options.stacked(a->name, b->name) || options.stacked(b->name, a->name)));
    };
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const Element *a = controls[i], *b = controls[j];
            // A control inside another is part of it. The circle test applies only when both are
            // round; a round button beside a rectangular one is judged by rectangles.
            if (isAncestor(a->node, b->node) || isAncestor(b->node, a->node) || !overlapping(a->shown, b->shown) ||
                (a->round && b->round && !circlesOverlap(a->shown, b->shown)) || stacked(a, b))
                continue;
            faults.push_back("control '" + a->name + "' " + rectText(a->shown) + " lies on control '" + b->name + "' " +
                             rectText(b->shown));
        }
    for (const Element* t : texts) {
        // A text whose middle lies on a picture is written on it (a caption beside its icon is not).
        const engine::Vec2 middle{t->rect.getMidX(), t->rect.getMidY()};
        // The unclipped rectangle is used, so a panel cannot hide a spill. On a picture at 0..100,
        // a text at 20..110 has its middle at 65 and spills; one at 90..150 has its middle at 120
        // and counts as a caption beside it.
        if (t->onPicture && t->picture.containsPoint(middle) && !inside(t->rect, t->picture))
            faults.push_back("text '" + t->name + "' " + rectText(t->rect) + " spills out of its picture '" +
                             t->pictureName + "' " + rectText(t->picture));
        const float boxHeight = t->node->getContentSize().height;
        // With a box 40 high, a text needing 41 passes within the slack and one needing 60 is
        // reported. Button titles keep a needed height of 0 and are not tested here.
        if (t->neededHeight > boxHeight + SLACK)
            faults.push_back("text '" + t->name + "' needs " + std::to_string(static_cast<int>(t->neededHeight)) +
                             " units of height and its box has " + std::to_string(static_cast<int>(boxHeight)));
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j) {
            const Element *a = texts[i], *b = texts[j];
            // The same node can stand behind two text elements, which must not be reported as
            // lying on each other.
            if (a->node == b->node || isAncestor(a->node, b->node) || isAncestor(b->node, a->node) ||
                !overlapping(a->shown, b->shown) || stacked(a, b))
                continue;
            faults.push_back("text '" + a->name + "' " + rectText(a->shown) + " lies on text '" + b->name + "' " +
                             rectText(b->shown));
        }
    return faults;
}

} // namespace gravok::test
