// Player: the one local profile: currencies, stage, switches, new-item markers and the catalogue lists.
#pragma once

#include "catalogue/HeroProperty.h"

#include <cstdint>
#include <string>
#include <vector>

class Hero;
class Skill;
class Weapon;
class Jewel;
class Achievement;

class Player {
public:
    // Store keys owned by the profile.
    static constexpr const char* GRENADE = "Grenade";
    static constexpr const char* COIN = "Coin";
    static constexpr const char* CRYSTAL = "Crystal";
    static constexpr const char* STAGE = "Stage";
    static constexpr const char* WEAPON_NEW = "WeaponNew";
    static constexpr const char* WEAPON_NEW_ID = "WeaponNewID";
    static constexpr const char* WEAPON_PREVIOUS_NEW_ID = "WeaponPreviousNewID";
    static constexpr const char* SKILL_NEW = "SkillNew";
    static constexpr const char* SKILL_NEW_ID = "SkillNewID";
    static constexpr const char* SKILL_PREVIOUS_NEW_ID = "SkillPreviousNewID";
    static constexpr const char* TUTORIAL_STEP = "TutorialStep";
    static constexpr const char* SOUND = "Sound";
    static constexpr const char* MUSIC = "Music";
    static constexpr const char* SHOW_AD = "ShowAd";
    static constexpr const char* JEWEL_NEW = "JewelNew";
    static constexpr const char* JEWEL_NEW_ID = "JewelNewID";
    // The weapon offer's store products (12 to 15) asked for and not yet answered, one count per
    // product, so that a yes is delivered however late it comes and never twice.
    static constexpr int FIRST_OFFER_PRODUCT = 12;
    static constexpr int LAST_OFFER_PRODUCT = 15;
    static constexpr const char* OFFER_REQUESTS[] = {"OfferRequests12", "OfferRequests13", "OfferRequests14",
                                                     "OfferRequests15"};

    // What a fresh profile starts with when the store has nothing.
    static constexpr int DEFAULT_GRENADE = 5;
    static constexpr int DEFAULT_COIN = 2000;
    static constexpr int DEFAULT_CRYSTAL = 10;
    static constexpr int DEFAULT_STAGE = 1;
    static constexpr int DEFAULT_TUTORIAL_STEP = 1;
    static constexpr int NO_NEW_ID = -1;
    // A stored crystal count above this cannot have been earned: both currencies are wiped.
    static constexpr int MAX_TRUSTED_CRYSTAL = 1000000;
    // The highest stage a stored profile may name: the battle's banner has room for four digits,
    // and every stage formula stays far from the int limits below it.
    static constexpr int MAX_STAGE = 9999;
    // The tutorial's stored step runs from -1 (the first menu lesson) to one past its last step.
    static constexpr int FIRST_TUTORIAL_STEP = -1;
    static constexpr int TUTORIAL_DONE_STEP = 47;

    // Created on first use, lives until process exit.
    static Player* getInstance();

    // Tests only: drops the profile (releasing its catalogue objects) so that the next
    // getInstance() builds a fresh one over whatever store the test has set up. The game never
    // calls it: in the game the profile is loaded once and lives as long as the process.
    static void resetStatics();

    // Start-up load of every persisted value, the catalogues included. Runs once per process:
    // it appends to the catalogue lists and never clears them, so a second call is refused.
    void Deserialize();

    // --- read accessors ---
    int Coin() const { return m_nCoin; }
    int Crystal() const { return m_nCrystal; }
    int Grenade() const { return m_nGrenade; }
    int Stage() const { return m_nStage; }
    bool WeaponNew() const { return m_bWeaponNew; }
    int WeaponNewID() const { return m_nWeaponNewID; }
    bool SkillNew() const { return m_bSkillNew; }
    int SkillNewID() const { return m_nSkillNewID; }
    int TutorialStep() const { return m_nTutorialStep; }
    bool SoundEffect() const { return m_bSoundEffect; }
    bool MusicEffect() const { return m_bMusicEffect; }
    bool JewelNew() const { return m_bJewelNew; }
    int JewelNewID() const { return m_nJewelNewID; }
    bool HasNotPaidYet() const { return m_bShowAd; }
    static constexpr bool isOfferProduct(int product) {
        return product >= FIRST_OFFER_PRODUCT && product <= LAST_OFFER_PRODUCT;
    }
    // Purchases of offer product `product` the store has not answered yet; 0 for other products.
    int OfferRequests(int product) const;
    // True when the balance in memory is also the balance in the store.
    bool CurrencySaved() const { return m_bCurrencySaved; }

