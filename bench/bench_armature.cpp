// One frame of 50 armatures of 30 bones each, all playing a looping movement: their updates,
// the poses and the visit into the renderer over the null device. Baselines in the same run:
// the same armatures standing still, and 1,500 plain sprites (as many quads as the armatures draw).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "backends/headless/HeadlessPlatform.h"
#include "engine/armature/Armature.h"
#include "engine/director/Director.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/render/Texture.h"
#include "engine/resource/SpriteFrameCache.h"

using namespace engine;

namespace {

constexpr int ARMATURES = 50;
constexpr int BONES = 30;
constexpr float FRAME = 1.f / 60.f;

HeadlessConfig config() {
    HeadlessConfig c;
    c.engine.writableDir = std::filesystem::temp_directory_path().string() + "/";
    return c;
}

// A figure of 30 bones three levels deep (a torso, five limbs of five bones, spare parts), each
// with one display, and a 40-frame looping movement keying every bone three times with an event.
std::shared_ptr<ArmatureData> figure() {
    auto data = std::make_shared<ArmatureData>();
    data->name = "figure";
    data->contentSize = {120.f, 200.f};
    for (int i = 0; i < BONES; ++i) {
        BoneData bone;
        bone.name = "bone" + std::to_string(i);
        bone.parentIndex = i == 0 ? -1 : (i <= 5 ? 0 : (i - 1) % 5 + 1);
        bone.position = {i == 0 ? 60.f : 8.f, i == 0 ? 100.f : 4.f};
        bone.rotation = static_cast<float>(i * 7 % 40);
        bone.z = i % 4;
        bone.displays.push_back({"part" + std::to_string(i % 8) + ".png", {}, 0.f, 1.f, 1.f});
        data->bones.push_back(bone);
    }
    MovementData walk;
    walk.name = "walk";
    walk.duration = 40;
    walk.loop = true;
    for (int i = 0; i < BONES; ++i) {
        BoneTimeline timeline;
        timeline.boneIndex = i;
        KeyFrame a, b, c;
        a.frame = 0;
        b.frame = 20;
        b.rotation = 15.f;
        b.position = {2.f, 1.f};
        b.easing = TweenEasing::EaseInOut;
        c.frame = 40;
        timeline.frames = {a, b, c};
        if (i == 3) timeline.events.push_back({12, "foot"});
        walk.timelines.push_back(timeline);
    }
    data->movements.push_back(walk);
    return data;
}

struct Stage {
    HeadlessPlatform platform{config()};
    RefPtr<Texture> texture;

    explicit Stage(bool armatures, bool playing) {
        Image image;
        image.width = 256;
        image.height = 32;
        texture = Texture::createWithImage(image, "parts.png");
        for (int i = 0; i < 8; ++i)
            SpriteFrameCache::getInstance().addSpriteFrame(
                SpriteFrame::create(texture.get(), Rect(i * 32.f, 0.f, 32.f, 32.f), false, Vec2(), Size(32.f, 32.f)),
                "part" + std::to_string(i) + ".png");
        Scene* scene = Scene::create();
        platform.director().runWithScene(scene);
        const std::shared_ptr<const ArmatureData> data = figure();
        for (int a = 0; a < ARMATURES; ++a) {
            const Vec2 at{static_cast<float>(a % 10) * 100.f + 50.f, static_cast<float>(a / 10) * 120.f + 60.f};
            if (armatures) {
                Armature* armature = Armature::createWithData(data);
                armature->setPosition(at);
                armature->setFrameEventCallback([](Bone*, const std::string&, int, int) {});
                scene->addChild(armature);
                if (playing) {
                    armature->play("walk");
                    armature->update(static_cast<float>(a) * 0.013f);  // out of step with each other
                }
            } else {
                for (int b = 0; b < BONES; ++b) {
                    Sprite* sprite = Sprite::createWithSpriteFrame(
                        SpriteFrameCache::getInstance().getSpriteFrameByName("part" + std::to_string(b % 8) + ".png"));
                    sprite->setPosition(at + Vec2{static_cast<float>(b % 6) * 8.f, static_cast<float>(b / 6) * 8.f});
                    scene->addChild(sprite, b % 4);
                }
            }
        }
        platform.stepFrame(FRAME);  // drains the autorelease pool
    }
};

void runFrames(benchmark::State& state, bool armatures, bool playing) {
    Stage stage(armatures, playing);
    for (auto _ : state) stage.platform.stepFrame(FRAME);
    state.SetItemsProcessed(state.iterations() * ARMATURES * BONES);
}

void BM_Frame50Armatures30BonesPlaying(benchmark::State& state) { runFrames(state, true, true); }
void BM_Frame50Armatures30BonesStandingBaseline(benchmark::State& state) { runFrames(state, true, false); }
void BM_Frame1500SpritesBaseline(benchmark::State& state) { runFrames(state, false, false); }

} // namespace

BENCHMARK(BM_Frame50Armatures30BonesPlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame50Armatures30BonesStandingBaseline)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Frame1500SpritesBaseline)->Unit(benchmark::kMicrosecond);
