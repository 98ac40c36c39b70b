// Node geometry and hierarchy: conversions under scale, rotation and anchor; order; colour cascade.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "tests/support/Harness.h"

using namespace engine;
using gravok::test::Harness;

namespace {

// Rotation goes through sines and cosines in floating point, where a quarter turn does not give an
// exact zero, so the points are compared within a thousandth.
void expectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-3) << what;
}

} // namespace

TEST(NodeGeometry, WorldConversionsUnderScaleRotationAndAnchor) {
    Harness h;
    struct Case {
        const char* name;
        // parent: position, scale, rotation; child: position, anchor, content, scale, rotation
        Vec2 parentPosition;
        float parentScale;
        float parentRotation;
        Vec2 position;
        Vec2 anchor;
        Size content;
        float scale;
        float rotation;
        // The same point seen from both sides: `local` is measured from the lower-left corner of
        // the child's content, `world` is where it lands. Each row is checked in both directions.
        Vec2 local;
        Vec2 world;
    };
    // The first row by hand: the anchor lies at (20, 10) in the content, so local (0, 0) is (-20,
    // -10) from it, doubled to (-40, -20), and with the position (100, 50) that makes (60, 30). In
    // the half turn, (5, 5) from the anchor becomes (-5, -5), then (15, -5) in the parent, halved
    // to (7.5, -2.5) and moved to (107.5, 97.5).
    const Case cases[] = {
        {"anchor in the middle, scaled", {}, 1.f, 0.f, {100.f, 50.f}, {0.5f, 0.5f}, {40.f, 20.f}, 2.f, 0.f,
         {0.f, 0.f}, {60.f, 30.f}},
        {"the anchor sits on the position", {}, 1.f, 0.f, {100.f, 50.f}, {0.5f, 0.5f}, {40.f, 20.f}, 2.f, 0.f,
         {20.f, 10.f}, {100.f, 50.f}},
        {"quarter turn clockwise", {}, 1.f, 0.f, {10.f, 10.f}, {0.f, 0.f}, {10.f, 10.f}, 1.f, 90.f, {1.f, 0.f},
         {10.f, 9.f}},
        {"quarter turn, the up axis", {}, 1.f, 0.f, {10.f, 10.f}, {0.f, 0.f}, {10.f, 10.f}, 1.f, 90.f, {0.f, 1.f},
         {11.f, 10.f}},
        {"half turn about the centre in a scaled parent", {100.f, 100.f}, 0.5f, 0.f, {20.f, 0.f}, {0.5f, 0.5f},
         {10.f, 10.f}, 1.f, 180.f, {10.f, 10.f}, {107.5f, 97.5f}},
        {"turned parent", {50.f, 50.f}, 1.f, 90.f, {10.f, 0.f}, {0.f, 0.f}, {}, 1.f, 0.f, {0.f, 0.f}, {50.f, 40.f}},
    };
    for (const auto& c : cases) {
        // The test holds the root of the tree itself; the child is a plain pointer that the parent
        // keeps after addChild.
        RefPtr<Node> parent(Node::create());
        parent->setPosition(c.parentPosition);
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        Node* child = Node::create();
        child->setPosition(c.position);
        child->setAnchorPoint(c.anchor);
        child->setContentSize(c.content);
        child->setScale(c.scale);
        child->setRotation(c.rotation);
        parent->addChild(child);
        expectNear(child->convertToWorldSpace(c.local), c.world, c.name);
        expectNear(child->convertToNodeSpace(c.world), c.local, c.name);
        // The AR conversions measure from the anchor point instead of the corner, so the anchor is
        // taken off the local point. In the first row (0, 0) becomes (-20, -10) and must still
        // land on (60, 30).
        const Vec2 anchor = child->getAnchorPointInPoints();
        expectNear(child->convertToWorldSpaceAR(c.local - anchor), c.world, c.name);
        expectNear(child->convertToNodeSpaceAR(c.world), c.local - anchor, c.name);
    }
}

TEST(NodeGeometry, ScenesAndLayersArePlacedByTheirLowerLeftCorner) {
    Harness h;
    // Set before the layer is made, because the layer is expected to come out at the visible size
    // that follows from this resolution.
    h.director().setDesignResolution({1024.f, 614.f}, ResolutionPolicy::FixedWidth);
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    scene->addChild(layer);
    EXPECT_EQ(layer->getContentSize(), h.director().getVisibleSize());
    layer->setPosition(10.f, 20.f);
    expectNear(layer->convertToWorldSpace({0.f, 0.f}), {10.f, 20.f}, "lower-left at the position");
    layer->setScale(2.f);
    // Scaled about its centre: the centre stays put.
    const Size s = layer->getContentSize();
    // At scale 2 only the centre keeps its place; the lower-left corner moves out to 10 - width /
    // 2, so the corner check above holds at scale 1 only.
    expectNear(layer->convertToWorldSpace({s.width / 2, s.height / 2}), {10.f + s.width / 2, 20.f + s.height / 2},
               "centre");
}

