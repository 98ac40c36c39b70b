// ImageView: a widget showing one picture, optionally as a nine-slice stretched to its size.
#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& name, ImageSource source = ImageSource::File);
    bool init() override;

    // A plain picture sets the view's size to its own (so a caption swapped for another frame
    // keeps the size of the new one); a nine-slice keeps the size and stretches to it.
    void loadTexture(const std::string& name, ImageSource source = ImageSource::File);
    void setScale9Enabled(bool enabled, const Rect& capInsets = Rect());
    bool isScale9Enabled() const { return m_image.isScale9(); }
    const WidgetImage& getImage() const { return m_image; }
    // The sprite shown (null when empty or nine-sliced), e.g. to flip it or change its frame.
    Sprite* getSprite() const { return m_image.sprite(); }

protected:
    template <class T, class... Args>
    friend T* createAutoreleased(Args&&... args);
    ImageView() = default;
    void onSizeChanged() override;

private:
    WidgetImage m_image;
    bool m_resizing = false;
};

} // namespace engine
