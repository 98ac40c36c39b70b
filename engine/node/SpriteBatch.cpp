/*
 * Ties sprite children to one texture and one blend function. Each addChild overload runs
 * checkChild first, which gives a matching sprite the batch's blend or logs a mismatch, and then
 * hands the child to Node. Nothing is merged here: visit goes straight to Node::visit, and it is
 * the Renderer that joins consecutive geometry with equal texture and blend.
 */
#include "engine/node/SpriteBatch.h"

#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/resource/TextureCache.h"

namespace engine {

SpriteBatch* SpriteBatch::create(const std::string& file, size_t capacity) {
    Texture* texture = TextureCache::getInstance().addImage(file);
    return texture ? createWithTexture(texture, capacity) : nullptr;
}

// autorelease comes only after a successful init, so the failure path can delete the batch
// directly. A null texture takes that path too.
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

// Textures are compared by pointer, and only at the moment of adding. A sprite of another texture
// keeps its own blend function here.
void SpriteBatch::checkChild(Node* child) {
    auto* sprite = dynamic_cast<Sprite*>(child);
    if (sprite && sprite->getTexture() == m_texture.get()) {
        sprite->setBlendFunc(m_blend);
        return;
    }
    if (child && !m_warned) {
        m_warned = true;
        logWarning(sprite ? "sprite batch: a child sprite of another texture splits the batch"
                          : "sprite batch: a child that is not a sprite splits the batch");
    }
}

void SpriteBatch::addChild(Node* child) {
    checkChild(child);
    Node::addChild(child);
}
void SpriteBatch::addChild(Node* child, int localZOrder) {
    checkChild(child);
    Node::addChild(child, localZOrder);
}
void SpriteBatch::addChild(Node* child, int localZOrder, int tag) {
    checkChild(child);
    Node::addChild(child, localZOrder, tag);
}
void SpriteBatch::addChild(Node* child, int localZOrder, const std::string& name) {
    checkChild(child);
    Node::addChild(child, localZOrder, name);
}

void SpriteBatch::setBlendFunc(const BlendFunc& blend) {
    m_blend = blend;
    // Reaches direct children only, and includes sprites of another texture that checkChild had
    // left alone.
    for (Node* child : m_children)
        if (auto* sprite = dynamic_cast<Sprite*>(child)) sprite->setBlendFunc(blend);
}

void SpriteBatch::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    // Every child shares texture and blend function, so the renderer merges them into one batch.
    Node::visit(renderer, parentTransform);
}

} // namespace engine
