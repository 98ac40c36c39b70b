// The layout reader fed arbitrary bytes: whatever tree it builds must stay within its bounds,
// answer lookups and hit tests, and draw without trouble.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/app/Engine.h"
#include "engine/backend/NullBackends.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/ui/LayoutReader.h"

namespace {

// Widgets below the root, counting a scroll panel's inner container as a level of its own.
int depthOf(engine::Node* node) {
    int deepest = 0;
    for (engine::Node* child : node->getChildren()) deepest = std::max(deepest, 1 + depthOf(child));
    return deepest;
}

int countWidgets(engine::Node* node) {
    int n = dynamic_cast<engine::Widget*>(node) ? 1 : 0;
    for (engine::Node* child : node->getChildren()) n += countWidgets(child);
    return n;
}

engine::Engine& engineForFuzzing() {
    static const std::string writable = (std::filesystem::temp_directory_path() / "gravok-fuzz-layout").string();
    static engine::Engine* instance = [] {
        engine::Log::setSink([](engine::LogLevel, std::string_view) {});
        std::filesystem::create_directories(writable);
        return new engine::Engine(engine::EngineConfig{{}, writable}, engine::Backends{});
    }();
    return *instance;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Engine& engine = engineForFuzzing();
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    engine::Widget* root = engine::LayoutReader::createFromData(bytes, "fuzz");
    if (root) {
        // Every level may be a scroll panel, whose inner container adds one more.
        if (depthOf(root) > 2 * engine::LayoutReader::MAX_WIDGET_DEPTH) __builtin_trap();
        if (countWidgets(root) > 2 * engine::LayoutReader::MAX_WIDGETS) __builtin_trap();
        if (engine::findWidget(root, root->getName()) != root) __builtin_trap();
        for (engine::Vec2 p : {engine::Vec2(0.f, 0.f), engine::Vec2(100.f, 100.f), engine::Vec2(-5000.f, 3e4f)})
            root->findTouchTarget(p);
        engine::Renderer renderer(engine.renderDevice());
        renderer.beginFrame(engine::FrameInfo{});
        root->visit(renderer, engine::AffineTransform::identity());
        renderer.endFrame();
    }
    engine::AutoreleasePool::current().clear();
    return 0;
}
