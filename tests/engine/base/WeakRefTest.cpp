// Weak handles: null once their object is gone, however they were copied, and never a dangling read.
#include <gtest/gtest.h>

#include <vector>

#include "engine/base/Ref.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "tests/support/Harness.h"

using namespace engine;
using gravok::test::Harness;

namespace {

// Takes a handle to itself while it is being destroyed, the way a careless destructor might.
class Thrower : public Ref {
public:
    explicit Thrower(WeakRef<Thrower>* seenInDestructor) : m_seen(seenInDestructor) {}
    ~Thrower() override { *m_seen = WeakRef<Thrower>(this); }

private:
    WeakRef<Thrower>* m_seen;
};

} // namespace

TEST(WeakRef, ReadsNullOnceItsNodeIsReleasedFromTheSceneAndThePool) {
    Harness h;
    Scene* scene = Scene::create();
    h.director().runWithScene(scene);
    Sprite* bomb = Sprite::create();
    scene->addChild(bomb);

    WeakRef<Sprite> handle(bomb);
    WeakRef<Node> asNode = handle;  // converted
    WeakRef<Sprite> copied = handle;
    WeakRef<Sprite> moved = WeakRef<Sprite>(handle);
    std::vector<WeakRef<Node>> attackers{asNode, asNode};
    h.stepFrames(1);
    ASSERT_EQ(handle.get(), bomb);
    EXPECT_EQ(asNode.get(), bomb);

    bomb->removeFromParent();  // the scene's reference was the last one
    for (const auto* weak : {&asNode, &attackers[0], &attackers[1]}) EXPECT_EQ(weak->get(), nullptr);
    for (const auto* weak : {&handle, &copied, &moved}) {
        EXPECT_EQ(weak->get(), nullptr);
        EXPECT_TRUE(weak->expired());
        EXPECT_FALSE(*weak);
        EXPECT_EQ(weak->lock(), nullptr);
    }
}

TEST(WeakRef, ANewObjectStillInThePoolIsAliveAndLockKeepsItSo) {
    Harness h;
    WeakRef<Node> handle;
    {
        Node* node = Node::create();  // held by the frame's pool only
        handle = node;
    }
    RefPtr<Node> kept = handle.lock();
    h.stepFrames(1);  // the pool lets go; the lock still holds it
    ASSERT_NE(handle.get(), nullptr);
    kept = nullptr;
    EXPECT_EQ(handle.get(), nullptr);
}

TEST(WeakRef, HandlesMadeBeforeOrDuringDestructionNeverReadTheDeadObject) {
    WeakRef<Thrower> fromDestructor;
    WeakRef<Thrower> before;
    {
        auto* thrower = new Thrower(&fromDestructor);
        before = thrower;
        WeakRef<Thrower> dropped(thrower);  // its last handle gone while the object lives on
        dropped.reset();
        thrower->release();
    }
    EXPECT_EQ(before.get(), nullptr);
    EXPECT_EQ(fromDestructor.get(), nullptr);

    // An object that never had a handle dies as before, and handles of two dead objects agree.
    WeakRef<Thrower> other;
    (new Thrower(&other))->release();
    EXPECT_TRUE(other == before);
}
