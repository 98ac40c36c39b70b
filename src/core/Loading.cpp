#include "core/Loading.h"

#include "battle/BattleField.h"
#include "battle/Hero.h"
#include "core/GameStatics.h"
#include "core/JniUtil.h"
#include "core/Notice.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/RepeatForever.h"
#include "engine/action/RotateBy.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/audio/Audio.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/LifecycleListener.h"
#include "engine/event/TouchListener.h"
#include "engine/node/Layer.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/Files.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/ui/Text.h"
#include "core/Cover.h"
#include "menu/MainMenu.h"

#include <algorithm>

static const GameStatics::Registration s_statics("Loading", &Loading::resetStatics);

// Set by init() and cleared by the destructor, so it stays non-null for the overlay's whole life,
// including the time between the replacement request and the old scene's end.
Loading* Loading::s_ptrLoading = nullptr;
bool Loading::s_bIsBattleFieldToMainMenu = false;

const std::vector<std::string> Loading::s_vMainMenuResource = {
    "Weapon/Weapon.png",
    "Battle/atom_effect.png",
    "Hero/Buff/BuffEffect.png",
    "MainMenu/MainMenu0.png",
    "MainMenu/SkillTab/SkillTab0.png",
    "MainMenu/ShopTab/ShopTab0.png",
    "MainMenu/HeroTab/HeroTab0.png",
    "MainMenu/GunTab/GunTab0.png",
    "MainMenu/JewelTab/JewelTab0.png",
    "MainMenu/AchievementTab/AchievementTab0.png",
    "MainMenu/SignInLayer/SignInLayer0.png",
    "MainMenu/SignInLayer/signin.png",
    "MainMenu/RecommendWeaponLayer/RecommendWeaponLayer0.png",
    // What building the menu would otherwise read and decode in the frame it slides in: the
    // layouts' sheets and digits (the menu's own layout takes the coin and crystal icons from
    // the battle's bottom bar), its backgrounds, the achievement prompt, the tutorial's sheet.
    "BattleField_UIBottom_1/BattleField_UIBottom0.png",
    "Achievement/achievement.png",
    "MainMenu/num_stage.png",
    "MainMenu/background.png",
    "MainMenu/backwithgird.jpg",
    "MainMenu/backwithgrid_r.jpg",
    "MainMenu/MenuCaptions.png",
    "ControlButton/HeroControl.png",
    "MainMenu/tab_names.png",
    "MainMenu/JewelTab/JewelTab1.png",
    "Tutorial/tutorail.png",
    // The pictures of the menu's digit labels.
    "MainMenu/num_coin.png",
    "MainMenu/num_crystal.png",
    "MainMenu/num_price.png",
    "MainMenu/HeroTab/ui_09.png",
    "MainMenu/tab_cost_digits.png",
    "MainMenu/SkillTab/skill_level_digits.png",
    "MainMenu/ShopTab/num_cost.png",
    "MainMenu/AchievementTab/num_percent.png",
    "MainMenu/SignInLayer/num_reward.png",
    "MainMenu/RecommendWeaponLayer/num_price.png",
};

// However many files stand here, together they add one to the arrival count, not one each.
const std::vector<std::string> Loading::s_vMainMenuArmatures = {
    "Hero/StandBy/daiji.ExportJson",
    "Hero/Shoot/zhanzhedashouqiangpao.ExportJson",
    "Hero/UI/ui1.ExportJson",
    "Hero/UI/ui2.ExportJson",
    "Hero/UI/ui3.ExportJson",
    "Hero/Buff/buff.ExportJson",
    "Hero/BBQ/bbq.ExportJson",
    "Hero/TopGun/shuaiqiang.ExportJson",
    "Hero/LaserCannon/zhaohuan.ExportJson",
    "MainMenu/JewelTab/JewelEvolveAnimation/JewelEvolveAnimation.ExportJson",
};

// battleTextures() appends this list last, and enterBattleField() relies on that to tell monster
// textures from common ones.
const std::vector<std::string> Loading::s_vBattleFieldResource = {
    "MainMenu/SkillTab/SkillTab0.png",
    "ControlButton/HeroControl.png",
    "Battle/bleeding.png",
    "Battle/common_effect.png",
    "BattleField_UIBottom_1/BattleField_UIBottom0.png",
    "Battle/monster_coin.png",
    "Weapon/grenade_explode.png",
    "ReviveLayer/ReviveLayer0.png",
};

