#include "battle/QuickBattle.h"

#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "battle/ScriptedPlayer.h"
#include "core/Player.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/node/Scene.h"
#include "engine/resource/Files.h"

namespace {

// The reference the menu would have handed the battle: leaving the battle releases it
// (BattleField::clear), but a program that ends in the middle of the battle must not leak the
// hero. This node gives it back when the battle scene goes, unless the battle already did.
class HandedHero : public engine::Node {
public:
    static HandedHero* create(Hero* hero) {
        auto* node = engine::createAutoreleased<HandedHero>();
        if (node) node->m_hero = engine::WeakRef<Hero>(hero);
        return node;
    }
    void onExit() override {
        Player* player = Player::getInstance();
        Hero* hero = m_hero.get();
        if (hero && player->m_ptrHero == hero) {
            player->m_ptrHero = nullptr;
            hero->release();
        }
        m_hero = nullptr;
        Node::onExit();
    }

private:
    engine::WeakRef<Hero> m_hero;
};

} // namespace

void QuickBattle::loadResources() {
    // The hero made below is dressed at once: the guns' pictures must be loaded before it is.
    BattleField::loadMissingSheets();
    auto& files = engine::Files::getInstance();
    auto& armatures = engine::ArmatureCache::getInstance();
    for (const char* file : ARMATURES)
        if (files.isFileExist(file)) armatures.addArmatureFile(file);
}

engine::Scene* QuickBattle::createScene(float autoplaySkill, bool acceptRevive) {
    loadResources();
    Player* player = Player::getInstance();
    Hero* handed = nullptr;
    if (!player->m_ptrHero) {
        // The menu hands the battle a hero it made; the battle scene releases it when cleared.
        handed = Hero::create();
        if (!handed) return nullptr;
        handed->retain();
        player->m_ptrHero = handed;
    }
    engine::Scene* scene = BattleField::createScene();
    if (scene && handed) scene->addChild(HandedHero::create(handed));
    if (scene && autoplaySkill >= 0.f) {
        ScriptedPlayer::Options autoplay;
        autoplay.skill = autoplaySkill;
        autoplay.acceptRevive = acceptRevive;
        ScriptedPlayer::attachToBattle(autoplay);
    }
    return scene;
}
