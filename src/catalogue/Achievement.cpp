/*
 * Counts what the player does towards tiered goals, announces a tier when its goal is met and pays
 * crystals when it is claimed. CheckAchievement uses the type as an index into the player's
 * achievement list, so DeserializeAchievements has to fill that list first; until then reports are
 * dropped. A tier passes from in progress to reached, which shows the prompt, and then to claimed,
 * which raises m_nLevel and opens the next tier. Progress and claimed level are stored under
 * separate keys, while the in-progress flag is worked out again on load.
 */
#include "catalogue/Achievement.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "catalogue/HeroProperty.h"
#include "catalogue/Jewel.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/GameStatics.h"
#include "core/IntLimits.h"
#include "core/Cover.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "core/StoredValue.h"
#include "engine/action/DelayTime.h"
#include "engine/action/MoveTo.h"
#include "engine/action/RemoveSelf.h"
#include "engine/action/Sequence.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/node/Label.h"
#include "engine/node/Scene.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/MainMenu.h"

static const GameStatics::Registration s_statics("Achievement", &Achievement::resetStatics);

engine::Sprite* Achievement::m_ptrAchievementSprite = nullptr;
bool Achievement::s_bHoldBattleCounts = false;

namespace {

engine::KeyValueStore& store() { return engine::KeyValueStore::getInstance(); }

// The prompt shown last is kept (one reference) until the next one replaces it.
void keepPrompt(engine::Sprite* prompt) {
    // Retain comes before release so that passing the sprite already held cannot drop its last
    // reference.
    if (prompt) prompt->retain();
    if (Achievement::m_ptrAchievementSprite) Achievement::m_ptrAchievementSprite->release();
    Achievement::m_ptrAchievementSprite = prompt;
}

engine::Sprite* frameSprite(const std::string& name) {
    auto& cache = engine::SpriteFrameCache::getInstance();
    // The prompt may come up in any scene, so its sheet is loaded on first need.
    if (!cache.getSpriteFrameByName(name)) cache.addSpriteFramesWithFile(Achievement::PROMPT_SHEET);
    return engine::Sprite::createWithSpriteFrameName(name);
}

} // namespace

Achievement* Achievement::create() { return engine::createAutoreleased<Achievement>(); }

Achievement* Achievement::createAchievement(AchievementType type) {
    if (type < 0 || type >= TYPE_COUNT) return nullptr;
    Achievement* achievement = create();
    if (achievement) achievement->m_eAchievementType = type;
    return achievement;
}

std::string Achievement::getAchievementName() const { return isValidType() ? NAME[m_eAchievementType] : ""; }

std::string Achievement::getAchievementLvName() const { return getAchievementName() + LEVEL_KEY_SUFFIX; }

// m_nLevel is the last tier claimed, so the tier being worked on is one further: -1 gives column 0
// and 3 gives column 4. With everything claimed, 4 would give 5 and is clamped back to the last
// column.
int Achievement::tierColumn() const { return std::clamp(m_nLevel + 1, 0, LAST_LEVEL); }

// INT_MAX keeps an object without a valid type from being reached by any ordinary count.
int Achievement::goal() const { return isValidType() ? GOAL[m_eAchievementType][tierColumn()] : INT_MAX; }

int Achievement::getAchieveReward() const {
    switch (m_eAchievementType) {
    case AllSkill: return REWARD_ALL_SKILL[tierColumn()];
    case HPRecover:
    case MPRecover: return REWARD_RECOVER[tierColumn()];
    default: return isValidType() ? REWARD_OTHER[tierColumn()] : 0;
    }
}

// For AllSkill the status is a number of skills and goal() is a skill level, so the two are not
// compared. In the second tier, goal() is 3 and the status must be 12, meaning twelve skills at
// level 3 or higher.
bool Achievement::checkIfAchieved() const {
    if (m_eAchievementType == AllSkill) return m_nStatus == ALL_SKILL_COUNT;
    return m_nStatus >= goal();
}

bool Achievement::isCountedInBattle() const {
    switch (m_eAchievementType) {
    case MonsterKiller:
    case FlameAndBBQ:
    case CombineSkillRelease:
    case MoneyTotal:
    case HPRecover:
    case MPRecover:
    case ComboNumber: return true;
    default: return false;
    }
}

int Achievement::countSkillsAtLevel(int level) const {
    int count = 0;
    for (const Skill* skill : Player::getInstance()->m_vSkills)
        if (skill && skill->getSkillType() != Skill::Throw_Grenade && skill->getLevel() >= level) ++count;
    return count;
}

// The kind decides what `value` means. ComboNumber keeps the best, so 120 followed by 80 stays
// 120; AllSkill ignores `value` and recounts the player's skills against the current tier's level;
// the others add it. A value of 0 therefore rechecks a kind without adding progress, which claim()
// relies on.
void Achievement::updateAchievement(int value) {
    switch (m_eAchievementType) {
    case ComboNumber: m_nStatus = std::max(m_nStatus, value); break;
    case AllSkill: m_nStatus = countSkillsAtLevel(goal()); break;
    default: m_nStatus = IntLimits::saturatingAdd(m_nStatus, value); break;
    }
    // A store flush per kill would stall the battle; those counts are saved when it ends. The
    // same kinds counted outside a battle (coins bought, a daily award) must not wait for a
    // battle that may never come.
    if (isCountedInBattle() && s_bHoldBattleCounts) return;
    saveCurrentStatus2UserDefault();
}

