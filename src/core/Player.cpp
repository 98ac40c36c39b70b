#include "core/Player.h"

#include "catalogue/Achievement.h"
#include "catalogue/HandGun.h"
#include "catalogue/Jewel.h"
#include "catalogue/RocketLauncher.h"
#include "catalogue/ShotGun.h"
#include "catalogue/Skill.h"
#include "catalogue/Weapon.h"
#include "core/GameStatics.h"
#include "core/IntLimits.h"
#include "core/JniUtil.h"
#include "core/StoredValue.h"
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <cstdint>
#include <memory>
#include <string>

static const GameStatics::Registration s_statics("Player", &Player::resetStatics);

namespace {

constexpr const char* OWNER = "Player";

engine::KeyValueStore& store() {
    return engine::KeyValueStore::getInstance();
}

std::unique_ptr<Player>& instanceSlot() {
    static std::unique_ptr<Player> s_ptrInstance;
    return s_ptrInstance;
}

void save(int& field, int value, const char* key, bool flush) {
    field = value;
    store().setIntegerForKey(key, value);
    if (flush) store().flush();
}

void save(bool& field, bool value, const char* key, bool flush) {
    field = value;
    store().setBoolForKey(key, value);
    if (flush) store().flush();
}

// The previous-id key remembers the last real id, so clearing the marker (-1) leaves it alone.
void saveNewID(int& field, int id, const char* key, const char* previousKey) {
    if (id != Player::NO_NEW_ID) store().setIntegerForKey(previousKey, id);
    save(field, id, key, true);
}

// A new-item marker names an object of its list. A stored id past the list (a damaged store file)
// would send the tabs that look the object up out of bounds, so it reads as "none".
int checkedNewID(int id, size_t listSize, const char* key) {
    if (id == Player::NO_NEW_ID || (id >= 0 && static_cast<size_t>(id) < listSize)) return id;
    engine::logWarning(std::string("Player: stored ") + key + " " + std::to_string(id) +
                       " names no item of " + std::to_string(listSize) + "; read as none");
    return Player::NO_NEW_ID;
}

template <class T> void releaseAll(std::vector<T*>& objects) {
    for (T* object : objects)
        if (object) object->release();
    objects.clear();
}

} // namespace

Player* Player::getInstance() {
    auto& slot = instanceSlot();
    if (!slot) slot.reset(new Player());
    return slot.get();
}

void Player::resetStatics() {
    instanceSlot().reset();
}

Player::~Player() {
    releaseCatalogues();
}

void Player::releaseCatalogues() {
    releaseAll(m_vSkills);
    releaseAll(m_vWeapons);
    releaseAll(m_vJewels);
    releaseAll(m_vAchievements);
}

