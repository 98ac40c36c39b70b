// Layout: a panel widget holding other widgets, with an optional background colour or picture
// and optional clipping of its children to its rectangle.
#pragma once

#include "engine/node/MaskNode.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class Layout : public Widget {
public:
    static Layout* create();
    bool init() override;
    ~Layout() override;

    // A solid rectangle of the panel's size behind everything else; off until a colour is set.
    void setBackgroundColor(const Color3B& color, uint8_t opacity = 255);
    void setBackgroundColorEnabled(bool enabled);
    bool isBackgroundColorEnabled() const { return m_colorEnabled; }
    const Color3B& getBackgroundColor() const { return m_backColor; }
    uint8_t getBackgroundColorOpacity() const { return m_backOpacity; }
    // The background picture is stretched to the panel's size (a nine-slice with caps when
    // scale9 is on). An empty name removes it.
    void setBackgroundImage(const std::string& name, ImageSource source = ImageSource::File);
    void setBackgroundImageScale9Enabled(bool enabled, const Rect& capInsets = Rect());
    const WidgetImage& getBackgroundImage() const { return m_backImage; }

    // Children (and the background) are drawn only inside the panel's rectangle, and touches
    // outside it do not reach them.
    void setClippingEnabled(bool enabled) { m_clipping = enabled; }
    bool isClippingEnabled() const { return m_clipping; }
    bool clipsChildren() const override { return m_clipping; }

    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void draw(Renderer& renderer, const AffineTransform& transform) override;

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Layout() = default;
    void onSizeChanged() override;
    void refreshRenderers();
    // What visit draws inside the clip (the normal visit).
    void visitUnclipped(Renderer& renderer, const AffineTransform& parentTransform);

private:
    friend class LayoutClipContent;
    bool m_colorEnabled = false;
    Color3B m_backColor;
    uint8_t m_backOpacity = 255;
    WidgetImage m_backImage;
    bool m_clipping = false;
    RefPtr<MaskNode> m_clipMask;  // made on first clipped visit
};

} // namespace engine