const std::vector<std::string> Loading::s_vBattleFieldArmatures = {
    "Hero/Shoot/daqiangpao.ExportJson",
    "Hero/Run/pao.ExportJson",
    "Hero/Attacked/beiji.ExportJson",
    "Hero/Dead/siwang.ExportJson",
    "Hero/Victory/victory.ExportJson",
    "Battle/huoyanz.ExportJson",
    "Hero/ThrowGrenade/throwGrenade.ExportJson",
};

// The row number is the monster group, and battleTextures() loads rows from 0 up to the chosen
// one, so the order of rows matters. MONSTER_GROUPS must not exceed the number of rows, because
// the rows are indexed without another check.
const std::vector<std::vector<std::string>> Loading::s_vBattleFieldMonsterResource = {
    {"Monster/zombie/zombie.png"},
    {"Monster/goblin/goblin.png"},
    {"Monster/ghost/monster_ghost.png"},
    {"Monster/vampire/monster_vampire.png"},
    {"Monster/naga/monster_naga.png", "Monster/naga/naga_effect.png"},
    {"Monster/laser/monster_laser1.png", "Monster/laser/monster_laser2.png"},
    {"Monster/boss/monster_boss1.png", "Monster/boss/monster_boss2.png"},
    {"Monster/dragon/monster_dragon1.png", "Monster/dragon/monster_dragon2.png", "Monster/dragon/dragon_effect.png"},
    {"Monster/iceDragon/ice_effect.png"},
};

// Only forgets the overlay; the layer that holds it still owns it.
void Loading::resetStatics() {
    s_ptrLoading = nullptr;
    s_bIsBattleFieldToMainMenu = false;
}

// Fills the slots through which the menu and the battle start a pass, and through which the battle
// asks whether an overlay is up. The lambdas capture nothing, so they stay valid whichever scene
// is alive.
void Loading::installPasses() {
    MainMenu::s_leaveToBattle = [](engine::Layer* menu) { loading(MAIN_MENU_TO_BATTLE, menu); };
    BattleField::s_leaveToMainMenu = [](engine::Layer* battleField) { loading(BATTLE_TO_MAIN_MENU, battleField); };
    BattleField::s_loadingOverlayQuery = [] { return s_ptrLoading != nullptr; };
}

// --- the resource lists of a battle ----------------------------------------------------------

std::vector<std::string> Loading::battleArmatures() {
    std::vector<std::string> files = s_vBattleFieldArmatures;
    const int stage = Player::getInstance()->Stage();
    // The hero may be null; the stage alone then decides about the laser armature.
    const Hero* hero = Player::getInstance()->m_ptrHero;
    if (stage >= DEMON_EFFECT_FROM_STAGE) files.push_back(DEMON_EFFECT_ARMATURE);
    // The stage and the two cannon skills share one armature, so a single condition adds it at
    // most once.
    if (stage >= LASER_FROM_STAGE ||
        (hero && (hero->hasEquipedSkill(SKILL_LASER_CANNON) || hero->hasEquipedSkill(SKILL_POWER_CANNON))))
        files.push_back(LASER_ARMATURE);
    return files;
}

std::vector<std::string> Loading::battleTextures() {
    std::vector<std::string> files;
    const int kinds = BattleField::getMonsterChosen();
    // The bound is inclusive: a choice of 4 loads groups 0 to 4, which is 1+1+1+1+2 = 6 monster
    // textures. A negative choice still loads group 0, and one that is too large stops at the last
    // group.
    const int lastGroup = std::clamp(kinds, 0, MONSTER_GROUPS - 1);
    for (int group = 0; group <= lastGroup; ++group)
        files.insert(files.end(), s_vBattleFieldMonsterResource[group].begin(),
                     s_vBattleFieldMonsterResource[group].end());
    files.insert(files.end(), s_vBattleFieldResource.begin(), s_vBattleFieldResource.end());
    return files;
}

// --- a pass ----------------------------------------------------------------------------------

Loading* Loading::create() {
    return engine::createAutoreleased<Loading>();
}

