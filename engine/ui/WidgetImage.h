// WidgetImage: one picture of a widget (a sprite, or a nine-slice when stretched with caps),
// loaded from a file or a sprite frame, remembering what it was asked to show.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Rect.h"
#include "engine/node/Node.h"
#include "engine/render/SpriteFrame.h"
#include "engine/ui/Widget.h"

namespace engine {

class Sprite;

class WidgetImage {
public:
    // Shows `name`; an empty name clears the picture. A missing file or frame logs one line
    // naming `owner` and leaves the picture empty. Returns whether a picture is shown.
    bool load(const std::string& name, Widget::ImageSource source, const std::string& owner);
    // Switching nine-slice on or off rebuilds the node from the same picture.
    void setScale9(bool enabled, const Rect& capInsets, const std::string& owner);
    bool isScale9() const { return m_scale9; }
    const Rect& getCapInsets() const { return m_capInsets; }
    // A plain sprite is scaled to fill `size`; a nine-slice is stretched to it.
    void stretchTo(const Size& size);
    // Sits the picture at its natural size, centred in `size`.
    void centreIn(const Size& size);

    // The picture's own size (the frame's untrimmed size), zero when empty.
    Size naturalSize() const;
    bool empty() const { return !m_node; }
    Node* node() const { return m_node.get(); }
    Sprite* sprite() const;  // null when empty or nine-sliced
    SpriteFrame* frame() const { return m_frame.get(); }
    const std::string& name() const { return m_name; }
    Widget::ImageSource source() const { return m_source; }

private:
    void rebuild();

    std::string m_name;
    Widget::ImageSource m_source = Widget::ImageSource::File;
    RefPtr<SpriteFrame> m_frame;
    RefPtr<Node> m_node;
    bool m_scale9 = false;
    Rect m_capInsets;
};

} // namespace engine
