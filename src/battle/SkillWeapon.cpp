/*
 * Turns the hero's skill frame events into projectiles and works out their damage from the gun in
 * hand and the skill's final level. fire() chooses a launcher by event text and skill type; the
 * launcher creates a Bullet, places it from a bone of the hero's pose and gives it its flight or
 * timed hits. The atom bomb and the BBQ kick are not reached through fire() and have entry points
 * of their own. The machine-gun stream keeps its count and anchor in statics, so a burst has to
 * begin with its start event. Hero and battle layer are looked up afresh on each use, and either
 * may be null.
 */
#include "battle/SkillWeapon.h"

#include "battle/BattleField.h"
#include "battle/BattleLayer.h"
#include "battle/Bullet.h"
#include "battle/Hero.h"
#include "battle/LaserBullet.h"
#include "battle/Monster.h"
#include "battle/SkillBullet.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/WeaponInterface.h"
#include "core/GameStatics.h"
#include "core/IntLimits.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"

#include <cmath>

int SkillWeapon::s_nMachineGunShots = 0;
engine::Point SkillWeapon::s_machineGunAnchor;

void SkillWeapon::resetStatics() {
    s_nMachineGunShots = 0;
    s_machineGunAnchor = {};
}

static const GameStatics::Registration s_statics("SkillWeapon", &SkillWeapon::resetStatics);

namespace {

Hero* profileHero() {
    return Player::getInstance()->m_ptrHero;
}

// Null when no battle field is set; the launchers shared with the menu have to cope with that.
BattleLayer* battleLayer() {
    BattleField* field = BattleField::s_ptrBattleField;
    return field ? field->m_ptrBattleLayer : nullptr;
}

float facingSign(const Hero* hero) {
    // A missing hero counts as facing right, so offsets keep a usable sign.
    return !hero || hero->getDirection() == 1 ? 1.f : -1.f;
}

// One effect frame loop on a sprite: the rocket trail behind rockets and atom bombs.
void loopTrail(engine::Sprite* trail) {
    // Without an animation the trail simply stays on its first frame.
    if (engine::Action* frames = Util::CreateAnimationAction(9, "RocketLauncherTrail", 0.042f, true))
        trail->runAction(frames);
}

} // namespace

SkillWeapon* SkillWeapon::create() {
    return engine::createAutoreleased<SkillWeapon>();
}

bool SkillWeapon::init() {
    return Weapon::init();
}

// --- damage -------------------------------------------------------------------------------

int SkillWeapon::getUsingSkillFinalLevel() {
    const int level = m_ptrSkill ? m_ptrSkill->getLevel() : 0;
    Hero* hero = profileHero();
    // The cast gives null for a missing gun or one without the WeaponInterface side; the bonus is
    // then 0 and the skill's own level stands alone.
    auto* gun = hero ? dynamic_cast<WeaponInterface*>(hero->m_ptrWeapon) : nullptr;
    const int bonus = (m_ptrSkill && gun) ? m_ptrSkill->applyWeaponAdditionalSkill(gun) : 0;
    return IntLimits::saturatingAdd(level, bonus);
}

int SkillWeapon::getBulletDamage() {
    Hero* hero = profileHero();
    Weapon* gun = hero ? hero->m_ptrWeapon : nullptr;
    const int attack = gun ? gun->getAttackPower() : 0;
    const int type = m_nIndex;
    // Types outside this range do plain gun damage, and the check also keeps the index into the
    // two factor tables within bounds.
    if (type < Skill::Gatling_Gun || type > Skill::Power_Cannon) return attack;
    const float level = static_cast<float>(getUsingSkillFinalLevel() + m_nLevelOffset - 1);
    // Final level 1 with no offset gives exactly the base factor. With factors 0.2 and 3.0, final
    // level 6 and attack 50, the level term is 5, the factor 4.0 and the damage 200.
    const float factor = level * PER_LEVEL_FACTOR[type] + BASE_FACTOR[type];
    return IntLimits::truncateToInt(static_cast<float>(attack) * factor);
}

int SkillWeapon::getExplodeDamage() {
    const int damage = getBulletDamage();
    // Integer division drops the odd point: 201 becomes 100.
    return m_nIndex == Skill::Anti_Tank ? damage / 2 : damage;
}

// --- the dispatch -------------------------------------------------------------------------

