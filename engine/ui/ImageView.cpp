/*
 * Shows one picture that fills the view. Loading and switching nine-slice mode both settle the
 * size first, then stretch the picture to it and hand its node to Widget; a later size change only
 * stretches again.
 */
#include "engine/ui/ImageView.h"

namespace engine {

ImageView* ImageView::create() { return createAutoreleased<ImageView>(); }

ImageView* ImageView::create(const std::string& name, ImageSource source) {
    ImageView* view = create();
    if (view) view->loadTexture(name, source);
    return view;
}

bool ImageView::init() { return Widget::init(); }

void ImageView::loadTexture(const std::string& name, ImageSource source) {
    // Read before the load, so the mode set earlier decides both whether the caps are applied
    // again and whether the view takes the picture's size.
    const bool scale9 = m_image.isScale9();
    m_image.load(name, source, getName());
    if (scale9) m_image.setScale9(true, m_image.getCapInsets(), getName());
    if (!scale9 && !m_image.empty()) {
        m_resizing = true;
        setContentSize(m_image.naturalSize());
        m_resizing = false;
    }
    m_image.stretchTo(getContentSize());
    setRenderers({m_image.node()});
}

void ImageView::setScale9Enabled(bool enabled, const Rect& capInsets) {
    m_image.setScale9(enabled, capInsets, getName());
    if (!enabled && !m_image.empty()) {
        m_resizing = true;
        setContentSize(m_image.naturalSize());
        m_resizing = false;
    }
    m_image.stretchTo(getContentSize());
    setRenderers({m_image.node()});
}

void ImageView::onSizeChanged() {
    // Skipped while the view sizes itself to its picture, since both callers stretch right
    // afterwards.
    if (!m_resizing) m_image.stretchTo(getContentSize());
}

} // namespace engine