void Player::Deserialize() {
    // A second load would append a second set of catalogue objects and shift every list position.
    if (m_bDeserialized) {
        engine::logWarning("Player: the profile is already loaded; second load ignored");
        return;
    }
    m_bDeserialized = true;
    auto& kv = store();

    m_strength.Deserialize();
    m_critical.Deserialize();
    m_hp.Deserialize();
    m_mp.Deserialize();

    // Every stored number is held to the range its rules allow (one warning, nothing written).
    m_nGrenade = StoredValue::readInteger(OWNER, GRENADE, DEFAULT_GRENADE, 0);
    m_nCoin = StoredValue::readInteger(OWNER, COIN, DEFAULT_COIN, 0);
    m_nCrystal = kv.getIntegerForKey(CRYSTAL, DEFAULT_CRYSTAL);
    if (m_nCrystal > MAX_TRUSTED_CRYSTAL) {
        engine::logWarning("Player: stored crystals " + std::to_string(m_nCrystal) + " exceed " +
                           std::to_string(MAX_TRUSTED_CRYSTAL) + "; coins and crystals reset to 0");
        changeCurrency(m_nCrystal, -static_cast<int64_t>(m_nCrystal), true);
        changeCurrency(m_nCoin, -static_cast<int64_t>(m_nCoin), true);
    } else {
        m_nCrystal = StoredValue::heldToRange(OWNER, CRYSTAL, m_nCrystal, 0, MAX_TRUSTED_CRYSTAL);
    }

    m_nStage = StoredValue::readInteger(OWNER, STAGE, DEFAULT_STAGE, 1, MAX_STAGE);
    m_bWeaponNew = kv.getBoolForKey(WEAPON_NEW, false);
    m_nWeaponNewID = kv.getIntegerForKey(WEAPON_NEW_ID, NO_NEW_ID);
    m_bSkillNew = kv.getBoolForKey(SKILL_NEW, false);
    m_nSkillNewID = kv.getIntegerForKey(SKILL_NEW_ID, NO_NEW_ID);
    m_nTutorialStep =
        StoredValue::readInteger(OWNER, TUTORIAL_STEP, DEFAULT_TUTORIAL_STEP, FIRST_TUTORIAL_STEP, TUTORIAL_DONE_STEP);
    m_bSoundEffect = kv.getBoolForKey(SOUND, true);
    m_bMusicEffect = kv.getBoolForKey(MUSIC, true);
    m_bShowAd = kv.getBoolForKey(SHOW_AD, true);
    m_bJewelNew = kv.getBoolForKey(JEWEL_NEW, false);
    m_nJewelNewID = kv.getIntegerForKey(JEWEL_NEW_ID, NO_NEW_ID);
    for (int product = FIRST_OFFER_PRODUCT; product <= LAST_OFFER_PRODUCT; ++product) {
        const char* key = OFFER_REQUESTS[product - FIRST_OFFER_PRODUCT];
        // A damaged count below zero would swallow the answer to the next real request.
        m_nOfferRequests[product - FIRST_OFFER_PRODUCT] = StoredValue::readInteger(OWNER, key, 0, 0);
    }

    loadCatalogues();
    m_nWeaponNewID = checkedNewID(m_nWeaponNewID, m_vWeapons.size(), WEAPON_NEW_ID);
    m_nSkillNewID = checkedNewID(m_nSkillNewID, m_vSkills.size(), SKILL_NEW_ID);
    m_nJewelNewID = checkedNewID(m_nJewelNewID, m_vJewels.size(), JEWEL_NEW_ID);

    // A run that plays without saving tells the host its purchases are stored only once their
    // credit has reached the stored files.
    store().setCreditLandedListener([] { JniUtil::checkBuyCache(true); });
    checkPurchasedCache();
}

// ---- The catalogue loaders -------------------------------------------------------------------
// Order matters: every tab and the battle address the objects by list position, and later
// catalogues (skills, achievements) read the guns and jewels loaded before them.
void Player::loadCatalogues() {
    HandGun::DeserializeHandGun();
    ShotGun::DeserializeShotGun();
    RocketLauncher::DeserializeRocketLauncher();
    Skill::DeserializeSkills();
    Jewel::DeserializeJewels();
    Achievement::DeserializeAchievements();
}

// ---- Currencies ------------------------------------------------------------------------------

// A stored balance near the integer limit plus income must not wrap into a debt (or into
// undefined behaviour): the sum stops at the limit. The delta is wide so that the start-up reset
// can take back any stored balance, even the lowest int, whose negation has no int.
void Player::changeCurrency(int& field, int64_t delta, bool save) {
    const int64_t sum = static_cast<int64_t>(field) + delta;
    field = IntLimits::clampToInt(sum);
    if (field != sum)
        engine::logWarning("Player: currency " + std::to_string(sum) + " is out of range; held at the limit");
    if (!save) {
        m_bCurrencySaved = false;
        return;
    }
    // Only a balance that reaches the stored files is reported stored: a run that plays without
    // saving keeps the host's purchases unconfirmed until its credit has landed.
    if (!m_bCurrencySaved && storeSaves()) {
        m_bCurrencySaved = true;
        JniUtil::checkBuyCache(true);
    }
    writeCurrencies();
}

bool Player::storeSaves() {
    return store().storedState() == engine::KeyValueStore::StoredState::Read;
}