TEST(NodeGeometry, BoundingBoxIsTheContentInTheParentsSpace) {
    Harness h;
    RefPtr<Node> node(Node::create());
    node->setContentSize({40.f, 20.f});
    node->setAnchorPoint({0.5f, 0.5f});
    node->setPosition(100.f, 100.f);
    node->setRotation(90.f);
    // The 40 by 20 content is centred on (100, 100). A quarter turn swaps its sides to 20 by 40,
    // so the box starts at 100 - 10 = 90 and 100 - 20 = 80.
    const Rect box = node->getBoundingBox();
    EXPECT_NEAR(box.origin.x, 90.f, 1e-3);
    EXPECT_NEAR(box.origin.y, 80.f, 1e-3);
    EXPECT_NEAR(box.size.width, 20.f, 1e-3);
    EXPECT_NEAR(box.size.height, 40.f, 1e-3);
}

TEST(NodeHierarchy, ChildrenSortByZThenArrivalAndReorderGivesAFreshArrival) {
    Harness h;
    RefPtr<Node> parent(Node::create());
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    Node* d = Node::create();
    parent->addChild(a, 1);
    parent->addChild(b, -1);
    parent->addChild(c, 1);
    parent->addChild(d, 0);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    // Setting the same z again keeps the place; reordering explicitly makes it the newest.
    a->setLocalZOrder(1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, a, c}));
    parent->reorderChild(a, 1);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, d, c, a}));
    EXPECT_GT(a->getOrderOfArrival(), c->getOrderOfArrival());
    d->setLocalZOrder(2);
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{b, c, a, d}));
}

// A crowd changing depth as it walks (the battle's figures): after every change the children
// stand exactly where taking the child out and putting it after its equals would put them.
TEST(NodeHierarchy, ManyReordersKeepTheOrderOfZThenArrival) {
    Harness h;
    RefPtr<Node> parent(Node::create());
    std::vector<Node*> expected;
    // The plain model the real list is compared with. The child is taken out before the search, so
    // its own z is never read, and it makes no difference whether the node already carries the new
    // z. The upper bound is the first node with a greater z, which puts the child behind its
    // equals.
    const auto place = [&expected](Node* child, int z) {
        std::erase(expected, child);
        const auto at = std::upper_bound(expected.begin(), expected.end(), z,
                                         [](int zz, const Node* n) { return zz < n->getLocalZOrder(); });
        expected.insert(at, child);
    };
    for (int i = 0; i < 60; ++i) {
        Node* child = Node::create();
        // Sixty children over z 0 to 6 give eight or nine with the same z, so the order of arrival
        // decides many places.
        parent->addChild(child, i % 7);
        place(child, i % 7);
    }
    // A fixed start makes each run take the same steps, so a step number in a failure can be
    // reproduced. The unsigned product wraps by definition.
    uint32_t seed = 7;
    for (int step = 0; step < 2000; ++step) {
        seed = seed * 1664525u + 1013904223u;
        // The child, the change of z (-2 to 2) and the kind of call are taken from different bits
        // above the lowest ones, which repeat quickly in a generator of this form.
        Node* child = parent->getChildren()[(seed >> 8) % 60];
        const int z = child->getLocalZOrder() + static_cast<int>((seed >> 4) % 5) - 2;
        // An explicit reorder always moves the child after its equals; a z set again that does
        // not change leaves it where it is.
        if ((seed >> 20) % 4 == 0) {
            place(child, z);
            parent->reorderChild(child, z);
        } else {
            // The comparison needs the old z, so the model is updated before the node is.
            if (z != child->getLocalZOrder()) place(child, z);
            child->setLocalZOrder(z);
        }
        // An ASSERT stops at the first step that differs; the steps after it would start from an
        // order that is already wrong.
        ASSERT_EQ(parent->getChildren(), expected) << "step " << step;
    }
}

TEST(NodeHierarchy, EnterAndExitFollowTheRunningSceneAndCleanupStopsEverything) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    // Held by the test because the branch leaves the scene and comes back; without this reference
    // the removal could free it together with the leaf.
    RefPtr<Node> branch(Node::create());
    Node* leaf = Node::create();
    branch->addChild(leaf);
    EXPECT_FALSE(leaf->isRunning());
    scene->addChild(branch.get());
    EXPECT_TRUE(leaf->isRunning());
    // No step is run in this test, so the callback can't have fired: if "k" is gone later, the
    // cleanup removed it, and it reached the leaf through its parent.
    leaf->scheduleOnce([](float) {}, 1.f, "k");
    branch->removeFromParentAndCleanup(true);
    EXPECT_FALSE(leaf->isRunning());
    EXPECT_FALSE(leaf->isScheduled("k"));
    EXPECT_EQ(branch->getScene(), nullptr);
    scene->addChild(branch.get());
    EXPECT_EQ(leaf->getScene(), scene);
}

TEST(NodeColour, OpacityAndColourCascadeToChildren) {
    Harness h;
    RefPtr<Node> parent(Node::create());
    Node* child = Node::create();
    parent->addChild(child);
    child->setOpacity(128);
    parent->setOpacity(128);
    // The child's own 128 is scaled by the parent's: 128 * 128 / 255 is a little over 64.
    EXPECT_EQ(child->getDisplayedOpacity(), 64);
    parent->setColor({255, 0, 128});
    child->setColor({255, 255, 255});
    EXPECT_EQ(child->getDisplayedColor(), (Color3B{255, 0, 128}));
    // The child's own value was not overwritten by the cascade, so it shows again once the parent
    // stops passing its opacity down.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_EQ(child->getDisplayedOpacity(), 128);
}
