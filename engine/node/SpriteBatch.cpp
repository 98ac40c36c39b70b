#include "engine/node/SpriteBatch.h"

#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/resource/TextureCache.h"

namespace engine {

SpriteBatch* SpriteBatch::create(const std::string& file, size_t capacity) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

SpriteBatch* SpriteBatch::createWithTexture(Texture* texture, size_t capacity) {
    auto* batch = new SpriteBatch();
    if (texture && batch->initWithTexture(texture, capacity)) {
        batch->autorelease();
        return batch;
    }
    delete batch;
    return nullptr;
}

bool SpriteBatch::initWithTexture(Texture* texture, size_t capacity) {
    if (!Node::init()) return false;
    m_texture = texture;
    m_children.reserve(capacity);
    return true;
}

bool SpriteBatch::accepts(Node* child) const {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getTexture() == m_texture.get()) {
        sprite->setBlendFunc(m_blend);
        return true;
    }
    logWarning(sprite ? "sprite batch: refused a sprite of another texture" : "sprite batch: refused a child that is not a sprite");
    return false;
}

void SpriteBatch::addChild(Node* child) {
    if (accepts(child)) Node::addChild(child);
}
void SpriteBatch::addChild(Node* child, int localZOrder) {
    if (accepts(child)) Node::addChild(child, localZOrder);
}
void SpriteBatch::addChild(Node* child, int localZOrder, int tag) {
    if (accepts(child)) Node::addChild(child, localZOrder, tag);
}
void SpriteBatch::addChild(Node* child, int localZOrder, const std::string& name) {
    if (accepts(child)) Node::addChild(child, localZOrder, name);
}

void SpriteBatch::setBlendFunc(const BlendFunc& blend) {
    m_blend = blend;
    for (Node* child : m_children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBlendFunc(blend);
}

void SpriteBatch::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Every child shares texture and blend function, so the renderer merges them into one batch.
    Node::visit(renderer, parentTransform);
}

} // namespace engine