void Player::writeCurrencies() {
    auto& kv = store();
    kv.setIntegerForKey(COIN, m_nCoin);
    kv.setIntegerForKey(CRYSTAL, m_nCrystal);
    kv.flush();
}

void Player::upgradeCoin(int delta, bool save) {
    changeCurrency(m_nCoin, delta, save);
}

void Player::upgradeCrystal(int delta, bool save) {
    changeCurrency(m_nCrystal, delta, save);
}

void Player::flushCoinCrystal() {
    if (m_bCurrencySaved) return;
    if (storeSaves()) {
        m_bCurrencySaved = true;
        JniUtil::checkBuyCache(true);
    }
    writeCurrencies();
}

void Player::checkPurchasedCache() {
    JniUtil::checkBuyCache(m_bCurrencySaved);
}

// ---- Everything else -------------------------------------------------------------------------

void Player::updateGrenade(int delta, bool flush) {
    save(m_nGrenade, IntLimits::saturatingAdd(m_nGrenade, delta), GRENADE, flush);
}

void Player::upgradeStage() {
    save(m_nStage, IntLimits::saturatingAdd(m_nStage, 1), STAGE, true);
}

void Player::updateWeaponNew(bool isNew) {
    save(m_bWeaponNew, isNew, WEAPON_NEW, false);
}

void Player::updateWeaponNewID(int id) {
    saveNewID(m_nWeaponNewID, id, WEAPON_NEW_ID, WEAPON_PREVIOUS_NEW_ID);
}

void Player::updateSkillNew(bool isNew) {
    save(m_bSkillNew, isNew, SKILL_NEW, false);
}

void Player::updateSkillNewID(int id) {
    saveNewID(m_nSkillNewID, id, SKILL_NEW_ID, SKILL_PREVIOUS_NEW_ID);
}

void Player::updateJewelNew(bool isNew) {
    save(m_bJewelNew, isNew, JEWEL_NEW, true);
}

void Player::updateJewelNewID(int id) {
    save(m_nJewelNewID, id, JEWEL_NEW_ID, true);
}

void Player::updateTutorialStep(int step) {
    save(m_nTutorialStep, step, TUTORIAL_STEP, false);
}

void Player::updateSoundEffect(bool on) {
    save(m_bSoundEffect, on, SOUND, true);
}

void Player::updateMusicEffect(bool on) {
    save(m_bMusicEffect, on, MUSIC, true);
}

int Player::OfferRequests(int product) const {
    return isOfferProduct(product) ? m_nOfferRequests[product - FIRST_OFFER_PRODUCT] : 0;
}

void Player::updateOfferRequests(int product, int delta) {
    if (!isOfferProduct(product)) return;
    int& requests = m_nOfferRequests[product - FIRST_OFFER_PRODUCT];
    const int value = IntLimits::saturatingAdd(requests, delta);
    save(requests, value < 0 ? 0 : value, OFFER_REQUESTS[product - FIRST_OFFER_PRODUCT], true);
}

void Player::paymentDone() {
    if (!m_bShowAd) return;
    m_bShowAd = false;
    store().setBoolForKey(SHOW_AD, false);
    store().creditBool(SHOW_AD, false);
}

void Player::upgradeCoinFromHost(int delta, bool save) {
    upgradeCoin(delta, save);
    store().creditInteger(COIN, delta, DEFAULT_COIN);
}

void Player::upgradeCrystalFromHost(int delta, bool save) {
    upgradeCrystal(delta, save);
    store().creditInteger(CRYSTAL, delta, DEFAULT_CRYSTAL);
}

void Player::updateGrenadeFromHost(int delta) {
    updateGrenade(delta, true);
    store().creditInteger(GRENADE, delta, DEFAULT_GRENADE);
}

void Player::creditGunFromHost(int weaponIndex) {
    if (weaponIndex < 0 || static_cast<size_t>(weaponIndex) >= m_vWeapons.size() || !m_vWeapons[weaponIndex]) return;
    store().creditBool(m_vWeapons[static_cast<size_t>(weaponIndex)]->getWeaponTag(), true);
}