void SkillWeapon::fire(const char* frameEvent) {
    const std::string event = frameEvent ? frameEvent : "";
    // Events are matched by substring, so "machine_gun" also catches the longer start event.
    const auto contains = [&event](const char* text) { return event.find(text) != std::string::npos; };
    const Skill::SkillType type = getSkillType();
    // Three skills share the "machine_gun" events, and the skill type decides between them. A pose
    // can send the event many times: the machine gun fires one bullet for each, while the flame
    // and the black hole ignore it as long as findBullet() still finds one.
    if (contains("machine_gun") && type == Skill::Gatling_Gun) {
        // The reset has to come before the increment below, so that the start event itself fires
        // shot 1.
        if (event == MACHINE_GUN_START_EVENT) s_nMachineGunShots = 0;
        machineGunFire(++s_nMachineGunShots, event);
    } else if (contains("machine_gun") && type == Skill::Flame_Gun) {
        flameGunFire();
    } else if (contains("machine_gun") && type == Skill::Black_Hole) {
        blackHoleGunFire();
    } else if (contains("one_shot_gun") && type == Skill::Ice_Bullet) {
        iceGunFire();
    } else if (contains("one_shot_gun") && type == Skill::Anti_Tank) {
        antiTankFire();
    } else if ((contains("one_shot_gun") && type == Skill::Laser_Cannon) ||
               (contains("cannon_fire") && type == Skill::Power_Cannon)) {
        LaserFire(type);
    } else if (event == "BBQ_fire") {
        // Unlike the branches above, this one goes by the exact event text and does not look at
        // the skill type.
        BBQFire();
    }
}

// --- machine gun --------------------------------------------------------------------------

void SkillWeapon::machineGunFire(int shotNumber, const std::string& frameEvent) {
    Bullet* bullet = Bullet::create(Bullet::Machine_Gun_Bullet, this, nullptr);
    if (!bullet) return;
    Hero* hero = profileHero();
    if (frameEvent == MACHINE_GUN_START_EVENT) {
        const int sound = Util::playSound(MACHINE_GUN_SOUND, true, true);
        // The field is unsigned, so a result of zero or below is stored as 0; a plain cast would
        // turn -1 into a huge id.
        if (hero) hero->m_nLoopSoundId = sound > 0 ? static_cast<unsigned>(sound) : 0u;
        s_machineGunAnchor = getBulletPosition4MachineGun();
    } else if (hero && hero->m_bJoystickActive) {
        // Running keeps the stream at the gun; small bobs of the gun do not shake it.
        const engine::Point p = getBulletPosition4MachineGun();
        // With the anchor at y = 100, a gun at 106 leaves the stream's height alone, while one at
        // 112 moves it to 112. The x below follows the gun on every shot of a running hero; a
        // standing hero keeps the anchor of the start event.
        if (std::fabs(p.y - s_machineGunAnchor.y) >= MACHINE_GUN_BOB) s_machineGunAnchor = p;
        s_machineGunAnchor.x = p.x;
    }
    static constexpr float ZIGZAG[3] = {8.f, -4.f, 4.f};
    // Shots 1, 2 and 3 are offset by 8, -4 and 4, and shot 4 starts again at 8. Adding 3 before
    // the second remainder keeps the index from going negative for a shot number of 0 or less.
    const int phase = ((shotNumber - 1) % 3 + 3) % 3;
    bullet->setPosition(s_machineGunAnchor.x, s_machineGunAnchor.y + ZIGZAG[phase]);
    bullet->flyThenDismiss(engine::MoveBy::create(bullet->m_fFlyTime, bullet->m_flyVector));
    bullet->logLaunch("machine_gun");
}

engine::Point SkillWeapon::getBulletPosition4MachineGun() {
    Hero* hero = profileHero();
    // In a battle the stream lives on the battle layer; in the menu's preview, beside the hero on
    // the node it stands on, as every other menu projectile does.
    engine::Node* home = battleLayer();
    if (!home && hero) home = hero->getParent();
    engine::Armature* armature = hero ? hero->getArmature(Hero::ARMATURE_GUN_SKILL) : nullptr;
    engine::Bone* bone = armature ? armature->getBone("texiao3") : nullptr;
    // Without the bone or a node to measure in, the stream's anchor becomes the zero point.
    if (!bone || !home) return {};
    // The bone's point is in world space; the bullet needs it in the space of the node it lives
    // on.
    const engine::Point p = home->convertToNodeSpace(bone->getWorldPosition());
    const engine::Size size = bone->getDisplaySize();
    // Facing right, a bone 80 wide and 90 high puts the stream 20 behind the bone's point and 15
    // above it.
    return {p.x - facingSign(hero) * 0.25f * size.width, p.y + (size.height / 3.f - 15.f)};
}

