// One frame of a busy scene: 5,000 nodes each running an action, stepped and visited into the
// renderer over the null device. The baseline is the same scene with no action running.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/action/Actions.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr int NODES = 5000;
constexpr float FRAME = 1.f / 60.f;

enum class Kind { PlainNodes, Sprites };

HeadlessConfig config() {
    HeadlessConfig c;
    c.engine.writableDir = std::filesystem::temp_directory_path().string() + "/";
    return c;
}

// Members are destroyed in reverse order, so the texture reference is released while the platform
// still exists; swapping the two declarations would let it outlive the platform.
struct BusyScene {
    HeadlessPlatform platform{config()};
    RefPtr<Texture> texture;

    BusyScene(Kind kind, bool withActions) {
        Image image;
        image.width = image.height = 32;
        texture = Texture::createWithImage(image, "bench");
        Scene* scene = Scene::create();
        platform.director().runWithScene(scene);
        for (int i = 0; i < NODES; ++i) {
            Node* node = kind == Kind::Sprites ? static_cast<Node*>(Sprite::createWithTexture(texture.get()))
                                               : Node::create();
            // Rows of 100 nodes, ten units apart: node 250 lands at (500, 20) and the last, 4999,
            // at (990, 490).
            node->setPosition(float(i % 100) * 10.f, float(i / 100) * 10.f);
            // Cycling through seven z values makes insertion order differ from z order: node 7
            // goes back to z 0 after node 6 was added at z 6.
            scene->addChild(node, i % 7);
            // The two half-second moves cancel out, so a node swings 20 units out and back about
            // every 60 frames and stays near its grid place however many iterations run.
            if (withActions)
                node->runAction(RepeatForever::create(
                    Sequence::create(MoveBy::create(0.5f, {20.f, 0.f}), MoveBy::create(0.5f, {-20.f, 0.f}))));
        }
        platform.stepFrame(FRAME);  // drains the autorelease pool
    }
};

void runFrames(benchmark::State& state, Kind kind, bool withActions) {
    // Building the scene and running its first frame happen here, before the timed loop.
    BusyScene busy(kind, withActions);
    for (auto _ : state) busy.platform.stepFrame(FRAME);
    // One item is one node in one frame, so the reported rate reads as nodes per second: 100
    // iterations count 500,000 items.
    state.SetItemsProcessed(state.iterations() * NODES);
}

void BM_Frame5000NodesWithActions(benchmark::State& state) { runFrames(state, Kind::PlainNodes, true); }
void BM_Frame5000NodesBaselineNoActions(benchmark::State& state) { runFrames(state, Kind::PlainNodes, false); }
void BM_Frame5000SpritesWithActions(benchmark::State& state) { runFrames(state, Kind::Sprites, true); }
void BM_Frame5000SpritesBaselineNoActions(benchmark::State& state) { runFrames(state, Kind::Sprites, false); }

} // namespace

BENCHMARK(BM_Frame5000NodesWithActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame5000NodesBaselineNoActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame5000SpritesWithActions)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame5000SpritesBaselineNoActions)->Unit(benchmark::kMicrosecond);
