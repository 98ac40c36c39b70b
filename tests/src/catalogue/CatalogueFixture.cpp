/*
 * Keeps one game harness per test and leaves it unbooted in SetUp, so a test can plant stored
 * values before load() reads them.
 */
#include "CatalogueFixture.h"

#include "engine/base/Ref.h"

namespace gravok::test {

void CatalogueFixture::SetUp() {
    GameHarnessOptions options;
    options.boot = false;
    m_game = std::make_unique<GameHarness>(options);
}

void CatalogueFixture::TearDown() {
    m_game.reset();
}

Player& CatalogueFixture::load() {
    EXPECT_TRUE(m_game->boot());
    return player();
}

Player& CatalogueFixture::reload() {
    // Objects still waiting in the frame's pool go first, then the profile's own references.
    engine::AutoreleasePool::current().clear();
    Player::resetStatics();
    // Before the first boot there is no profile to read again, and booting loads it anyway.
    if (!m_game->isBooted()) return load();
    Player::getInstance()->Deserialize();
    return player();
}

Player& CatalogueFixture::restartProcess() {
    m_game->restart(false);
    return load();
}

Player& CatalogueFixture::atStage(int stage) {
    store().setIntegerForKey(Player::STAGE, stage);
    return reload();
}

} // namespace gravok::test