// --- ice and anti-tank ----------------------------------------------------------------------

namespace {

// The ice and anti-tank shots: placed at the skill gun's muzzle, straight over their range.
void shootStraight(SkillWeapon* weapon, Bullet::BulletType type) {
    Bullet* bullet = Bullet::create(type, weapon, nullptr);
    if (!bullet) return;
    // The skill bullet's position goes by its type and not by the event name, so null is enough
    // here.
    bullet->setPosition(bullet->getBulletPosition(nullptr));
    bullet->flyThenDismiss(engine::MoveBy::create(bullet->m_fFlyTime, bullet->m_flyVector));
    bullet->logLaunch(type == Bullet::Ice_Gun_Bullet ? "ice" : "anti_tank");
}

} // namespace

void SkillWeapon::iceGunFire() {
    shootStraight(this, Bullet::Ice_Gun_Bullet);
}

void SkillWeapon::antiTankFire() {
    shootStraight(this, Bullet::Anti_Tank_Bullet);
}

// --- flame and black hole -----------------------------------------------------------------

void SkillWeapon::flameGunFire() {
    if (findBullet()) return; // one flame burns per use of the skill
    auto* flame = static_cast<SkillBullet*>(Bullet::create(Bullet::Flame_Gun_Bullet, this, nullptr));
    if (!flame) return;
    // The order matters: the size is read before resetFlameGunPosition() changes the bone, and the
    // start point after it. The stretch is then applied to the size by hand below.
    engine::Size size = flame->getBulletSize4FlameGun4BlackHole();
    resetFlameGunPosition(FLAME_STRETCH);
    engine::Point start = flame->getBulletPosition(nullptr);
    size.width *= FLAME_STRETCH;
    // The burning area's centre sits a quarter of the unstretched flame back from the start.
    const float shift = size.width * 0.5f / FLAME_STRETCH * 0.5f;
    // Back means against the flight direction. For a bone 200 wide the bullet takes 160, stretched
    // to 240, and the shift is 240 x 0.5 / 1.5 x 0.5 = 40, a quarter of 160.
    start.x += flame->m_flyVector.x < 0.f ? shift : -shift;
    flame->setPosition(start);
    flame->setContentSize(size);
    // The flame gets no flight and no timer here; it burns in place, and dismissBullet() can find
    // it and end it.
    flame->setTag(FLAME_TAG);
    Util::playSound(FLAME_SOUND, true);
    flame->logLaunch("flame");
}

void SkillWeapon::resetFlameGunPosition(float scaleX) {
    Hero* hero = profileHero();
    engine::Armature* armature = hero ? hero->getArmature(Hero::ARMATURE_GUN_SKILL) : nullptr;
    engine::Bone* bone = armature ? armature->getBone("penhuo") : nullptr;
    if (!bone) return;
    const float width = bone->getDisplaySize().width;
    // Half of the added width moves the bone forward, so that the wider picture does not spread
    // back over the gun. Width 200 and factor 1.5 give 50 - 10 = 40. The position is set outright
    // and not added to the old one.
    bone->setPosition({0.5f * width * (scaleX - 1.f) - 10.f, 2.f});
    bone->setScale(scaleX, bone->getScaleY());
}

void SkillWeapon::blackHoleGunFire() {
    if (findBullet()) return;
    auto* hole = static_cast<SkillBullet*>(Bullet::create(Bullet::Black_Hole_Bullet, this, nullptr));
    if (!hole) return;
    hole->setPosition(hole->getBulletPosition(nullptr));
    hole->setContentSize(hole->getBulletSize4FlameGun4BlackHole());
    // Ten pulls in 1.9 s; the pose's end takes the hole away, and its pulls with it.
    auto pull = [hole] {
        // There is no battle layer outside a battle, and the pull then does nothing.
        if (hole->m_ptrBattleLayer) hole->m_ptrBattleLayer->checkBlackHoleAttackMonsters(hole);
    };
    // The first pull stands outside the repeat, hence one fewer inside it. The callbacks hold the
    // hole by plain pointer, which relies on their running as the hole's own action.
    hole->runAction(engine::Sequence::create(
        engine::DelayTime::create(BLACK_HOLE_FIRST_PULL), engine::CallFunc::create(pull),
        engine::Repeat::create(engine::Sequence::create(engine::DelayTime::create(BLACK_HOLE_PULL_INTERVAL),
                                                        engine::CallFunc::create(pull)),
                               BLACK_HOLE_PULLS - 1)));
    Util::playSound(BLACK_HOLE_SOUND, true);
    hole->logLaunch("black_hole");
}

