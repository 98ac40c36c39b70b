#include "CatalogueFixture.h"

#include "catalogue/Achievement.h"
#include "core/Util.h"
#include "engine/base/Ref.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace gravok::test {

namespace {
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
} // namespace

void CatalogueFixture::SetUp() {
    m_harness = std::make_unique<Harness>();
}

void CatalogueFixture::TearDown() {
    shutDown();
}

void CatalogueFixture::shutDown() {
    // Objects still waiting in the frame's pool go first, then the profile's own references.
    engine::AutoreleasePool::current().clear();
    Achievement::resetStatics();
    Player::resetStatics();
    Util::resetStatics();
    m_harness.reset();
}

Player& CatalogueFixture::load() {
    Player::getInstance()->Deserialize();
    return player();
}

Player& CatalogueFixture::reload() {
    engine::AutoreleasePool::current().clear();
    Player::resetStatics();
    return load();
}

Player& CatalogueFixture::restartProcess() {
    const std::filesystem::path oldDir = m_harness->writableDir();
    const std::string name = engine::KeyValueStore::FILE_NAME;
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& file : {name, name + engine::KeyValueStore::PREVIOUS_SUFFIX})
        if (std::filesystem::exists(oldDir / file)) files.emplace_back(file, readFile(oldDir / file));
    shutDown();
    m_harness = std::make_unique<Harness>();
    for (const auto& [file, bytes] : files)
        std::ofstream(std::filesystem::path(m_harness->writableDir()) / file, std::ios::binary) << bytes;
    return load();
}

Player& CatalogueFixture::atStage(int stage) {
    store().setIntegerForKey(Player::STAGE, stage);
    return reload();
}

} // namespace gravok::test
