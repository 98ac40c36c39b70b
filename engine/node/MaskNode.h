// MaskNode: draws its children only where its stencil node's alpha exceeds a threshold (or,
// inverted, only where it does not). Masks nest.
#pragma once

#include "engine/node/Node.h"

namespace engine {

class MaskNode : public Node {
public:
    static MaskNode* create();
    static MaskNode* create(Node* stencil);

    bool initWithStencil(Node* stencil);

    // The stencil is drawn in this node's space and is not one of its children; it takes part
    // in the scene's enter/exit so that its actions run.
    void setStencil(Node* stencil);
    Node* getStencil() const { return m_stencil.get(); }
    // Alpha in 0..1; 0 masks wherever the stencil covers anything.
    void setAlphaThreshold(float threshold) { m_alphaThreshold = threshold; }
    float getAlphaThreshold() const { return m_alphaThreshold; }
    void setInverted(bool inverted) { m_inverted = inverted; }
    bool isInverted() const { return m_inverted; }

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;
    // The stencil's actions and timers stop with the mask's.
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentTransform) override;
    void visitUndrawn() override;

protected:
    MaskNode() = default;

    RefPtr<Node> m_stencil;
    float m_alphaThreshold = 0.f;
    bool m_inverted = false;
};

} // namespace engine