Bullet* SkillWeapon::findBullet() {
    BattleLayer* layer = battleLayer();
    // Outside a battle there is no list to search, so the callers see no burning effect.
    if (!layer) return nullptr;
    for (Bullet* bullet : layer->getBullets()) {
        if (!dynamic_cast<SkillBullet*>(bullet)) continue;
        const Bullet::BulletType type = bullet->getBulletType();
        // Either kind counts: a flame in the list also holds back a black hole, and the first
        // match is the one dismissBullet() ends.
        if (type == Bullet::Flame_Gun_Bullet || type == Bullet::Black_Hole_Bullet) return bullet;
    }
    return nullptr;
}

void SkillWeapon::dismissBullet() {
    if (Bullet* bullet = findBullet()) bullet->dismiss();
}

// --- BBQ ------------------------------------------------------------------------------------

void SkillWeapon::BBQKick() {
    Hero* hero = profileHero();
    BattleLayer* layer = battleLayer();
    if (!hero || !layer) return;
    const float sign = facingSign(hero);
    // The monster is looked for behind the hero's back: a hero at (300, 80) facing right probes
    // (250, 180), facing left (350, 180).
    const engine::Point probe = hero->getPosition() + engine::Vec2{-50.f * sign, 100.f};
    Monster* monster = layer->getBBQEnabledMonster(probe);
    if (!monster) return;
    const Monster::MonsterType kind = monster->getType();
    if (kind == Monster::MONSTER_DRAGON || kind == Monster::MONSTER_ICE_DRAGON)
        monster->beSmashedBySkillGun(); // too heavy to kick up
    else
        monster->floating(BBQ_KICK_DISTANCE * sign, true, false);
}

void SkillWeapon::BBQFire() {
    // Played before the target check, so the sound is heard even when no burn follows.
    Util::playSound(FLAME_SOUND, true);
    BattleLayer* layer = battleLayer();
    if (!layer || !layer->m_ptrBBQTarget) return;
    auto* burn = static_cast<SkillBullet*>(Bullet::create(Bullet::BBQ_Bullet, this, nullptr));
    if (!burn) return;
    burn->setTag(BBQ_TAG);
    burn->setPosition(burn->getBulletPosition(nullptr));
    burn->setContentSize(burn->getBulletSize4BBQ());
    // The target may be gone before the last burn (a kill, the battle's end).
    engine::WeakRef<Monster> target(layer->m_ptrBBQTarget);
    auto hit = [burn, target] {
        if (Monster* monster = target.get()) monster->beAttacked(burn);
    };
    std::vector<engine::FiniteTimeAction*> burns;
    // Delays stand between the hits and not before the first: it lands at once, the twelfth after
    // 11 x 0.2 = 2.2 s.
    for (int i = 0; i < BBQ_HITS; ++i) {
        if (i > 0) burns.push_back(engine::DelayTime::create(BBQ_HIT_INTERVAL));
        burns.push_back(engine::CallFunc::create(hit));
    }
    // Clearing the target has to come last in the sequence. Until a new target is set, another
    // BBQFire() gets no further than its sound.
    burns.push_back(engine::CallFunc::create([layer] { layer->m_ptrBBQTarget = nullptr; }));
    burn->runAction(engine::Sequence::create(burns));
    burn->logLaunch("bbq");
}

// --- lasers ---------------------------------------------------------------------------------

