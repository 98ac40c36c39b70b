/*
 * Draws a rectangular panel that can fill itself with a colour, show a stretched picture and clip
 * its contents to its own bounds. An unclipped visit is the ordinary widget visit. A clipped one
 * goes through a mask node made on demand, whose stencil draws the panel's rectangle and whose
 * single child calls back into the panel for the ordinary visit. The two helper nodes hold plain
 * pointers to the panel, which holds the mask, so they must not outlive it.
 */
#include "engine/ui/Layout.h"

#include "engine/node/MaskNode.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The untextured quad of `size` in the space `transform` maps from.
void drawRect(Renderer& renderer, const AffineTransform& transform, const Size& size, Color4B color, BlendFunc blend) {
    const Vec2 corners[4] = {{0.f, 0.f}, {size.width, 0.f}, {0.f, size.height}, {size.width, size.height}};
    Vertex quad[4];
    for (int i = 0; i < 4; ++i) {
        const Vec2 p = transform.apply(corners[i]);
        quad[i] = Vertex{p.x, p.y, 0.f, 0.f, color};
    }
    renderer.drawQuad(nullptr, blend, quad);
}

} // namespace

// Stencil of a clipping panel: the panel's rectangle, drawn in the panel's parent space (the
// mask sits at the parent's origin so that nested masks keep counting their levels).
class LayoutClipStencil : public Node {
public:
    explicit LayoutClipStencil(Layout* owner) : m_owner(owner) {}
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        drawRect(renderer, parentTransform * m_owner->getNodeToParentTransform(), m_owner->getContentSize(),
                 Color4B(255, 255, 255, 255), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }

private:
    Layout* m_owner;  // owns the mask that owns us
};

// The mask's one child: draws the panel as if it were not clipped.
class LayoutClipContent : public Node {
public:
    explicit LayoutClipContent(Layout* owner) : m_owner(owner) {}
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override {
        m_owner->visitUnclipped(renderer, parentTransform);
    }

private:
    Layout* m_owner;
};

Layout* Layout::create() { return createAutoreleased<Layout>(); }

bool Layout::init() {
    if (!Widget::init()) return false;
    // Panels are placed by their lower-left corner.
    setAnchorPoint({0.f, 0.f});
    return true;
}

Layout::~Layout() = default;

void Layout::setBackgroundColor(const Color3B& color, uint8_t opacity) {
    m_backColor = color;
    m_backOpacity = opacity;
    m_colorEnabled = true;
}

void Layout::setBackgroundColorEnabled(bool enabled) { m_colorEnabled = enabled; }

void Layout::setBackgroundImage(const std::string& name, ImageSource source) {
    m_backImage.load(name, source, getName());
    refreshRenderers();
}

void Layout::setBackgroundImageScale9Enabled(bool enabled, const Rect& capInsets) {
    m_backImage.setScale9(enabled, capInsets, getName());
    refreshRenderers();
}

// Run after the picture or its nine-slice mode changes, so that the current node is sized to the
// panel and handed over as the renderer.
void Layout::refreshRenderers() {
    m_backImage.stretchTo(getContentSize());
    setRenderers({m_backImage.node()});
}

void Layout::onSizeChanged() { m_backImage.stretchTo(getContentSize()); }

void Layout::draw(Renderer& renderer, const AffineTransform& transform) {
    if (m_colorEnabled) {
        // Integer product scaled back to 0..255 and rounded down: a background opacity of 200
        // under a displayed opacity of 128 gives 25600 / 255 = 100. The tint below works the same
        // way per channel.
        const uint8_t alpha = static_cast<uint8_t>(m_backOpacity * getDisplayedOpacity() / 255);
        const Color3B& tint = getDisplayedColor();
        const Color4B color(static_cast<uint8_t>(m_backColor.r * tint.r / 255),
                            static_cast<uint8_t>(m_backColor.g * tint.g / 255),
                            static_cast<uint8_t>(m_backColor.b * tint.b / 255), alpha);
        drawRect(renderer, transform, getContentSize(), color, BlendFunc::ALPHA_NON_PREMULTIPLIED);
    }
    // The colour rectangle goes out first, so what the base class draws lands on top of it.
    Widget::draw(renderer, transform);
}

// Calls the base visit by name. Going through the virtual visit would enter the mask again and
// recurse without end.
void Layout::visitUnclipped(Renderer& renderer, const AffineTransform& parentTransform) {
    Widget::visit(renderer, parentTransform);
}

void Layout::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // A hidden panel takes the plain path too, so no mask is built for it.
    if (!m_clipping || !isVisible()) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    if (!m_clipMask) {
        auto* stencil = new LayoutClipStencil(this);
        stencil->autorelease();
        m_clipMask = MaskNode::create(stencil);
        auto* content = new LayoutClipContent(this);
        content->autorelease();
        m_clipMask->addChild(content);
    }
    // The mask gets the parent's transform, not the panel's, because both the stencil and the
    // ordinary visit apply the panel's own transform themselves.
    m_clipMask->visit(renderer, parentTransform);
}

} // namespace engine