void Loading::loading(LoadingLayer kind, engine::Layer* layer) {
    if (!layer) return;
    // One pass at a time: a second start while one runs would replace the scene twice.
    if (s_ptrLoading) return;
    Loading* overlay = create();
    if (!overlay) return;
    auto& files = engine::Files::getInstance();
    if (files.isFileExist(BACKDROP)) {
        if ((overlay->m_ptrBackdrop = engine::Sprite::create(BACKDROP))) layer->addChild(overlay->m_ptrBackdrop, BACKDROP_Z);
    }
    if (files.isFileExist(STUDIO_LOGO)) {
        if (engine::Sprite* logo = engine::Sprite::create(STUDIO_LOGO)) {
            logo->setAnchorPoint({0.f, 0.f});
            logo->setScale(Cover::STUDIO_LOGO_SCALE);
            layer->addChild(logo, BACKDROP_Z);
            overlay->m_ptrStudioLogo = logo;
        }
    }
    layer->addChild(overlay, OVERLAY_Z);
    overlay->layoutScreen();
    overlay->m_eKind = kind;
    switch (kind) {
    case TITLE_TO_MAIN_MENU:
        s_bIsBattleFieldToMainMenu = false;
        overlay->enterMainMenu();
        break;
    case MAIN_MENU_TO_BATTLE:
        s_bIsBattleFieldToMainMenu = false;
        overlay->enterBattleField();
        break;
    case BATTLE_TO_MAIN_MENU:
        s_bIsBattleFieldToMainMenu = true;
        overlay->enterMainMenu();
        break;
    }
}

bool Loading::init() {
    // The overlay covers what is visible under the menu's resolution, whatever the scene below.
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolution({Cover::DESIGN_WIDTH, Cover::DESIGN_HEIGHT}, engine::ResolutionPolicy::Expand);
    const engine::Size visible = director.getVisibleSize();
    if (!initWithColor(engine::Color4B(0, 0, 0, OVERLAY_OPACITY), visible.width, visible.height)) return false;
    // The veil is black and translucent; what lies on it (spinner, hero, caption, tip) is not.
    setCascadeColorEnabled(false);
    setCascadeOpacityEnabled(false);
    JniUtil::AdmobSetAdViewVisiblity(true, JniUtil::AD_POSITION_BOTTOM_CENTER);
    s_ptrLoading = this;

    auto& frames = engine::SpriteFrameCache::getInstance();
    // Pictures of the loading sheet, each at its place from the middle of the screen (30 above
    // it); a pack without them shows the veil and the tip only.
    auto sprite = [&frames, this](const char* frame, const engine::Vec2& fromMiddle) -> engine::Sprite* {
        engine::Sprite* s = frames.getSpriteFrameByName(frame) ? engine::Sprite::createWithSpriteFrameName(frame)
                                                               : engine::Sprite::create();
        if (!s) return nullptr;
        addChild(s);
        m_vCentred.emplace_back(s, fromMiddle);
        return s;
    };
    if (engine::Sprite* hero = sprite("HeroLoading1.png", {}))
        hero->runAction(Util::CreateAnimationAction(10, "HeroLoading", 0.055f, true));
    sprite("LoadingCircleBackGround.png", {});
    if (engine::Sprite* circle = sprite("LoadingCircle.png", {}))
        circle->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.02f, -6.2831855f)));
    sprite("LoadingText.png", {-25.f, -130.f});
    if (engine::Sprite* dots = sprite("Dot1.png", {100.f, -140.f}))
        dots->runAction(Util::CreateAnimationAction(6, "Dot", 0.15f, true));

    // No tips (a table that did not load) means no tip line, never a draw from an empty range.
    const std::vector<std::string>& tips = Player::getInstance()->m_vTips;
    if (!tips.empty()) {
        const int i = Util::random(0, static_cast<int>(tips.size()) - 1);
        createTip("Tip: " + tips[static_cast<size_t>(i)]);
    }

    engine::TouchListener* touches = engine::TouchListener::create();
    touches->setSwallowTouches(true);
    touches->onTouchDown = [](const engine::Touch&) { return true; };
    engine::EventDispatcher::getInstance().addListener(touches, this);
    scheduleUpdate();
    layoutScreen();
    engine::LifecycleListener::onScreenResized(this, [this] { layoutScreen(); });
    return true;
}

void Loading::layoutScreen() {
    engine::Director& director = engine::Director::getInstance();
    director.setDesignResolution({Cover::DESIGN_WIDTH, Cover::DESIGN_HEIGHT}, engine::ResolutionPolicy::Expand);
    const engine::Size visible = director.getVisibleSize();
    changeWidthAndHeight(visible.width, visible.height);
    const engine::Vec2 middle{visible.width / 2.f, visible.height / 2.f + 30.f};
    for (const auto& [node, fromMiddle] : m_vCentred) node->setPosition(middle + fromMiddle);
    if (m_ptrTip) {
        // One line when it fits across the screen, wrapped in two (raised to keep its bottom)
        // when a long tip would run off both edges.
        const float width = std::min(m_fTipWidth, visible.width - 2.f * TIP_SIDE_MARGIN);
        m_ptrTip->setTextAreaSize({width, width < m_fTipWidth ? 0.f : m_fTipLineHeight});
        const float lift = std::max(0.f, m_ptrTip->getContentSize().height - m_fTipLineHeight) / 2.f;
        m_ptrTip->setPosition({visible.width / 2.f, TIP_Y + lift});
    }
    Cover::hangCoverPicture(m_ptrBackdrop, visible);
    if (m_ptrStudioLogo)
        m_ptrStudioLogo->setPosition(
            {visible.width - Cover::STUDIO_LOGO_SCALE * m_ptrStudioLogo->getContentSize().width, -20.f});
}