void SkillWeapon::LaserFire(Skill::SkillType type) {
    auto* laser = static_cast<LaserBullet*>(Bullet::create(Bullet::Laser_Bullet, this, nullptr));
    if (!laser) return;
    // This is the muzzle point; the branches below turn it into the centre of the hit area,
    // mirrored for the other direction.
    const engine::Point p = laser->getBulletPosition(nullptr);
    // The bullet itself is the beam's hit area, from just behind the muzzle to its far end.
    if (laser->getLaserDirection() == 1)
        laser->setPosition(p.x + LASER_HALF_LENGTH - LASER_BACK_REACH, p.y + LASER_RAISE);
    else
        laser->setPosition(p.x - LASER_HALF_LENGTH + LASER_BACK_REACH, p.y + LASER_RAISE);
    // Facing right with the muzzle at x = 200, the centre is 200 + 425 - 130 = 495 and the area
    // runs from 70 to 920.
    laser->setContentSize(LASER_AREA);
    Util::playSound(type == Skill::Power_Cannon ? POWER_CANNON_SOUND : LASER_CANNON_SOUND, true);
    // The beam needs a moment to reach full width before it burns.
    laser->runAction(engine::Sequence::create(engine::DelayTime::create(LASER_HIT_DELAY),
                                              engine::CallFunc::create([laser] {
                                                  // The beam is handed to the battle layer's bullets
                                                  // here, after the delay; in the menu there is no
                                                  // layer and nothing is added.
                                                  if (laser->m_ptrBattleLayer)
                                                      laser->m_ptrBattleLayer->addBullet(laser);
                                              })));
    laser->logLaunch(type == Skill::Power_Cannon ? "power_cannon" : "laser_cannon");
}

// --- atom bomb ------------------------------------------------------------------------------

void SkillWeapon::addAtomBombTrail(Bullet* bullet) {
    if (!bullet) return;
    engine::Sprite* trail = engine::Sprite::createWithSpriteFrameName("RocketLauncherTrail1.png");
    // The trail is decoration: if its frame is missing, the bomb falls without one.
    if (!trail) return;
    trail->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
    const float height = bullet->getContentSize().height;
    const bool menuSide = bullet->isInMainMenu() && bullet->getHeroDirection() == 1;
    trail->setPosition(menuSide ? -65.f : -64.f, height / 1.61f);
    trail->setScale(2.5f);
    // As a child of the bomb the trail moves and turns with it, and the negative order draws it
    // behind.
    bullet->addChild(trail, -1);
    loopTrail(trail);
}

void SkillWeapon::atomBombFire() {
    Hero* hero = profileHero();
    BattleLayer* layer = battleLayer();
    if (!hero || !layer) return;
    const float sign = facingSign(hero);
    const engine::Point heroAt = hero->getPosition();
    const engine::Point target = heroAt + engine::Vec2{ATOM_AIM_AHEAD * sign, ATOM_AIM_RAISE};

    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(ATOM_AIM_FRAME);
    // The marker is optional too; the bomb drops on the same point without it.
    if (marker) {
        marker->setPosition(heroAt);
        marker->setFlippedX(sign < 0.f);
        layer->addChild(marker, 0, ATOM_AIM_TAG);
        // The marker slides level at the hero's height. The bomb's opening delay uses the same
        // time, so the fall begins when the marker arrives.
        marker->runAction(engine::MoveBy::create(ATOM_AIM_SLIDE_TIME, {target.x - heroAt.x, 0.f}));
    }
    Bullet* bomb = Bullet::create(Bullet::Atom_Bomb_Bullet, this, nullptr);
    if (!bomb) {
        // The marker is already on the layer at this point, so it must be taken off again when
        // there is no bomb to remove it on impact.
        if (marker) marker->removeFromParentAndCleanup(true);
        return;
    }
    bomb->setTag(BATTLE_ATOM_TAG);
    // A hero at (300, 100) facing right aims at (550, 135); the bomb then starts at (-50, 735) and
    // lands at (505, 195).
    bomb->setPosition(target.x - ATOM_DROP_HEIGHT * sign, target.y + ATOM_DROP_HEIGHT);
    bomb->setRotation(sign > 0.f ? 45.f : 135.f);
    addAtomBombTrail(bomb);
    const engine::Point impact{target.x - ATOM_IMPACT_SHORT * sign, target.y + ATOM_IMPACT_RAISE};
    // The marker belongs to the layer and may be gone before the bomb lands, so it is held weakly.
    engine::WeakRef<engine::Sprite> aim(marker);
    bomb->runAction(engine::Sequence::create(
        engine::DelayTime::create(ATOM_AIM_SLIDE_TIME),
        engine::EaseIn::create(engine::MoveTo::create(bomb->m_fFlyTime, impact), ATOM_FALL_EASE_RATE),
        engine::CallFunc::create([bomb, aim] {
            // The hits and the blast are worked out from the bomb, so they must run before it is
            // dismissed at the end of this callback.
            if (BattleLayer* battle = bomb->m_ptrBattleLayer) {
                battle->checkBulletsExplodeMonsters(bomb);
                battle->playBulletExplode(bomb);
            }
            if (engine::Sprite* sprite = aim.get()) sprite->removeFromParentAndCleanup(true);
            if (BattleField* field = BattleField::s_ptrBattleField) field->shakeWorld();
            bomb->dismiss();
        })));
    bomb->logLaunch("atom_bomb");
}

