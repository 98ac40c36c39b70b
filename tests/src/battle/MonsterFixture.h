// MonsterFixture: a battle scene with the profile's hero and the monsters' sheets, for the monster's tests.
#pragma once

#include "battle/Bullet.h"
#include "battle/Monster.h"
#include "core/BattleLog.h"
#include "tests/src/catalogue/CatalogueFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

class BattleField;
class BattleLayer;
class Hero;

namespace gravok::test {

// A projectile of any kind with the fields a hit reads, without a weapon or a hero's bone: the
// hits are about what the monster does with the fields.
class TestBullet : public Bullet {
public:
    static TestBullet* create(BulletType type, int damage);
    void initBullet() override {}
    engine::Point getBulletPosition(const char*) override { return getPosition(); }
};

class MonsterFixture : public CatalogueFixture {
protected:
    void SetUp() override;
    void TearDown() override;

    // The battle scene at `stage` (the profile's hero at (300, 150), monster sheets loaded),
    // running in the director, without the preset team. The battle has begun unless `started`
    // is false; the battle layer makes the monsters' decisions only with `decisions`.
    void startBattle(int stage = 10, bool started = true, bool decisions = false);
    // A monster added to the battle layer at `position`.
    Monster* spawn(Monster::MonsterType kind, const engine::Vec2& position, bool boss = false);
    // The next draws of Util::random, each given as the result wanted for its [low, high].
    void script(std::initializer_list<int> offsets);
    void useScriptedRandom() { game().useScriptedRandom(); }
    void step(float seconds) { harness().stepSeconds(seconds); }
    void frames(int n) { harness().stepFrames(n); }
    // The log's lines so far.
    std::string battleLog() const { return m_log.text(); }

    BattleField* field() const;
    BattleLayer* layer() const;
    Hero* hero() const;

    BattleLog::StringSink m_log;
    engine::RefPtr<Hero> m_hero;
};

} // namespace gravok::test