void Achievement::saveCurrentStatus2UserDefault() {
    if (!isValidType()) return;
    store().setIntegerForKey(getAchievementName(), m_nStatus);
    store().flush();
}

// Sets the flag back to in progress even if the next goal is already met; the check that follows
// in claim() finds that out. The level is written here but not flushed, which is left to the
// caller.
void Achievement::upgradeAchievementLv() {
    if (!isValidType() || m_nLevel >= LAST_LEVEL) return;
    ++m_nLevel;
    m_bInProgress = true;
    store().setIntegerForKey(getAchievementLvName(), m_nLevel);
}

void Achievement::Deserialize() {
    if (!isValidType()) return;
    // Progress counts up from 0; the stage count is a stage, and the skill count counts skills.
    const int most = m_eAchievementType == StagePass  ? Player::MAX_STAGE
                     : m_eAchievementType == AllSkill ? ALL_SKILL_COUNT
                                                      : INT_MAX;
    m_nStatus = StoredValue::readInteger("Achievement", getAchievementName(), 0, 0, most);
    m_nLevel = StoredValue::readInteger("Achievement", getAchievementLvName(), NOTHING_CLAIMED, NOTHING_CLAIMED, LAST_LEVEL);
    // Must follow both reads, because goal() depends on m_nLevel. A tier reached but not claimed
    // before the game closed becomes claimable again here, without a second prompt.
    m_bInProgress = m_eAchievementType == AllSkill ? m_nStatus != ALL_SKILL_COUNT : m_nStatus < goal();
}

bool Achievement::CheckAchievement(AchievementType type, int value) {
    auto& list = Player::getInstance()->m_vAchievements;
    if (type < 0 || static_cast<size_t>(type) >= list.size() || !list[static_cast<size_t>(type)]) return false;
    Achievement* achievement = list[static_cast<size_t>(type)];
    if (achievement->m_nLevel >= LAST_LEVEL) return false;
    // Progress is counted before the in-progress test, so it goes on growing towards later tiers
    // while a reached tier waits to be claimed.
    achievement->updateAchievement(value);
    if (!achievement->m_bInProgress) return false;
    if (!achievement->checkIfAchieved()) return false;
    // Clearing the flag limits the prompt to one per tier. At 299 kills, one more returns true and
    // shows it; the next makes 301 and returns false at the in-progress test.
    achievement->m_bInProgress = false;
    showPrompt(achievement);
    return true;
}

void Achievement::showPrompt(Achievement* achievement) {
    engine::Sprite* prompt = achievement->createAchievementSprite();
    // In the menu the prompt lies on the menu and its tab shows the "new" mark; anywhere else
    // (the battle) on the running scene.
    MainMenu* menu = MainMenu::s_ptrMainMenu;
    engine::Node* host = menu ? static_cast<engine::Node*>(menu) : engine::Director::getInstance().getRunningScene();
    if (menu) menu->showAchievementTabNew();
    if (!prompt || !host) return;
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    prompt->setPosition(visible.width / 2.f + PROMPT_X_OFFSET, visible.height + PROMPT_START_ABOVE);
    host->addChild(prompt, PROMPT_Z_ORDER);
    // Animates m_ptrAchievementSprite, which createAchievementSprite has just set to this same
    // prompt.
    achievement->playPropmtAchievementAnimation();
}

bool Achievement::claim() {
    if (!isValidType() || !isClaimable()) return false;
    // Read before the level goes up, since the reward depends on the current tier. A first
    // MonsterKiller claim pays 1 crystal; read afterwards it would be 2.
    const int reward = getAchieveReward();
    Player::getInstance()->upgradeCrystal(reward, true);
    upgradeAchievementLv();
    // The crystals paid count towards CrystalTotal too. When that is the achievement being
    // claimed, this call already checks its new tier, so the last check is skipped for it.
    CheckAchievement(CrystalTotal, reward);
    // CheckAchievement returns before saving once CrystalTotal is finished, so the new level is
    // flushed here in any case.
    store().flush();
    // With 2500 kills, claiming the 300 tier opens the 2000 tier, which this call finds reached
    // and makes claimable at once.
    if (m_eAchievementType != CrystalTotal) CheckAchievement(m_eAchievementType, 0);
    return true;
}