void SkillWeapon::atomBombFirePreview() {
    Hero* hero = profileHero();
    engine::Node* menu = hero ? hero->getParent() : nullptr;
    if (!menu) return;
    const engine::Point heroAt = hero->getPosition();
    // The preview aims to the right whatever way the hero faces, which is why no facing sign
    // appears here.
    const engine::Point target = heroAt + engine::Vec2{MENU_ATOM_AIM_AHEAD, ATOM_AIM_RAISE};
    engine::Sprite* marker = engine::Sprite::createWithSpriteFrameName(ATOM_AIM_FRAME);
    if (marker) {
        marker->setPosition(heroAt);
        marker->setScale(MENU_ATOM_SCALE);
        menu->addChild(marker, 0, FLAME_TAG);
        marker->runAction(engine::MoveBy::create(ATOM_AIM_SLIDE_TIME, {MENU_ATOM_AIM_AHEAD, 0.f}));
    }
    // No weapon is passed, unlike in battle, and the bomb is added to the menu node by hand, one
    // step below the hero in drawing order.
    Bullet* bomb = Bullet::create(Bullet::Atom_Bomb_Bullet, nullptr, nullptr);
    if (!bomb) {
        if (marker) marker->removeFromParentAndCleanup(true);
        return;
    }
    menu->addChild(bomb, hero->getLocalZOrder() - 1, MENU_ATOM_TAG);
    // For a hero at (200, 150) the aim is (380, 185): the bomb starts at (-120, 685) and lands at
    // (350, 185).
    bomb->setPosition(target.x - MENU_ATOM_DROP_HEIGHT, target.y + MENU_ATOM_DROP_HEIGHT);
    bomb->setRotation(45.f);
    bomb->setScale(MENU_ATOM_SCALE);
    addAtomBombTrail(bomb);
    engine::WeakRef<engine::Sprite> aim(marker);
    // The menu node may be left during the fall; the weak reference then skips the blast.
    engine::WeakRef<engine::Node> home(menu);
    bomb->runAction(engine::Sequence::create(
        engine::DelayTime::create(ATOM_AIM_SLIDE_TIME),
        engine::MoveTo::create(bomb->m_fFlyTime, {target.x - MENU_ATOM_IMPACT_SHORT, target.y}),
        engine::CallFunc::create([this, bomb, aim, home] {
            // The blast reads the bomb's position, so it has to be placed before the bomb is
            // dismissed.
            if (engine::Node* node = home.get()) atomBombExplode(node, bomb);
            if (engine::Sprite* sprite = aim.get()) sprite->removeFromParentAndCleanup(true);
            bomb->dismiss();
        })));
}

void SkillWeapon::atomBombExplode(engine::Node* mainMenu, Bullet* bullet) {
    if (!mainMenu || !bullet) return;
    auto clearPreviewMark = [] {
        // Run both when the blast cannot be built and when it has finished; otherwise the hero
        // would stay marked as showing the preview.
        if (Hero* hero = profileHero()) hero->m_bAtomPreviewShown = false;
    };
    engine::Sprite* blast = engine::Sprite::createWithSpriteFrameName(ATOM_BLAST_FIRST_FRAME);
    engine::Action* frames =
        Util::CreateAnimationAction(ATOM_BLAST_FRAMES, ATOM_BLAST_PREFIX, ATOM_BLAST_DELAY, false);
    if (!blast || !frames) {
        clearPreviewMark();
        return;
    }
    blast->setAnchorPoint({0.5f, 0.5f});
    // A bomb that landed at (350, 185) gets its blast at (380, 205).
    blast->setPosition(bullet->getPosition() + engine::Vec2{30.f, 20.f});
    blast->setScale(MENU_ATOM_SCALE);
    mainMenu->addChild(blast, Bullet::TOP_Z_ORDER, FLAME_TAG);
    // The mark is cleared before the sprite removes itself, since removal has to be the last step.
    // The animation must be a finite one to stand in a sequence, so it is created with false where
    // the trail passes true.
    blast->runAction(engine::Sequence::create(
        static_cast<engine::FiniteTimeAction*>(frames), engine::FadeOut::create(0.05f),
        engine::CallFunc::create(clearPreviewMark), engine::RemoveSelf::create()));
}
