/*
 * Builds skills by type, answers their table lookups and keeps their levels in the key-value
 * store. Lookups go through row(), so a skill without a valid type still reads inside the tables.
 * DeserializeSkills() fills the profile's list by creating each skill first and loading its level
 * second, because the store key comes from the type that CreateSkill() sets.
 */
#include "catalogue/Skill.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <string>

#include "core/IntLimits.h"
#include "catalogue/AttackSkill.h"
#include "catalogue/BuffSkill.h"
#include "catalogue/Weapon.h"
#include "catalogue/WeaponInterface.h"
#include "core/Player.h"
#include "core/StoredValue.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include "battle/SkillWeapon.h"

Skill* Skill::CreateSkill(SkillType type) {
    Skill* skill = nullptr;
    if (type >= Strength_Buff && type <= MP_Buff) {
        skill = BuffSkill::create();
    } else if (type >= Gatling_Gun && type <= Throw_Grenade) {
        AttackSkill* attack = AttackSkill::create();
        if (attack && type != Throw_Grenade) {
            Weapon* weapon = Weapon::CreateWeapon(Weapon::Skill_Weapon, type);
            // The cast is unchecked and relies on CreateWeapon() giving a SkillWeapon for this
            // category; a null result stays null and leaves the skill without a weapon. Skill and
            // weapon then point at each other.
            if (auto* skillWeapon = static_cast<SkillWeapon*>(weapon)) {
                skillWeapon->m_ptrSkill = attack;
                attack->m_ptrSkillWeapon = skillWeapon;
                attack->addChild(skillWeapon);
            }
        }
        skill = attack;
    }
    if (skill) skill->m_eSkillType = type;
    return skill;
}

// Goes through CreateSkill(), so an attack skill's copy gets a weapon of its own. The copy does
// not join the profile's list.
Skill* Skill::clone() {
    Skill* copy = CreateSkill(m_eSkillType);
    if (copy) copy->m_nLevel = m_nLevel;
    return copy;
}

const char* Skill::getName() const { return isValidType() ? NAME[m_eSkillType] : ""; }

int Skill::getBaseUnlockGameStage() const { return BASE_UNLOCK_STAGE[row()]; }

int Skill::getUnlockGameStage() const {
    const int64_t base = BASE_UNLOCK_STAGE[row()];
    if (m_nLevel == 0) return static_cast<int>(base);
    // Gatling_Gun at level 10 needs 0 + 10 * 8 - 50 = stage 30; at level 1 the result is -42.
    return IntLimits::clampToInt(base + static_cast<int64_t>(m_nLevel) * UNLOCK_STEP[row()] - UNLOCK_STAGE_LEAD);
}

int Skill::getPrice() const {
    // Stages 0 to 49 give 1, stage 50 gives 2. The price cap below does not apply here.
    if (m_eSkillType == Throw_Grenade) return Player::getInstance()->Stage() / GRENADE_PRICE_STAGES + 1;
    const int64_t level = m_nLevel;
    const int64_t base = BASE_PRICE[row()];
    const int64_t step = PRICE_STEP[row()];
    int64_t price;
    // For a buff at level 10 the jump equals the ten plain steps it replaces, 300 + 2000 = 2300;
    // level 11 then costs 2600 instead of 2500.
    if (row() <= MP_Buff && level >= BUFF_DEAR_FROM_LEVEL)
        price = base + BUFF_DEAR_JUMP + (step + BUFF_DEAR_EXTRA_STEP) * (level - BUFF_DEAR_FROM_LEVEL);
    else
        price = base + level * step;
    return IntLimits::clampToInt(std::min<int64_t>(price, PRICE_CAP));
}

int Skill::getCost() const { return MANA_COST[row()]; }

float Skill::getCoolDown() const { return COOL_DOWN[row()]; }

float Skill::getDuration() const { return DURATION[row()]; }

int Skill::getMaxLv() const { return MAX_LEVEL[row()]; }

int Skill::getHeroState() const { return HERO_STATE[row()]; }

int Skill::applyWeaponAdditionalSkill(WeaponInterface* weapon) const {
    if (!weapon) return 0;
    const auto bonus = weapon->additionSkill();
    const auto it = bonus.find(m_eSkillType);
    return it == bonus.end() ? 0 : it->second;
}

void Skill::upgrade() {
    // Without a valid type the name, and so the store key, would be empty; at INT_MAX the
    // increment would overflow.
    if (!isValidType() || m_nLevel == INT_MAX) return;
    ++m_nLevel;
    auto& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(getName(), m_nLevel);
    store.flush();
}

void Skill::Deserialize() {
    if (!isValidType() || m_eSkillType == Throw_Grenade) return;
    m_nLevel = StoredValue::readInteger("Skill", getName(), 0, 0, getMaxLv());
    // Every player starts owning these two.
    if ((m_eSkillType == Strength_Buff || m_eSkillType == Gatling_Gun) && m_nLevel < 1) m_nLevel = 1;
}

void Skill::DeserializeSkills() {
    auto& skills = Player::getInstance()->m_vSkills;
    for (int type = 0; type < TYPE_COUNT; ++type) {
        Skill* skill = CreateSkill(static_cast<SkillType>(type));
        if (!skill) continue;
        skill->Deserialize();
        // CreateSkill() returns an autoreleased object; this reference keeps it alive after the
        // pool drains. A second run would append another set.
        skill->retain();
        skills.push_back(skill);
    }
}