void Achievement::init1stTimeAchievement() {
    auto& kv = store();
    // A nonzero stage count marks a profile that already has progress, so later counts are not
    // overwritten by the seeds.
    if (kv.getIntegerForKey(NAME[StagePass], 0) != 0) return;
    Player* player = Player::getInstance();
    auto seed = [&kv](AchievementType type, int value) { kv.setIntegerForKey(NAME[type], value); };
    seed(LifeLV, player->m_hp.getLevel());
    seed(StrengthLV, player->m_strength.getLevel());
    seed(ManaLV, player->m_mp.getLevel());
    seed(CriticLV, player->m_critical.getLevel());
    // Coins and crystals are credited from the present balance, so what was spent earlier is not
    // included.
    seed(MoneyTotal, player->Coin());
    seed(CrystalTotal, player->Crystal());
    seed(StagePass, player->Stage());
    int guns = 0;
    for (const Weapon* weapon : player->m_vWeapons)
        if (weapon && weapon->isUnlocked()) ++guns;
    seed(GunNumber, guns);
    int jewelKinds = 0;
    for (const Jewel* jewel : player->m_vJewels)
        if (jewel && jewel->getJewelCount() >= 0) ++jewelKinds;
    seed(JewelCollect, jewelKinds);
    // Level 1 is the first AllSkill tier's goal, the one that applies while nothing is claimed.
    int skills = 0;
    for (const Skill* skill : player->m_vSkills)
        if (skill && skill->getSkillType() != Skill::Throw_Grenade && skill->getLevel() >= 1) ++skills;
    seed(AllSkill, skills);
    kv.flush();
}

// Seeding comes first so that Deserialize reads the credited values. Entries are appended in type
// order because CheckAchievement indexes by type; a list that already held entries would put the
// new ones at the wrong indexes.
void Achievement::DeserializeAchievements() {
    init1stTimeAchievement();
    auto& list = Player::getInstance()->m_vAchievements;
    for (int type = 0; type < TYPE_COUNT; ++type) {
        Achievement* achievement = createAchievement(static_cast<AchievementType>(type));
        if (!achievement) continue;
        achievement->Deserialize();
        // The created object is autoreleased, so this reference is what keeps it alive in the
        // player's list.
        achievement->retain();
        list.push_back(achievement);
    }
}

// Without the prompt frame there is no prompt, and the one kept before stays. A missing badge,
// icon, title or label only leaves out that part.
engine::Sprite* Achievement::createAchievementSprite() {
    if (!isValidType()) return nullptr;
    const bool chinese = Cover::isChinese();
    engine::Sprite* prompt = frameSprite(chinese ? PROMPT_FRAME_CN : PROMPT_FRAME);
    if (!prompt) return nullptr;
    prompt->setAnchorPoint({0.5f, 0.5f});
    const engine::Size size = prompt->getContentSize();

    // The badge sits at the left end, the title over the middle, the goal text under it.
    if (engine::Sprite* back = frameSprite(PROMPT_BACK_FRAME)) {
        const engine::Size backSize = back->getContentSize();
        if (engine::Sprite* icon = frameSprite(ICON_FRAME[m_eAchievementType])) {
            icon->setPosition(backSize.width / 2.f + 1.f, backSize.height / 2.f + 10.f);
            back->addChild(icon);
        }
        back->setPosition(backSize.width / 2.f + 8.f, size.height / 2.f);
        prompt->addChild(back);
    }
    const std::string title = std::string(TITLE_FRAME_STEM[m_eAchievementType]) + (chinese ? "_cn.png" : ".png");
    if (engine::Sprite* titleSprite = frameSprite(title)) {
        titleSprite->setPosition(size.width / 2.f, size.height / 2.f + 14.f);
        prompt->addChild(titleSprite);
    }

    // The localised text only carries the number's place; it never reaches a printf.
    const int shownGoal = m_eAchievementType == StagePass ? goal() - 1 : goal();
    // StagePass stores the stage reached, so its first goal of 6 is shown as 5 stages passed.
    const std::string text = Util::formatNumber(MainMenu::getString(PROMPT_TEXT_KEY + std::to_string(m_eAchievementType)), shownGoal);
    if (engine::Label* label =
            engine::Label::create(text, chinese ? PROMPT_FONT_CN : MainMenu::EN_FONT_NAME, PROMPT_FONT_SIZE)) {
        label->setColor(ACHIEVE_COLOR);
        label->setAnchorPoint({0.5f, 0.5f});
        label->setPosition(size.width / 2.f, size.height / 2.f - 16.f);
        prompt->addChild(label);
    }

    // The level logged is the last one claimed, so reaching the first tier reports -1.
    JniUtil::flurryLogEvent(ANALYTICS_EVENT, getAchievementName(), std::to_string(m_nLevel));
    keepPrompt(prompt);
    return prompt;
}

void Achievement::playPropmtAchievementAnimation() {
    if (!m_ptrAchievementSprite) return;
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    const float x = visible.width / 2.f + PROMPT_X_OFFSET;
    // Gone once it is out of sight, so prompts do not pile up above the screen.
    m_ptrAchievementSprite->runAction(engine::Sequence::create(
        engine::MoveTo::create(PROMPT_IN_SECONDS, {x, visible.height - PROMPT_SHOWN_BELOW_TOP}),
        engine::DelayTime::create(PROMPT_STAY_SECONDS),
        engine::MoveTo::create(PROMPT_OUT_SECONDS, {x, visible.height + PROMPT_END_ABOVE}),
        engine::RemoveSelf::create()));
    Util::playSound(PROMPT_SOUND, false);
}

void Achievement::resetStatics() {
    keepPrompt(nullptr);
    s_bHoldBattleCounts = false;
}
