#include "tests/support/Harness.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "engine/node/Node.h"
#include "engine/node/Scene.h"

namespace gravok::test {

namespace fs = std::filesystem;

// Owned jointly by the harness and the sink, so it lives as long as either of them.
struct Harness::LogStore {
    mutable std::mutex mutex;
    std::vector<LogLine> lines;
    bool echo = false;
};

std::string Harness::makeTemporaryFolder() {
    std::string pattern = (fs::temp_directory_path() / "gravok-test-XXXXXX").string();
    // mkdtemp writes the final name over the X's in `pattern`, which is why the string is returned
    // afterwards.
    if (!mkdtemp(pattern.data())) {
        std::perror("mkdtemp");
        std::abort();
    }
    return pattern + "/";
}

Harness::Harness(HarnessOptions options) : m_log(std::make_shared<LogStore>()) {
    // Every line is kept (debug too) and echoed to stderr only when asked, so that a test reads
    // what the code under test logged without the noise of passing tests.
    m_log->echo = std::getenv("GRAVOK_TEST_LOG") != nullptr;
    engine::Log::setMinimumLevel(engine::LogLevel::Debug);
    m_previousSink = engine::Log::setSink([store = m_log](engine::LogLevel level, std::string_view line) {
        std::lock_guard lock(store->mutex);
        store->lines.push_back({level, std::string(line)});
        if (store->echo) std::fprintf(stderr, "[log] %.*s\n", static_cast<int>(line.size()), line.data());
    });

    m_assetDir = options.assetDir;
#ifdef GRAVOK_ASSET_DIR
    if (m_assetDir.empty()) m_assetDir = GRAVOK_ASSET_DIR;
#endif
    m_ownsWritableDir = options.writableDir.empty();
    m_writableDir = m_ownsWritableDir ? makeTemporaryFolder() : options.writableDir;

    engine::HeadlessConfig config;
    if (!m_assetDir.empty()) config.engine.assetRoots.push_back(m_assetDir);
    for (const auto& root : options.extraAssetRoots) config.engine.assetRoots.push_back(root);
    config.engine.writableDir = m_writableDir;
    config.engine.storeFiles = options.storeFiles;
    config.frameSize = options.frameSize;
    config.seed = options.seed;
    config.drawFrames = options.drawFrames;
    config.fonts = options.fonts;
    m_platform = std::make_unique<engine::HeadlessPlatform>(std::move(config));
    if (options.app) m_platform->launch(*options.app);
}

Harness::~Harness() {
    m_platform.reset();
    engine::Log::setSink(std::move(m_previousSink));
    engine::Log::setMinimumLevel(engine::LogLevel::Info);
    std::error_code error;
    // The error_code form keeps a failed removal from throwing out of the destructor.
    if (m_ownsWritableDir) fs::remove_all(m_writableDir, error);
}

void Harness::stepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) m_platform->stepFrame(dt);
}

void Harness::stepSeconds(float seconds, float dt) {
    // Written as negated comparisons so that NaN is turned away as well.
    if (!(dt > 0.f) || !(seconds > 0.f)) return;
    // A hair below the quotient so that 1 s of 1/60 s frames is 60 frames, not 61.
    const double frames = std::ceil(double(seconds) / double(dt) - 1e-6);
    // A part of a frame counts as a whole one: 0.11 s at 1/60 s is 6.6 and becomes 7.
    stepFrames(static_cast<int>(frames), dt);
}

void Harness::tap(const engine::Vec2& location) {
    m_platform->touchDown(location);
    m_platform->touchUp(location);
}

void Harness::press(const engine::Vec2& location, float seconds, int finger, float dt) {
    m_platform->touchDown(location, finger);
    stepSeconds(seconds, dt);
    m_platform->touchUp(location, finger);
}

bool Harness::tapNode(std::string_view name) {
    engine::Node* node = findNode(name);
    if (!node) return false;
    tap(worldCentre(*node));
    return true;
}

engine::Node* Harness::findNode(std::string_view name) const {
    return findNode(m_platform->director().getRunningScene(), name);
}

engine::Node* Harness::findNode(engine::Node* root, std::string_view name) {
    // Also covers a director with no running scene.
    if (!root) return nullptr;
    // The parent is tested before its children, so with duplicate names the outer node wins.
    if (root->getName() == name) return root;
    for (engine::Node* child : root->getChildren())
        if (engine::Node* found = findNode(child, name)) return found;
    return nullptr;
}

engine::Vec2 Harness::worldCentre(const engine::Node& node) {
    const engine::Size& size = node.getContentSize();
    return node.convertToWorldSpace({size.width * 0.5f, size.height * 0.5f});
}

std::vector<LogLine> Harness::logLines() const {
    std::lock_guard lock(m_log->mutex);
    // Returns a copy made under the lock, so later lines do not change what the test holds.
    return m_log->lines;
}

size_t Harness::countLog(std::string_view text, engine::LogLevel level) const {
    std::lock_guard lock(m_log->mutex);
    size_t count = 0;
    for (const auto& line : m_log->lines)
        if (line.level >= level && line.text.find(text) != std::string::npos) ++count;
    return count;
}

void Harness::clearLog() {
    std::lock_guard lock(m_log->mutex);
    m_log->lines.clear();
}

} // namespace gravok::test
