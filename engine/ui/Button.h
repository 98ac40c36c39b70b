// Button: a widget with normal, pressed and disabled pictures and an optional title; shows the
// pressed picture while a touch is held inside it.
#pragma once

#include <string>

#include "engine/backend/FontRasterizer.h"
#include "engine/node/Label.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class Button : public Widget {
public:
    // Pictures may be empty: without a pressed or disabled picture the normal one stands in.
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", ImageSource source = ImageSource::File);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                      ImageSource source = ImageSource::File);
    void loadTextureNormal(const std::string& name, ImageSource source = ImageSource::File);
    void loadTexturePressed(const std::string& name, ImageSource source = ImageSource::File);
    void loadTextureDisabled(const std::string& name, ImageSource source = ImageSource::File);

    // Stretches the three pictures to the button's size with fixed corners.
    void setScale9Enabled(bool enabled, const Rect& capInsets = Rect());
    bool isScale9Enabled() const { return m_scale9; }
    // While on (the default), loading the normal picture sets the button's size to it. Turned
    // off, the size stays as set and plain pictures keep their own size, centred in it.
    void setSizeFollowsImage(bool follows);
    bool isSizeFollowingImage() const { return m_followImage; }

    // The title is a TrueType label centred on the button, made when first set.
    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleLabel() const { return m_title.get(); }

    // The picture nodes, for code that forces a look from outside (null when not loaded).
    Node* getNormalImage() const { return m_normal.node(); }
    Node* getPressedImage() const { return m_pressed.node(); }
    Node* getDisabledImage() const { return m_disabled.node(); }
    // Shows the pressed picture and hides the normal one, or the reverse. Kept until the
    // button's state changes again (a touch, setBright, setHighlighted).
    void showPressedLook(bool pressed);

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    Button() = default;
    void onSizeChanged() override;
    void onLookChanged() override;

private:
    void loadInto(WidgetImage& image, const std::string& name, ImageSource source);
    void layoutImages();
    void refreshRenderers();
    void ensureTitle();

    WidgetImage m_normal;
    WidgetImage m_pressed;
    WidgetImage m_disabled;
    bool m_scale9 = false;
    Rect m_capInsets;
    bool m_followImage = true;
    bool m_resizing = false;
    RefPtr<Label> m_title;
    std::string m_titleFont;
    float m_titleFontSize = 20.f;
    Color3B m_titleColor = Color3B::WHITE;
};

} // namespace engine
