/*
 * Draws a stencil node into a mask, then its own subtree through that mask, and then pops the
 * mask. The stencil is held by reference but is not in the child list, so each lifecycle call and
 * visit that Node passes to its children is forwarded to it here by hand. Nested masks are told
 * apart by a depth counter shared by all instances.
 */
#include "engine/node/MaskNode.h"

#include "engine/render/Renderer.h"

namespace engine {
namespace {
// How many masks enclose the one being drawn; visits run on the main thread only.
int s_maskDepth = 0;
}

MaskNode* MaskNode::create() { return create(nullptr); }

MaskNode* MaskNode::create(Node* stencil) {
    auto* mask = new MaskNode();
    if (mask->initWithStencil(stencil)) {
        mask->autorelease();
        return mask;
    }
    delete mask;
    return nullptr;
}

bool MaskNode::initWithStencil(Node* stencil) {
    if (!Node::init()) return false;
    setStencil(stencil);
    return true;
}

void MaskNode::setStencil(Node* stencil) {
    if (stencil == m_stencil.get()) return;
    // The old stencil leaves the scene before the assignment, which drops this node's reference
    // and may destroy it.
    if (m_stencil && isRunning()) {
        m_stencil->onExitTransitionDidStart();
        m_stencil->onExit();
    }
    m_stencil = stencil;
    if (m_stencil && isRunning()) {
        m_stencil->onEnter();
        m_stencil->onEnterTransitionDidFinish();
    }
}

void MaskNode::onEnter() {
    Node::onEnter();
    if (m_stencil) m_stencil->onEnter();
}

void MaskNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (m_stencil) m_stencil->onEnterTransitionDidFinish();
}

void MaskNode::onExitTransitionDidStart() {
    // Exits run in the reverse order of enters: the stencil first, then the node and its children.
    if (m_stencil) m_stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

void MaskNode::onExit() {
    if (m_stencil) m_stencil->onExit();
    Node::onExit();
}

void MaskNode::cleanup() {
    if (m_stencil) m_stencil->cleanup();
    Node::cleanup();
}

void MaskNode::visit(Renderer& renderer, const AffineTransform& parentTransform) {
    if (!isVisible()) return;
    if (!m_stencil) {
        // Without a stencil nothing is masked out, inverted or not.
        Node::visit(renderer, parentTransform);
        return;
    }
    // The outermost mask has level 1. A mask visited inside its stencil or its children gets level
    // 2, and a later sibling gets 1 again.
    const int level = ++s_maskDepth;
    // The stencil needs this node's transform applied already, while Node::visit() below takes the
    // parent's transform and multiplies this node's in itself.
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    renderer.setStencil(StencilPhase::WriteMask, level, m_alphaThreshold, m_inverted);
    m_stencil->visit(renderer, transform);
    renderer.setStencil(StencilPhase::DrawContent, level, m_alphaThreshold, m_inverted);
    Node::visit(renderer, parentTransform);
    renderer.setStencil(StencilPhase::Pop, level, m_alphaThreshold, m_inverted);
    --s_maskDepth;
}

void MaskNode::visitUndrawn() {
    if (!isVisible()) return;
    if (m_stencil) m_stencil->visitUndrawn();
    Node::visitUndrawn();
}

} // namespace engine