Loading::~Loading() {
    // Clears the mark only if it is still this overlay's, since resetStatics() may have freed it
    // for a newer one.
    if (s_ptrLoading == this) s_ptrLoading = nullptr;
}

// The callbacks hold a bare pointer to this overlay, so requests still open are cancelled before
// it leaves the scene.
void Loading::onExit() {
    for (engine::AsyncRequest& request : m_vRequests)
        request.cancel();
    m_vRequests.clear();
    ColorLayer::onExit();
}

void Loading::createTip(const std::string& text) {
    const engine::Size visible = engine::Director::getInstance().getVisibleSize();
    engine::Layer* layer = engine::Layer::create();
    const bool chinese = Cover::isChinese();
    engine::Text* label = engine::Text::create(text, chinese ? "" : TIP_FONT_EN, chinese ? 30.f : 28.f);
    if (!layer || !label) return;
    label->setColor(engine::Color3B{51, 255, 255});
    label->setTextHorizontalAlignment(engine::TextHAlignment::Center);
    m_fTipWidth = label->getContentSize().width;
    m_fTipLineHeight = label->getContentSize().height;
    label->setTextAreaSize(label->getContentSize());
    label->setPosition({visible.width / 2.f, TIP_Y});
    layer->addChild(label);
    addChild(layer);
    m_ptrTip = label;
}

void Loading::requestTexture(const std::string& file, void (Loading::*arrival)(engine::Texture*)) {
    m_vRequests.push_back(engine::TextureCache::getInstance().addImageAsync(file, [this, arrival, file](engine::Texture* texture) {
        // A picture that is there but does not load is damaged; a missing one stays a silent gap.
        if (!texture && engine::Files::getInstance().isFileExist(file)) noteDamaged(file);
        (this->*arrival)(texture);
    }));
}

void Loading::noteDamaged(const std::string& file) {
    engine::logError("Loading: " + file + " is damaged; the next screen cannot be shown");
    if (m_damagedFile.empty()) m_damagedFile = file;
}

engine::Scene* Loading::menuOrTitle() {
    engine::Scene* menu = MainMenu::createScene();
    if (!Notice::hasPendingDamage()) return menu;
    // The menu met a damaged layout: it would strand the player, so the title says so instead.
    engine::logError("Loading: the main menu cannot be shown; back to the title");
    return Cover::createScene();
}

void Loading::requestArmature(const std::string& file, void (Loading::*arrival)(float)) {
    m_vRequests.push_back(engine::ArmatureCache::getInstance().addArmatureFileAsync(
        file, [this, arrival](float progress) { (this->*arrival)(progress); }));
}

void Loading::enterMainMenu() {
    for (const std::string& file : s_vMainMenuArmatures)
        requestArmature(file, &Loading::armatureInMainMenuLoaded);
    for (const std::string& file : s_vMainMenuResource)
        requestTexture(file, &Loading::mainmenuResourceLoaded);
    // Decoded beside the pictures (in the background on the desktop) rather than when the menu
    // asks for them in its first frame.
    MainMenu::loadOrUnloadEffectSoundInUI(MainMenu::LOAD);
}

void Loading::enterBattleField() {
    for (const std::string& file : battleArmatures())
        requestArmature(file, &Loading::armatureInBattleLoaded);
    m_nMonsterTextures = 0;
    const std::vector<std::string> textures = battleTextures();
    for (size_t i = 0; i + s_vBattleFieldResource.size() < textures.size(); ++i) {
        requestTexture(textures[i], &Loading::battleFieldResourceLoaded);
        ++m_nMonsterTextures;
    }
    for (const std::string& file : s_vBattleFieldResource)
        requestTexture(file, &Loading::battleFieldResourceLoaded);
    // What the battle shows at its start or may show soon after, its sounds and its music:
    // fetched while this overlay shows (the desktop decodes the sounds in the background), so
    // no frame of the battle waits for a file.
    m_nEarlyTextures = 0;
    const int stage = Player::getInstance()->Stage();
    for (const std::string& file : BattleField::earlyTextures(stage)) {
        requestTexture(file, &Loading::battleFieldResourceLoaded);
        ++m_nEarlyTextures;
    }
    engine::Audio& audio = engine::Audio::getInstance();
    audio.preloadEffect(STAGE_START_SOUND);
    for (const char* sound : BattleField::earlySounds()) audio.preloadEffect(sound);
    if (Player::getInstance()->MusicEffect()) audio.preloadBackgroundMusic(BattleField::musicForStage(stage));
}

