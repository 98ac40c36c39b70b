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

    // Children are meant to be sprites of the batch's texture. Anything else still joins (a
    // wrong frame name must not make a monster's life bar vanish) but splits the batch where it
    // is drawn, so it gets one log line per batch.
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
    void checkChild(Node* child);

    RefPtr<Texture> m_texture;
    BlendFunc m_blend = BlendFunc::ALPHA_PREMULTIPLIED;
    bool m_warned = false;
};

} // namespace engine
