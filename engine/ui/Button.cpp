/*
 * Shows one of three pictures under an optional title. Loading a picture, switching nine-slicing
 * or size-following and creating the title all end in refreshRenderers(), which settles the size,
 * lays the pictures out, hands the nodes to Widget and then picks the visible one. Later size
 * changes only repeat the layout, and look changes only the pick. Title settings are stored in the
 * button, so they can be made before the label exists.
 */
#include "engine/ui/Button.h"

#include "engine/node/Label.h"

namespace engine {

Button* Button::create() { return createAutoreleased<Button>(); }

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       ImageSource source) {
    Button* button = create();
    if (button) button->loadTextures(normal, pressed, disabled, source);
    return button;
}

bool Button::init() {
    if (!Widget::init()) return false;
    setTouchEnabled(true);
    return true;
}

void Button::loadInto(WidgetImage& image, const std::string& name, ImageSource source) {
    // The nine-slice setting is kept in the button and applied again after each load, so a picture
    // loaded after setScale9Enabled() gets the same caps as the others.
    image.load(name, source, getName());
    if (m_scale9) image.setScale9(true, m_capInsets, getName());
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          ImageSource source) {
    loadInto(m_normal, normal, source);
    loadInto(m_pressed, pressed, source);
    loadInto(m_disabled, disabled, source);
    refreshRenderers();
}

void Button::loadTextureNormal(const std::string& name, ImageSource source) {
    loadInto(m_normal, name, source);
    refreshRenderers();
}

void Button::loadTexturePressed(const std::string& name, ImageSource source) {
    loadInto(m_pressed, name, source);
    refreshRenderers();
}

void Button::loadTextureDisabled(const std::string& name, ImageSource source) {
    loadInto(m_disabled, name, source);
    refreshRenderers();
}

// Turning nine-slicing off does not turn size-following back on; that takes
// setSizeFollowsImage(true).
void Button::setScale9Enabled(bool enabled, const Rect& capInsets) {
    m_scale9 = enabled;
    m_capInsets = capInsets;
    for (WidgetImage* image : {&m_normal, &m_pressed, &m_disabled}) image->setScale9(enabled, capInsets, getName());
    // A stretched button keeps the size it was given.
    if (enabled) m_followImage = false;
    refreshRenderers();
}

void Button::setSizeFollowsImage(bool follows) {
    m_followImage = follows;
    refreshRenderers();
}

void Button::refreshRenderers() {
    if (m_followImage && !m_normal.empty()) {
        // Keeps onSizeChanged() from laying out during this resize, as layoutImages() runs right
        // below with the final size.
        m_resizing = true;
        setContentSize(m_normal.naturalSize());
        m_resizing = false;
    }
    layoutImages();
    setRenderers({m_normal.node(), m_pressed.node(), m_disabled.node(), m_title.get()});
    // Comes last so that freshly loaded nodes get their visibility too; this also ends a look
    // forced by showPressedLook().
    onLookChanged();
}

void Button::layoutImages() {
    const Size& size = getContentSize();
    for (WidgetImage* image : {&m_normal, &m_pressed, &m_disabled}) {
        if (m_scale9)
            image->stretchTo(size);
        else
            image->centreIn(size);
    }
    // The title goes to the middle of the content size: on a 200 by 80 button it sits at (100,
    // 40).
    if (m_title) m_title->setPosition(size.width * 0.5f, size.height * 0.5f);
}

void Button::onSizeChanged() {
    if (!m_resizing) layoutImages();
}

void Button::onLookChanged() {
    // Which picture shows: disabled when not bright, pressed while highlighted, else normal; a
    // missing picture falls back to the normal one.
    WidgetImage* shown = &m_normal;
    // Disabled wins over pressed: a button that is not bright and has no disabled picture shows
    // the normal one even while highlighted.
    if (!isBright() && !m_disabled.empty())
        shown = &m_disabled;
    else if (isBright() && isHighlighted() && !m_pressed.empty())
        shown = &m_pressed;
    for (WidgetImage* image : {&m_normal, &m_pressed, &m_disabled})
        if (image->node()) image->node()->setVisible(image == shown);
}

void Button::showPressedLook(bool pressed) {
    if (m_normal.node()) m_normal.node()->setVisible(!pressed);
    if (m_pressed.node()) m_pressed.node()->setVisible(pressed);
}

void Button::ensureTitle() {
    if (m_title) return;
    // Uses the font and size stored so far. If no label comes back, m_title stays null and the
    // next setTitleText() tries again.
    m_title = Label::create("", m_titleFont, m_titleFontSize);
    if (!m_title) return;
    m_title->setColor(m_titleColor);
    // Hands the new label to Widget with the pictures and centres it.
    refreshRenderers();
}

void Button::setTitleText(const std::string& text) {
    ensureTitle();
    if (m_title) m_title->setString(text);
}

std::string Button::getTitleText() const { return m_title ? m_title->getString() : std::string(); }

void Button::setTitleFontName(const std::string& font) {
    m_titleFont = font;
    if (m_title) m_title->setFontName(font);
}

void Button::setTitleFontSize(float size) {
    m_titleFontSize = size;
    if (m_title) m_title->setFontSize(size);
}

void Button::setTitleColor(const Color3B& color) {
    m_titleColor = color;
    if (m_title) m_title->setColor(color);
}

} // namespace engine
