/*
 * Turns a picture name into a sprite frame and the frame into a node. load() finds the frame,
 * rebuild() makes a sprite or a nine-slice of it, and stretchTo() or centreIn() place that node in
 * a given size. A rebuild replaces the node, so the picture has to be placed again after load() or
 * a change of nine-slice mode.
 */
#include "engine/ui/WidgetImage.h"

#include "engine/base/Log.h"
#include "engine/node/NineSlice.h"
#include "engine/node/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"

namespace engine {

bool WidgetImage::load(const std::string& name, Widget::ImageSource source, const std::string& owner) {
    m_name = name;
    m_source = source;
    // Dropped before anything can fail, so a failed load does not go on showing the old picture.
    m_frame.reset();
    m_node.reset();
    if (name.empty()) return false;
    if (source == Widget::ImageSource::Frame) {
        m_frame = SpriteFrameCache::getInstance().getSpriteFrameByName(name);
        if (!m_frame) logWarning("widget '" + owner + "': no sprite frame '" + name + "'; shown empty");
    } else if (!Files::getInstance().isFileExist(name)) {
        logWarning("widget '" + owner + "': no picture file '" + name + "'; shown empty");
    } else if (Texture* texture = TextureCache::getInstance().addImage(name)) {
        m_frame = SpriteFrame::createWithTexture(texture);
    }  // an undecodable file was already reported by the cache
    rebuild();
    return !empty();
}

void WidgetImage::setScale9(bool enabled, const Rect& capInsets, const std::string&) {
    m_capInsets = capInsets;
    // Same mode: the node is kept. On a plain sprite the cast gives null and the caps just wait in
    // m_capInsets.
    if (m_scale9 == enabled) {
        if (auto* slice = dynamic_cast<NineSlice*>(m_node.get())) slice->setCapInsets(capInsets);
        return;
    }
    m_scale9 = enabled;
    rebuild();
}

void WidgetImage::rebuild() {
    m_node.reset();
    if (!m_frame) return;
    Node* node = nullptr;
    if (m_scale9)
        node = NineSlice::createWithSpriteFrame(m_frame.get(), m_capInsets);
    else
        node = Sprite::createWithSpriteFrame(m_frame.get());
    if (!node) return;
    node->setAnchorPoint({0.5f, 0.5f});
    m_node = node;
}

Size WidgetImage::naturalSize() const { return m_frame ? m_frame->getOriginalSize() : Size(); }

Sprite* WidgetImage::sprite() const { return m_scale9 ? nullptr : static_cast<Sprite*>(m_node.get()); }

void WidgetImage::stretchTo(const Size& size) {
    if (!m_node) return;
    m_node->setPosition(size.width * 0.5f, size.height * 0.5f);
    if (m_scale9) {
        m_node->setScale(1.f);
        m_node->setContentSize(size);
        return;
    }
    const Size natural = naturalSize();
    // A 50 by 20 picture stretched to 100 by 60 gets scales 2 and 3; a zero side keeps 1 and
    // avoids a division by zero.
    m_node->setScale(natural.width > 0.f ? size.width / natural.width : 1.f,
                     natural.height > 0.f ? size.height / natural.height : 1.f);
}

void WidgetImage::centreIn(const Size& size) {
    if (!m_node) return;
    m_node->setPosition(size.width * 0.5f, size.height * 0.5f);
    m_node->setScale(1.f);
    // Undoes the content size that an earlier stretchTo() gave the nine-slice.
    if (m_scale9) m_node->setContentSize(naturalSize());
}

} // namespace engine