    // --- mutators ---
    // save = false is for battle income and host credits: nothing is written until a later
    // saving change or flushCoinCrystal(), and the host is told the balance is unsaved.
    void upgradeCoin(int delta, bool save);
    void upgradeCrystal(int delta, bool save);
    void flushCoinCrystal();
    void checkPurchasedCache();
    void updateGrenade(int delta, bool flush);
    void upgradeStage();
    void updateWeaponNew(bool isNew);
    void updateWeaponNewID(int id);
    void updateSkillNew(bool isNew);
    void updateSkillNewID(int id);
    void updateJewelNew(bool isNew);
    void updateJewelNewID(int id);
    void updateTutorialStep(int step);
    void updateSoundEffect(bool on);
    void updateMusicEffect(bool on);
    void paymentDone();
    // One more (+1, before the store is asked) or one fewer (-1, an answer taken) request for
    // offer product `product`; never below 0. Written with a flush, so the request outlives the
    // process and lands in the same commit as what its answer delivers.
    void updateOfferRequests(int product, int delta);

    // What the host gives (a paid pack or offer, free coins, a login award) goes through these.
    // They change the profile as the plain mutators do, and in a run that plays without saving
    // (its stored files could not be read) they also keep the gift as the store's credit, which
    // reaches the stored profile once its files read, exactly once (KeyValueStore::creditInteger).
    void upgradeCoinFromHost(int delta, bool save);
    void upgradeCrystalFromHost(int delta, bool save);
    void updateGrenadeFromHost(int delta);
    // The gun is unlocked by the menu (Weapon::unLock); this keeps only the credit.
    void creditGunFromHost(int weaponIndex);

    // --- catalogue state, filled by the catalogue loaders during Deserialize ---
    HeroProperty m_strength{HeroProperty::Strength};
    HeroProperty m_hp{HeroProperty::HP};
    HeroProperty m_mp{HeroProperty::MP};
    HeroProperty m_critical{HeroProperty::Critical};
    // Owned by the menu and the battle scene, not by the profile; null between them.
    Hero* m_ptrHero = nullptr;
    // Each list holds one reference to each of its objects (taken by the loader that appends
    // it); the profile gives them back when it goes.
    std::vector<Skill*> m_vSkills;             // by Skill::SkillType
    std::vector<Weapon*> m_vWeapons;           // kind x 10 + number - 1
    std::vector<std::string> m_vTips;          // loading-screen tips, current language
    std::vector<Jewel*> m_vJewels;             // type x 5 + grade
    std::vector<Achievement*> m_vAchievements; // by Achievement::AchievementType

    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;
    ~Player();

private:
    Player() = default;
    void changeCurrency(int& field, int64_t delta, bool save);
    // Whether what the profile writes reaches the stored files in this run.
    static bool storeSaves();
    void writeCurrencies();
    void loadCatalogues();
    void releaseCatalogues();

    bool m_bShowAd = true;
    int m_nCoin = 0;
    int m_nCrystal = 0;
    int m_nStage = 1;
    int m_nGrenade = 0;
    bool m_bWeaponNew = false;
    bool m_bSkillNew = false;
    int m_nTutorialStep = 0;
    bool m_bSoundEffect = true;
    bool m_bMusicEffect = true;
    int m_nWeaponNewID = NO_NEW_ID;
    int m_nSkillNewID = NO_NEW_ID;
    bool m_bJewelNew = false;
    int m_nJewelNewID = NO_NEW_ID;
    int m_nOfferRequests[LAST_OFFER_PRODUCT - FIRST_OFFER_PRODUCT + 1] = {};
    bool m_bCurrencySaved = false;
    bool m_bDeserialized = false;
};