void Loading::mainmenuResourceLoaded(engine::Texture* texture) {
    createSpriteFrameFromTexture2D(texture, s_vMainMenuResource);
    // Counted even when the texture is null, so a picture that failed to load cannot hold up the
    // pass.
    ++m_nMainMenuLoaded;
}

void Loading::battleFieldResourceLoaded(engine::Texture* texture) {
    for (const std::vector<std::string>& group : s_vBattleFieldMonsterResource)
        createSpriteFrameFromTexture2D(texture, group);
    createSpriteFrameFromTexture2D(texture, s_vBattleFieldResource);
    createSpriteFrameFromTexture2D(texture, BattleField::earlyTextures(Player::getInstance()->Stage()));
    ++m_nBattleLoaded;
}

// The animation loader reports the share of its batch; only the batch's end counts, and only
// once, so a second report of 100 % cannot push the count past a texture still on its way.
void Loading::armatureInMainMenuLoaded(float progress) {
    if (progress >= 1.f && !m_bMainMenuArmaturesArrived) {
        m_bMainMenuArmaturesArrived = true;
        ++m_nMainMenuLoaded;
    }
}

void Loading::armatureInBattleLoaded(float progress) {
    if (progress >= 1.f && !m_bBattleArmaturesArrived) {
        m_bBattleArmaturesArrived = true;
        ++m_nBattleLoaded;
    }
}

void Loading::createSpriteFrameFromTexture2D(engine::Texture* texture, const std::vector<std::string>& files) {
    if (!texture) return;
    auto& textures = engine::TextureCache::getInstance();
    auto& paths = engine::Files::getInstance();
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (const std::string& file : files) {
        // Only a PNG has a sheet beside it (a JPEG background is a picture of its own).
        if (!file.ends_with(".png") || textures.getTextureForKey(paths.fullPathForFilename(file)) != texture) continue;
        std::string sheet = file;
        Util::StringReplace(sheet, ".png", ".plist");
        if (paths.isFileExist(sheet) && !frames.addSpriteFramesWithFile(sheet, texture) && s_ptrLoading)
            s_ptrLoading->noteDamaged(sheet);
    }
}

void Loading::update(float) {
    if (m_bReplaced) return;
    engine::Director& director = engine::Director::getInstance();
    if (m_ptrNextScene) {
        m_bReplaced = true;
        director.replaceScene(m_ptrNextScene.get(), engine::SceneTransition::SlideInFromRight);
        m_ptrNextScene = nullptr;
        return;
    }
    // At least every answer: an extra report must not leave the screen waiting forever.
    // A damaged file of the next screen would strand the player on it: the game goes back to
    // the screen before (the title for the menu, the menu for a battle), which says which file.
    if (m_nMainMenuLoaded >= static_cast<int>(s_vMainMenuResource.size()) + 1) {
        m_nMainMenuLoaded = 0;
        if (!m_damagedFile.empty()) Notice::setPendingDamage(m_damagedFile);
        // Built now and slid in on the next frame: the menu's construction and its entry (its
        // first texts, the tutorial's) were 40 ms in one frame. The screen below and the menu
        // live side by side during the slide anyway; this adds one frame to it.
        m_ptrNextScene = m_damagedFile.empty() ? menuOrTitle() : Cover::createScene();
        m_bReplaced = !m_ptrNextScene;
    } else if (m_nBattleLoaded >= m_nMonsterTextures + m_nEarlyTextures + static_cast<int>(s_vBattleFieldResource.size()) + 1) {
        m_nBattleLoaded = 0;
        m_bReplaced = true;
        engine::Scene* next = m_damagedFile.empty() ? BattleField::createScene() : menuOrTitle();
        if (!m_damagedFile.empty() && !Notice::hasPendingDamage()) Notice::setPendingDamage(m_damagedFile);
        if (next) director.replaceScene(next);
    }
}
