// SpriteBatch: a node whose sprite children all share its texture, drawn as one batch.
#pragma once

#include <string>

#include "engine/node/Node.h"
#include "engine/render/Texture.h"

namespace engine {

class Sprite;

class SpriteBatch : public Node {
public:
    // `capacity` only reserves room for that many children.
    static SpriteBatch* create(const std::string& file, size_t capacity = 29);
    static SpriteBatch* createWithTexture(Texture* texture, size_t capacity = 29);

    bool initWithTexture(Texture* texture, size_t capacity);
    Texture* getTexture() const { return m_texture.get(); }

    // Only sprites of the batch's texture are accepted; anything else is refused with a log line,
    // because it would break the batch (and the caller's idea of what is drawn).
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;

    void setBlendFunc(const BlendFunc& blend);
    const BlendFunc& getBlendFunc() const { return m_blend; }

    // The children in drawing order (the batch draws nothing of its own).
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;

protected:
    SpriteBatch() = default;
    bool accepts(Node* child) const;

    RefPtr<Texture> m_texture;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
};

} // namespace engine
