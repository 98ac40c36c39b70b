// Sections: statics and creation; entering and leaving the stage; building; the start sequence;
// the per-frame and pause-time updates; winning, the revive and the result; combo and bonus;
// shakes; the joystick under the thumb; leaving the battle.
#include "battle/BattleField.h"

#include "battle/BattleBeginInforLayer.h"
#include "battle/BattleComplete.h"
#include "battle/BattleDashBoard.h"
#include "battle/BattleLayer.h"
#include "battle/ControlButtonPanel.h"
#include "battle/Hero.h"
#include "battle/PauseLayer.h"
#include "battle/ReviveLayer.h"
#include "battle/SkillBullet.h"
#include "battle/SneakyJoystick.h"
#include "battle/SneakyJoystickSkinnedBase.h"
#include "catalogue/Achievement.h"
#include "catalogue/BuffSkill.h"
#include "core/BattleLog.h"
#include "core/GameStatics.h"
#include "core/Hooks.h"
#include "core/JniUtil.h"
#include "core/Player.h"
#include "core/Util.h"
#include "core/StoredValue.h"
#include "engine/action/Actions.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/audio/Audio.h"
#include "engine/director/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/KeyListener.h"
#include "engine/event/TouchListener.h"
#include "engine/node/ColorLayer.h"
#include "engine/node/DigitLabel.h"
#include "engine/node/MaskNode.h"
#include "engine/node/Scene.h"
#include "engine/node/Sprite.h"
#include "engine/resource/SpriteFrameCache.h"
#include "engine/resource/TextureCache.h"
#include "engine/storage/KeyValueStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/TextAtlas.h"
#include "menu/MainMenu.h"
#include "menu/Tutorial.h"

#include <algorithm>
#include <cmath>

// Set at the start of init. onExit and the destructor clear it only while it still points at the
// object going away, so a battle destroyed late cannot wipe out the entry of one created after it.
BattleField* BattleField::s_ptrBattleField = nullptr;
// Lowered by init and raised once by checkBattleWin. showBattleCompleteLayer reads it to choose
// between the winning and the losing ending, so it must be settled before the result is shown.
bool BattleField::s_bBattleWin = false;

namespace {

const GameStatics::Registration s_registration("BattleField", &BattleField::resetStatics);

constexpr const char* COMBO_FLAME_FILE = "Battle/huoyanz.ExportJson";
constexpr const char* COMBO_FLAME = "huoyanz";
constexpr const char* DAMAGE_DIGITS = "Battle/dmg_num.png";
constexpr const char* STAGE_DIGITS = "StageBeginLayer_1/stagebeginnumber.png";
// The pictures the stage banner's and the result panel's layouts name (their sheets and digits).
constexpr const char* STAGE_BANNER_SHEET_PICTURE = "StageBeginLayer_1/StageBeginLayer_10.png";
constexpr const char* RESULT_SHEET_PICTURE = "WinScene_1/WinScene_10.png";
constexpr const char* RESULT_DIGITS = "WinScene_1/result_num.png";
// The menu's sheets the battle draws from (the last three of BATTLE_TEXTURE_SHEETS): the menu's
// pass brought them, and its leaving may have let their frames go.
constexpr const char* MENU_PICTURES_IN_BATTLE[] = {"Weapon/Weapon.png", "Battle/atom_effect.png",
                                                   "MainMenu/JewelTab/JewelTab0.png"};
// The dashboard's digit labels.
constexpr const char* DASHBOARD_DIGITS[] = {"BattleField_UIBottom_1/num_cost.png", "BattleField_UIBottom_1/num_white.png",
                                            "BattleField_UIBottom_1/num_stage.png"};
// The sheets the loading screen brings in for a battle (beside the monsters' groups), and those
// of the menu's the battle draws from (the guns' bullets, the atom bomb's blast, the jewel a win
// drops).
constexpr const char* BATTLE_TEXTURE_SHEETS[] = {"MainMenu/SkillTab/SkillTab0.plist",
                                                 "ControlButton/HeroControl.plist",
                                                 "Battle/bleeding.plist",
                                                 "Battle/common_effect.plist",
                                                 "BattleField_UIBottom_1/BattleField_UIBottom0.plist",
                                                 "Battle/monster_coin.plist",
                                                 "Weapon/grenade_explode.plist",
                                                 "ReviveLayer/ReviveLayer0.plist",
                                                 "Weapon/Weapon.plist",
                                                 "Battle/atom_effect.plist",
                                                 "MainMenu/JewelTab/JewelTab0.plist"};
// Indexed by backgroundIndexFor(stage) - 1, so the order of the four tracks must follow the
// numbering of the background pictures.
constexpr const char* MUSIC[4] = {"Audio/forest.ogg", "Audio/village.ogg", "Audio/church.ogg",
                                  "Audio/dungeon.ogg"};
constexpr const char* BATTLE_SOUNDS[] = {
    "Audio/battle/ball_explode.ogg",
    "Audio/battle/bomb.ogg",
    "Audio/battle/boss_hit.ogg",
    "Audio/battle/combo.ogg",
    "Audio/battle/dragon_breath.ogg",
    "Audio/battle/dragon_explode.ogg",
    "Audio/battle/ghost.ogg",
    "Audio/battle/horn.ogg",
    "Audio/battle/ice.ogg",
    "Audio/battle/ice_break.ogg",
    "Audio/battle/magic_ball.ogg",
    "Audio/battle/monster_landing.ogg",
    "Audio/battle/zombie.ogg",
    "Audio/battle/nuclear.ogg",
    "Audio/battle/lazer_warning.ogg",
    "Audio/ui/stage_start.ogg",
    "Audio/ui/win.ogg",
    "Audio/ui/lose.ogg",
};
// Frames of these sheets go with the battle; the monsters' own follow their groups.
constexpr const char* BATTLE_SHEETS[] = {"Battle/bleeding.plist", "Battle/common_effect.plist",
                                         "ControlButton/HeroControl.plist", "Battle/monster_coin.plist"};
// The position in this list is the monster group's number: loadMissingSheets loads from group 0 up
// to the chosen one, and onEnter copies the entries by index. Inserting or reordering a group
// therefore changes which sheets a battle gets.
const std::vector<std::vector<std::string>> MONSTER_SHEETS = {
    {"Monster/zombie/zombie.plist"},
    {"Monster/goblin/goblin.plist"},
    {"Monster/ghost/monster_ghost.plist"},
    {"Monster/vampire/monster_vampire.plist"},
    {"Monster/naga/monster_naga.plist", "Monster/naga/naga_effect.plist"},
    {"Monster/laser/monster_laser1.plist", "Monster/laser/monster_laser2.plist"},
    {"Monster/boss/monster_boss1.plist", "Monster/boss/monster_boss2.plist"},
    {"Monster/dragon/monster_dragon1.plist", "Monster/dragon/monster_dragon2.plist",
     "Monster/dragon/dragon_effect.plist"},
    {"Monster/iceDragon/ice_effect.plist"},
};
constexpr float SLIDE_DELAY = 2.5f;
constexpr float SLIDE_TIME = 0.2f;
constexpr float SLIDE_DISTANCE = 400.f;
constexpr uint8_t VEIL_OPACITY = 180;
// The joystick jumps under a thumb on the left of the screen, below this share of the height.
constexpr float JOYSTICK_ZONE_WIDTH = 0.45f;
constexpr float JOYSTICK_ZONE_TOP = 0.6f;
// The smallest x and y the joystick's base is given when it jumps to a thumb, which keeps it clear
// of the left and bottom edges.
constexpr float JOYSTICK_MIN_XY = 120.f;

bool battleIsUp() {
    return BattleField::s_ptrBattleField != nullptr;
}

// Losing the window focus opens the pause; a resume then starts the music from its beginning.
// A battle without its dashboard has no pause to open, and its music must not play on in the
// background either.
void pauseOnFocusLost() {
    BattleField* field = BattleField::s_ptrBattleField;
    if (!field || !field->m_ptrDashBoard) {
        engine::Audio::getInstance().stopBackgroundMusic();
        return;
    }
    field->m_ptrDashBoard->showPauseDialog();
    // Comes after showPauseDialog so that it holds whatever value that call leaves in the flag.
    field->m_bMusicPaused = false;
}

engine::Vec2 visibleSize() {
    const engine::Size size = engine::Director::getInstance().getVisibleSize();
    return {size.width, size.height};
}

// A move by (dx, dy) for each entry of a shake, in order.
struct ShakeStep {
    float dy;
    float seconds;
};

} // namespace

// --- statics and creation --------------------------------------------------------------------

engine::Scene* BattleField::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (BattleField* field = create()) scene->addChild(field);
    return scene;
}

BattleField* BattleField::create() {
    return engine::createAutoreleased<BattleField>();
}

int BattleField::getMonsterChosen() {
    return BattleLayer::getMonsterChosen();
}

// Forgets the battle without destroying it; the node tree still owns the object.
void BattleField::resetStatics() {
    s_ptrBattleField = nullptr;
    s_bBattleWin = false;
}

// The kept objects are released here as well because a field that was created but never entered
// does not get an onExit.
BattleField::~BattleField() {
    releaseRetained();
    if (s_ptrBattleField == this) s_ptrBattleField = nullptr;
}

// Builds the parts in a fixed order. The static pointer comes first, so code run while the parts
// are built can already find the battle, and the design resolution is set before the first
// visibleSize(), from which the parts take their places.
bool BattleField::init() {
    s_ptrBattleField = this;
    s_bBattleWin = false;
    engine::Director::getInstance().setDesignResolution({DESIGN_RESOLUTION_WIDTH, DESIGN_RESOLUTION_HEIGHT},
                                                        engine::ResolutionPolicy::FixedHeight);
    if (!Layer::init()) return false;
    // battleIsUp looks at the static pointer at the moment it is asked, so it answers false by
    // itself once onExit has cleared the pointer. This hook therefore needs no removal, unlike the
    // focus handler.
    Hooks::setBattleQuery(&battleIsUp);
    // Must run before the parts are built: the joystick and the combo badges are made from frame
    // names, which resolve only when their sheets are in the frame cache.
    loadMissingSheets();
    // The revive offer's texts; the start-up has loaded them unless the battle runs on its own.
    if (!MainMenu::m_ptrStrings) MainMenu::setupLanguage4Strings();
    initBattleBeginInforLayer();
    addBackground();
    initBattleLayer();
    initControlButtonPanel();
    initJoyStick();
    initBattleDashBoard();
    initPauseLayer();
    initBattleCompleteLayer();
    initReviveLayer();
    addComboNum();
    // Hides the top row, the button panel and the joystick until they slide in. Stage 1 skips this
    // because its battle starts at once with the controls in place.
    if (Player::getInstance()->Stage() != 1) setAllBattleUIVisiablity(false);
    return true;
}

// Makes up for sheets that nobody has loaded yet, so a battle can also start without a loading
// pass before it. Sheets already in the cache are left alone.
void BattleField::loadMissingSheets() {
    auto& frames = engine::SpriteFrameCache::getInstance();
    auto load = [&frames](const std::string& sheet) {
        if (!frames.isSpriteFramesWithFileLoaded(sheet)) frames.addSpriteFramesWithFile(sheet);
    };
    for (const char* sheet : BATTLE_TEXTURE_SHEETS)
        load(sheet);
    // Groups add up: a chosen value of 2 loads groups 0, 1 and 2. The cap is the last index, 8, so
    // a larger value loads all nine; a negative one becomes huge in the cast to size_t and ends at
    // the same cap.
    const size_t groups =
        std::min<size_t>(static_cast<size_t>(BattleLayer::getMonsterChosen()), MONSTER_SHEETS.size() - 1);
    for (size_t group = 0; group <= groups; ++group)
        for (const std::string& sheet : MONSTER_SHEETS[group])
            load(sheet);
}

// --- entering and leaving the stage ----------------------------------------------------------

void BattleField::onEnter() {
    Layer::onEnter();
    engine::Audio::getInstance().stopBackgroundMusic();
    // The list is kept in a member so that onExit unloads exactly the sounds loaded here.
    m_vSoundFiles.assign(std::begin(BATTLE_SOUNDS), std::end(BATTLE_SOUNDS));
    Util::loadSound(m_vSoundFiles);
    auto& textures = engine::TextureCache::getInstance();
    textures.addImage(DAMAGE_DIGITS);
    textures.addImage(STAGE_DIGITS);
    // Notes which sheets unLoadPlistRes has to drop later; nothing is loaded here. The loop is
    // bounded by both lists, so neither is read past its end when their lengths differ.
    for (size_t i = 0; i < m_vMonsterPlists.size() && i < MONSTER_SHEETS.size(); ++i)
        m_vMonsterPlists[i] = MONSTER_SHEETS[i];
    // Stays up until onExit lowers it; saveBattleProgress hands in the counts held back meanwhile.
    Achievement::s_bHoldBattleCounts = true;
    Hooks::setFocusLostHandler(&pauseOnFocusLost);
    addInputListeners();
    // The store's answer to a revive must be taken up while the offer holds the director paused.
    schedulePauseTimeUpdate([this](float) { takeUpStoreResult(); }, "battleStoreResult");
}

// The start sequence waits for the scene change to finish. Started from onEnter, its sweep and its
// timed slide-in would already be running during the transition.
void BattleField::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    runStartSequence();
}

// Undoes what onEnter set up. It also works after clear(): the joystick's place is a plain member
// rather than read from the node, and removeInputListeners does nothing the second time.
void BattleField::onExit() {
    saveJoystickPosition();
    SkillBullet::s_bFlameGunFirstTimeGetPosition = true;
    if (s_ptrBattleField == this) s_ptrBattleField = nullptr;
    Util::unLoadSound(m_vSoundFiles);
    Achievement::s_bHoldBattleCounts = false;
    Hooks::setFocusLostHandler(nullptr);
    removeInputListeners();
    releaseRetained();
    Layer::onExit();
}

// The references live in m_retained; the four pointers only look at the same objects, so they are
// nulled together with it. A second call finds an empty list, which lets both onExit and the
// destructor make it.
void BattleField::releaseRetained() {
    m_retained.clear();
    m_ptrPauseLayer = nullptr;
    m_ptrBattleComplete = nullptr;
    m_ptrReviveLayer = nullptr;
    m_ptrComboPop = nullptr;
}

// Holds an object for as long as the battle is on stage although no parent does: the overlays join
// the tree only while shown, and the combo pop is built once for repeated use. Null is passed
// over, so the result of a create() can be handed in unchecked.
void BattleField::keep(engine::Ref* object) {
    if (object) m_retained.emplace_back(object);
}

// --- building --------------------------------------------------------------------------------

void BattleField::initBattleBeginInforLayer() {
    m_ptrBeginInfor = BattleBeginInforLayer::create();
    if (!m_ptrBeginInfor) return;
    const engine::Vec2 visible = visibleSize();
    // This is the banner's middle stop, which runStartSequence reads back before it moves the
    // banner to the left edge. A view of 960 by 640 gives (240, 240).
    m_ptrBeginInfor->setPosition(visible.x / 2.f - 240.f, visible.y / 2.f - 80.f);
    m_ptrBeginInfor->setVisible(false);
    addChild(m_ptrBeginInfor, CONTROLS_Z);
}

// Four backgrounds take turns, ten stages each: stages 1 to 10 give 1, 11 to 20 give 2, 31 to 40
// give 4, and 41 starts again with 1. Stage 0 also gives 1, because -1 / 10 truncates to 0.
int BattleField::backgroundIndexFor(int stage) { return ((stage - 1) / 10) % 4 + 1; }

// The common start of a background's two picture names, for example "Battle/bg2-", to which the
// callers add "1.jpg" or "2.jpg".
std::string BattleField::backgroundStem(int index) { return "Battle/bg" + Util::TtoS(index) + "-"; }

// Only names the pictures and loads nothing, so a caller can fetch them ahead of the battle. The
// background pair depends on the stage, hence the parameter; it is built through the same two
// helpers as in addBackground, so the names agree.
std::vector<std::string> BattleField::earlyTextures(int stage) {
    const std::string stem = backgroundStem(backgroundIndexFor(stage));
    // The prompt is known by its sheet's name; its picture has the same name with .png in place of
    // .plist.
    std::string prompt = Achievement::PROMPT_SHEET;
    Util::StringReplace(prompt, ".plist", ".png");
    std::vector<std::string> files = {stem + "1.jpg", stem + "2.jpg", STAGE_DIGITS, DAMAGE_DIGITS,
                                      STAGE_BANNER_SHEET_PICTURE, RESULT_SHEET_PICTURE, RESULT_DIGITS, prompt};
    files.insert(files.end(), std::begin(DASHBOARD_DIGITS), std::end(DASHBOARD_DIGITS));
    files.insert(files.end(), std::begin(MENU_PICTURES_IN_BATTLE), std::end(MENU_PICTURES_IN_BATTLE));
    return files;
}

// The vector holds pointers, not copies: the texts stay in the tables they come from, and the
// caller must not free them.
std::vector<const char*> BattleField::earlySounds() {
    std::vector<const char*> sounds(std::begin(BATTLE_SOUNDS), std::end(BATTLE_SOUNDS));
    sounds.insert(sounds.end(), Hero::s_strSoundFiles.begin(), Hero::s_strSoundFiles.end());
    sounds.push_back(Achievement::PROMPT_SOUND);
    return sounds;
}

// Gives the track that playBgm will pick for this stage; the two must keep using the same index,
// or a track fetched early would not be the one played.
const char* BattleField::musicForStage(int stage) { return MUSIC[backgroundIndexFor(stage) - 1]; }

void BattleField::addBackground() {
    const int stage = Player::getInstance()->Stage();
    m_nBackgroundIndex = backgroundIndexFor(stage);
    const std::string stem = backgroundStem(m_nBackgroundIndex);
    auto& textures = engine::TextureCache::getInstance();
    textures.addImage(stem + "1.jpg");
    textures.addImage(stem + "2.jpg");
    m_ptrBackground = engine::Sprite::create(stem + "1.jpg");
    // An empty sprite stands in for a missing picture, so the lines below can use m_ptrBackground
    // without a null check.
    if (!m_ptrBackground) m_ptrBackground = engine::Sprite::create(); // the camera still moves it
    m_ptrBackground->setAnchorPoint({0.f, 0.f});
    m_ptrBackground->setPosition(0.f, 0.f);
    if (engine::Sprite* second = engine::Sprite::create(stem + "2.jpg")) {
        second->setAnchorPoint({0.f, 0.f});
        second->setPosition(1022.f, 0.f);
        // The right-hand picture is a child of the left one, so the camera and the shakes move
        // both by moving one node.
        m_ptrBackground->addChild(second);
    }
    addChild(m_ptrBackground, 0);
}

void BattleField::initBattleLayer() {
    m_ptrBattleLayer = BattleLayer::create();
    if (!m_ptrBattleLayer) return;
    m_ptrBattleLayer->setAnchorPoint({0.f, 0.f});
    // BATTLE_LAYER_Y is also the height runShake returns the layer to, so both places must use the
    // same constant.
    m_ptrBattleLayer->setPosition(0.f, BATTLE_LAYER_Y);
    addChild(m_ptrBattleLayer);
}

void BattleField::initControlButtonPanel() {
    m_ptrControlPanel = ControlButtonPanel::create();
    if (!m_ptrControlPanel) return;
    m_ptrControlPanel->setPosition(visibleSize().x - 10.f, 10.f);
    addChild(m_ptrControlPanel, CONTROLS_Z);
}

void BattleField::initJoyStick() {
    m_ptrJoystick = SneakyJoystickSkinnedBase::create();
    if (!m_ptrJoystick) return;
    engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("JoystickBackground.png");
    engine::Sprite* ball = engine::Sprite::createWithSpriteFrameName("JoystickBall.png");
    if (back) m_ptrJoystick->setBackgroundSprite(back);
    if (ball) m_ptrJoystick->setThumbSprite(ball);
    // The stick's rectangle takes the size of its background picture, or zero by zero when that
    // frame is missing.
    const engine::Size size = back ? back->getContentSize() : engine::Size{};
    m_ptrJoystick->setJoystick(SneakyJoystick::create({0.f, 0.f, size.width, size.height}));
    addChild(m_ptrJoystick, JOYSTICK_Z);
    // Has to follow the skin's setup, because the default place is worked out from the skin's
    // content size.
    reloadJoystickPosition();
    m_ptrJoystick->setPosition(m_joystickPosition);
}

void BattleField::initBattleDashBoard() {
    // The counter is static and outlives a battle, so it is put back to 0 before the new dashboard
    // is made.
    BuffSkill::s_BuffIconCounter = 0;
    m_ptrDashBoard = BattleDashBoard::create();
    if (m_ptrDashBoard) addChild(m_ptrDashBoard, CONTROLS_Z);
}

// The pause layer is built now but not added to the tree. Having a parent is what marks it as
// open: onBackKey and onTouchBegan both test for that.
void BattleField::initPauseLayer() {
    m_ptrPauseLayer = PauseLayer::create();
    keep(m_ptrPauseLayer);
}

void BattleField::initBattleCompleteLayer() {
    m_ptrBattleComplete = BattleComplete::create();
    if (!m_ptrBattleComplete) return;
    m_ptrBattleComplete->setVisible(false);
    keep(m_ptrBattleComplete);
}

// If the layer cannot be built, the pointer stays null and showReviveLayer goes straight to the
// result.
void BattleField::initReviveLayer() {
    m_ptrReviveLayer = ReviveLayer::create();
    if (!m_ptrReviveLayer) return;
    m_ptrReviveLayer->setVisible(false);
    keep(m_ptrReviveLayer);
}

// Builds the flame, the number to its right and the three bonus badges, hidden until a combo needs
// them. The places are worked out from the view's top right corner, so they hold for any screen
// width.
void BattleField::addComboNum() {
    const engine::Vec2 visible = visibleSize();
    auto& armatures = engine::ArmatureCache::getInstance();
    if (!armatures.hasArmatureData(COMBO_FLAME)) armatures.addArmatureFile(COMBO_FLAME_FILE);
    m_ptrComboFire = engine::Armature::create(COMBO_FLAME);
    if (m_ptrComboFire) {
        m_ptrComboFire->setAnchorPoint({0.5f, 0.5f});
        m_ptrComboFire->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        m_ptrComboFire->setPosition(visible.x - 200.f, visible.y - 150.f);
        m_ptrComboFire->setVisible(false);
        addChild(m_ptrComboFire, CONTROLS_Z);
    }
    const engine::Vec2 flame{visible.x - 200.f, visible.y - 150.f};
    // The number starts at the flame's right edge. Without the flame the half width is 0 and the
    // number starts where the flame's centre would have been.
    const float flameHalfWidth = m_ptrComboFire ? m_ptrComboFire->getContentSize().width / 2.f : 0.f;
    const engine::Vec2 labelAt{flame.x + flameHalfWidth, flame.y - 44.f};
    m_ptrComboLabel = engine::DigitLabel::create("0", DAMAGE_DIGITS, 34, 34, '0', -8.f);
    if (m_ptrComboLabel) {
        m_ptrComboLabel->setScale(1.3f);
        m_ptrComboLabel->setAnchorPoint({0.f, 0.5f});
        m_ptrComboLabel->setPosition(labelAt);
        m_ptrComboLabel->setVisible(false);
        addChild(m_ptrComboLabel, CONTROLS_Z);
    }
    m_ptrComboPop =
        engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.4f), engine::ScaleTo::create(0.1f, 1.2f));
    m_ptrComboPop->setTag(COMBO_POP_TAG);
    keep(m_ptrComboPop);
    // The two arrays run in step: the frame at index i goes to the member at index i. The badge
    // for +10 is the picture without a number in its name.
    engine::Sprite** badges[] = {&m_ptrATKPlus5, &m_ptrATKPlus10, &m_ptrATKPlus15};
    const char* frames[] = {"atkPlus5.png", "atkPlus.png", "atkPlus15.png"};
    for (int i = 0; i < 3; ++i) {
        engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName(frames[i]);
        if (!badge) badge = engine::Sprite::create();
        // The three badges share one place, which works because showATKPlus leaves at most one of
        // them visible.
        badge->setPosition(labelAt + engine::Vec2{35.f, 30.f});
        badge->setVisible(false);
        addChild(badge, CONTROLS_Z);
        *badges[i] = badge;
    }
}

// Lists the widgets that init hides and the start sequence drops in from above; null ones are left
// out. The list's type is spelled out because the members are of different classes and meet only
// in Node.
std::vector<engine::Node*> BattleField::dashboardTopElements() const {
    std::vector<engine::Node*> nodes;
    if (!m_ptrDashBoard) return nodes;
    BattleDashBoard* d = m_ptrDashBoard;
    for (engine::Node* node : std::initializer_list<engine::Node*>{
             d->m_ptrGoldView, d->m_ptrCrystalView, d->m_ptrProgressBar, d->m_ptrProgressIcon,
             d->m_ptrStageView, d->m_ptrPauseButton, d->m_ptrBarFrame, d->m_ptrBarAnimation})
        if (node) nodes.push_back(node);
    return nodes;
}

// The order matters: the first node returned is the one whose arrival starts the battle in
// runStartSequence.
std::vector<engine::Node*> BattleField::dashboardBottomElements() const {
    std::vector<engine::Node*> nodes;
    if (!m_ptrDashBoard) return nodes;
    BattleDashBoard* d = m_ptrDashBoard;
    for (engine::Node* node :
         std::initializer_list<engine::Node*>{d->m_ptrBottomPanel, d->m_ptrHPBottle, d->m_ptrMPBottle})
        if (node) nodes.push_back(node);
    return nodes;
}

// Leaves the dashboard's bottom elements alone; those are only moved off screen by the start
// sequence, not hidden.
void BattleField::setAllBattleUIVisiablity(bool visible) {
    for (engine::Node* node : dashboardTopElements())
        node->setVisible(visible);
    if (m_ptrControlPanel) m_ptrControlPanel->setVisible(visible);
    if (m_ptrJoystick) m_ptrJoystick->setVisible(visible);
}

// --- the start sequence ----------------------------------------------------------------------

void BattleField::runStartSequence() {
    Player* player = Player::getInstance();
    if (player->Stage() == 1) {
        // The first stage starts at once, controls in place, so the tutorial can teach them.
        player->updateTutorialStep(1);
        // Without a factory, or when it returns null, stage 1 is simply played without a tutorial.
        if (engine::Node* overlay = s_tutorialFactory ? s_tutorialFactory() : nullptr) {
            addChild(overlay, TUTORIAL_Z, TUTORIAL_TAG);
            // An overlay of another class is still shown and still blocks the back key through its
            // tag, but m_ptrTutorial stays null, so it does not hold back the joystick.
            m_ptrTutorial = dynamic_cast<Tutorial*>(overlay);
            if (m_ptrTutorial) m_ptrTutorial->nextStep(true);
        }
        startBattleProcess();
        return;
    }
    const engine::Vec2 visible = visibleSize();
    const float world = BattleLayer::WORLD_WIDTH;

    if (m_ptrBeginInfor) {
        m_ptrBeginInfor->setVisible(true);
        // Only each fifth stage shows the banner's extra views; on the others they are hidden and
        // the banner stands 40 lower.
        if (player->Stage() % 5 != 0) {
            m_ptrBeginInfor->hideExtraViews();
            m_ptrBeginInfor->setPositionY(m_ptrBeginInfor->getPositionY() - 40.f);
        }
        // Read after the shift above, so the whole flight keeps the lowered height.
        const engine::Vec2 at = m_ptrBeginInfor->getPosition();
        m_ptrBeginInfor->setPosition(0.f, at.y);
        // The banner is a child of the layer that sweeps, so its stops are in field coordinates.
        // With a field 2000 wide and a view 1000 wide, the second stop is 500 + 1000 - 480 = 1020,
        // and the sweep of -1000 brings that to 20 on the screen. Both wait or fly 0.6 s first and
        // then move for SLIP_TO_RIGHT_TIME, so they travel together.
        m_ptrBeginInfor->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.6f, at),
            engine::MoveTo::create(SLIP_TO_RIGHT_TIME,
                                   {std::trunc((world - visible.x) / 2.f + visible.x - 480.f), at.y}),
            engine::MoveTo::create(0.72f, {at.x - 30.f, at.y}), engine::DelayTime::create(0.1f),
            // Off past the field's right end, where it has no more to show.
            engine::MoveTo::create(0.4f, {world, at.y}), engine::Hide::create()));
    }

    setPosition(0.f, 0.f);
    Util::playSound("Audio/ui/stage_start.ogg", false);
    // Shows the field's right end and comes back. The last move must end at (0, 0): during the
    // battle the camera moves the background and the battle layer, not this layer, so a leftover
    // offset here would stay.
    runAction(engine::Sequence::create(
        engine::DelayTime::create(0.6f),
        engine::MoveTo::create(SLIP_TO_RIGHT_TIME, {-(world - visible.x), 0.f}),
        engine::DelayTime::create(SLIP_HOLD_TIME), engine::MoveTo::create(0.72f, {0.f, 0.f})));

    // Controls wait off screen and slide in together; the first bottom element's arrival starts
    // the battle, 2.7 s after the entry.
    bool first = true;
    auto slideIn = [&](engine::Node* node, float dy) {
        // The place given by the layout is kept as the target before the node is pushed off
        // screen, so each element returns exactly to where it was built.
        const engine::Vec2 place = node->getPosition();
        node->setPosition(place.x, place.y + dy);
        // The joystick and the panel come from below too, so either can be the first one when the
        // dashboard's bottom elements are absent. The flag makes sure that a single node carries
        // the start.
        if (first && dy < 0.f) {
            first = false;
            node->runAction(
                engine::Sequence::create(engine::DelayTime::create(SLIDE_DELAY),
                                         engine::CallFunc::create([this] { setAllBattleUIVisiablity(true); }),
                                         engine::MoveTo::create(SLIDE_TIME, place),
                                         engine::CallFunc::create([this] { startBattleProcess(); })));
        } else {
            node->runAction(engine::Sequence::create(engine::DelayTime::create(SLIDE_DELAY),
                                                     engine::MoveTo::create(SLIDE_TIME, place)));
        }
    };
    for (engine::Node* node : dashboardBottomElements())
        slideIn(node, -SLIDE_DISTANCE);
    if (m_ptrJoystick) slideIn(m_ptrJoystick, -SLIDE_DISTANCE);
    if (m_ptrControlPanel) slideIn(m_ptrControlPanel, -SLIDE_DISTANCE);
    for (engine::Node* node : dashboardTopElements())
        slideIn(node, SLIDE_DISTANCE);
    if (first) {
        // Without a dashboard nothing would start the battle: keep the same timing on this layer.
        scheduleOnce(
            [this](float) {
                setAllBattleUIVisiablity(true);
                startBattleProcess();
            },
            SLIDE_DELAY + SLIDE_TIME, "startBattle");
    }
}

// The flag lets the start through once, whichever of the slide, the timer or the tutorial stage
// calls it.
void BattleField::startBattleProcess() {
    if (m_bBattleStarted) return;
    m_bBattleStarted = true;
    // Per-frame updates begin here and not earlier, so the camera does not touch the background or
    // the battle layer during the opening sweep.
    scheduleUpdate();
    if (m_ptrBattleLayer) m_ptrBattleLayer->startBattleProcess();
    playBgm();
    BATTLE_LOG("battleStart", {{"stage", Player::getInstance()->Stage()},
                               {"comingTime", m_ptrBattleLayer ? m_ptrBattleLayer->m_nComingTime : 0}});
}

void BattleField::playBgm() {
    // With music switched off nothing below happens, so the menu is not told of a change of track
    // either.
    if (!Player::getInstance()->MusicEffect()) return;
    auto& audio = engine::Audio::getInstance();
    audio.stopBackgroundMusic();
    // An index of 3 picks MUSIC[2]. The clamp keeps the array access in range even if the
    // background index was never set.
    const char* track = MUSIC[std::clamp(m_nBackgroundIndex, 1, 4) - 1];  // musicForStage's
    audio.preloadBackgroundMusic(track);
    audio.playBackgroundMusic(track, true);
    MainMenu::bChangeBgm = true;
}

// --- the per-frame and pause-time updates ----------------------------------------------------

void BattleField::update(float) {
    scrollBattleField();
    // The count is written out only when it or the label changed: turning a number into text
    // every frame was a tenth of a battle's work.
    if (m_ptrComboLabel && (m_nComboCount != m_nComboLabelCount || m_ptrComboLabel->getString() != m_strComboLabel)) {
        m_strComboLabel = Util::TtoS(m_nComboCount);
        m_nComboLabelCount = m_nComboCount;
        m_ptrComboLabel->setString(m_strComboLabel);
    }
}

// Gives the background and the battle layer the same x, so the fighters stay put against the
// scenery. Only x is written; y belongs to the shakes.
void BattleField::scrollBattleField() {
    if (!m_ptrBattleLayer || !m_ptrBattleLayer->getHero()) return;
    const float offset = cameraOffset(m_ptrBattleLayer->getHero()->getPositionX(), visibleSize().x);
    if (m_ptrBackground) m_ptrBackground->setPositionX(offset);
    m_ptrBattleLayer->setPositionX(offset);
}

// Keeps the hero in the middle of the view except near the field's ends. With a field 2000 wide
// and a view 1000 wide, a hero at 400 gives 0, at 800 gives -300 and at 1700 gives -1000. The
// pieces meet at 500 and 1500, so the picture does not jump there. The field is taken to be at
// least as wide as the view.
float BattleField::cameraOffset(float heroX, float visibleWidth) {
    const float world = BattleLayer::WORLD_WIDTH;
    if (heroX <= visibleWidth / 2.f) return 0.f;
    if (heroX < world - visibleWidth / 2.f) return visibleWidth / 2.f - heroX;
    return visibleWidth - world;
}

void BattleField::takeUpStoreResult() {
    // Comes first because the MainMenu fields read below are where a waiting result is looked for;
    // an index of -1 means that there is none.
    JniUtil::applyPendingStoreResult();
    if (!MainMenu::s_bNeedUpdateCoinCrystal || MainMenu::s_nAddtionalPayIndex == -1) return;
    const int product = MainMenu::s_nAddtionalPayIndex;
    // Anything but the revive was bought in the menu: its result stays for the menu to apply.
    if (product != REVIVE_PRODUCT) return;
    const bool success = MainMenu::s_bAddtionalPaySuccess;
    // The result is used up before it is judged, so an answer that gets ignored below does not
    // come back on the next tick.
    MainMenu::s_bNeedUpdateCoinCrystal = false;
    MainMenu::s_nAddtionalPayIndex = -1;
    // Only the answer to the purchase the offer asked for counts: after a cancel, or once the
    // first answer has been taken, a further one must neither revive nor close anything.
    if (!m_ptrReviveLayer || !m_ptrReviveLayer->isPurchasePending() || !isReviveOfferUp()) {
        BATTLE_LOG("reviveResultIgnored", {{"success", success ? 1 : 0}});
        return;
    }
    m_ptrReviveLayer->setPurchasePending(false);
    BATTLE_LOG("reviveResult", {{"success", success ? 1 : 0}});
    if (!success) {
        // A failed purchase ends the offer the same way as a tap on its cancel button.
        m_ptrReviveLayer->buttonCancelCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        return;
    }
    engine::Director::getInstance().resume();
    Util::playSound("Audio/ui/upgrade.ogg", false);
    // The offer closes before the hero revives. At this point he still has no life, so restoring
    // the dashboard does not bring his refill buttons back; his revive does that.
    hideReviveLayer(true);
    if (Hero* hero = Player::getInstance()->m_ptrHero) hero->revive();
    Player::getInstance()->paymentDone();
}

// Both tests are needed together with the kept reference: between two offers the layer still
// exists, but it is hidden and has no parent.
bool BattleField::isReviveOfferUp() const {
    return m_ptrReviveLayer && m_ptrReviveLayer->isVisible() && m_ptrReviveLayer->getParent();
}

// --- winning, the revive and the result ------------------------------------------------------

bool BattleField::checkBattleWin() {
    if (s_bBattleWin || !m_ptrBattleLayer) return s_bBattleWin;
    // An empty field is not enough: while monsters are still due to arrive, a pause between them
    // must not count as a win.
    if (!m_ptrBattleLayer->isComingTimeOver() || !m_ptrBattleLayer->getMonsters().empty()) return false;
    if (Hero* hero = m_ptrBattleLayer->getHero()) hero->setHeroState(Hero::ARMATURE_VICTORY);
    if (m_ptrDashBoard) {
        m_ptrDashBoard->setHP_MPButtonTouchable(BattleDashBoard::HP, false);
        m_ptrDashBoard->setHP_MPButtonTouchable(BattleDashBoard::MP, false);
    }
    s_bBattleWin = true;
    Util::playSound("Audio/ui/win.ogg", true);
    BATTLE_LOG("battleWon",
               {{"seconds", m_ptrBattleLayer->m_nComingSeconds}, {"kills", BattleLayer::m_nMonsterKilled}});
    return true;
}

void BattleField::setDashboardTouchable(bool touchable) {
    if (!m_ptrDashBoard) return;
    if (touchable) {
        // Restoring is not the same as switching both buttons on: each refill button takes touches
        // again only if its refill is on offer at that moment.
        m_ptrDashBoard->restoreHP_MPButtonTouchable();
    } else {
        m_ptrDashBoard->setHP_MPButtonTouchable(BattleDashBoard::HP, false);
        m_ptrDashBoard->setHP_MPButtonTouchable(BattleDashBoard::MP, false);
    }
    if (m_ptrDashBoard->m_ptrPauseButton) m_ptrDashBoard->m_ptrPauseButton->setTouchEnabled(touchable);
    if (m_ptrDashBoard->m_ptrPauseEnlarge) m_ptrDashBoard->m_ptrPauseEnlarge->setTouchEnabled(touchable);
    // The mana's own recovery is switched with the touches, so it does not go on behind the revive
    // offer or the result.
    m_ptrDashBoard->m_bMPAutoRecover = touchable;
}

// The tag lets the revive offer remove its veil again. The result's veil gets no tag of its own,
// as it stays until the battle is cleared away.
void BattleField::addVeil(int tag) {
    const engine::Vec2 visible = visibleSize();
    engine::ColorLayer* veil = engine::ColorLayer::create({0, 0, 0, VEIL_OPACITY}, visible.x, visible.y);
    if (!veil) return;
    // The veil covers the screen wherever the sweep or a shake has left this layer.
    veil->setPosition(-getPosition());
    addChild(veil, VEIL_Z, tag);
}

void BattleField::showReviveLayer() {
    if (!m_ptrReviveLayer) {
        // Nothing to offer: the battle is lost.
        showBattleCompleteLayer();
        return;
    }
    // A second call while the offer is up would lay another veil over the first.
    if (m_ptrReviveLayer->isVisible() || m_ptrReviveLayer->getParent()) return;
    addVeil(REVIVE_VEIL_TAG);
    m_ptrReviveLayer->setLabelText();
    // Starts the offer with no purchase under way, so an answer left over from an earlier one is
    // ignored by takeUpStoreResult.
    m_ptrReviveLayer->setPurchasePending(false);
    const engine::Vec2 visible = visibleSize();
    const engine::Size size = m_ptrReviveLayer->getContentSize();
    m_ptrReviveLayer->setAnchorPoint({0.5f, 0.5f});
    // Subtracting this layer's position turns a place on the screen into one in the layer: if the
    // layer stands at x = -300, a screen x of 200 becomes 500.
    m_ptrReviveLayer->setPosition(
        engine::Vec2{(visible.x - size.width) / 2.f, (visible.y - size.height) / 2.f} - getPosition());
    m_ptrReviveLayer->setVisible(true);
    addChild(m_ptrReviveLayer, RESULT_Z);
    m_ptrReviveLayer->showActions();
    setDashboardTouchable(false);
    // Paused, not stopped, so that hideReviveLayer can let the track go on from the same place
    // after a revive.
    engine::Audio::getInstance().pauseBackgroundMusic();
    Util::playSound("Audio/ui/button.ogg", true);
    // The bonus ends with the hero's life rather than only losing its end: otherwise a revived
    // hero would keep an unseen +5-15 % until some later bonus ran out.
    stopActionByTag(COMBO_BONUS_END_TAG);
    if (m_bATKPlus) endComboBonus();
    BATTLE_LOG("reviveOffered", {{"seconds", m_ptrBattleLayer ? m_ptrBattleLayer->m_nComingSeconds : 0}});
}

// Closes the offer in one of two ways: back into the battle, or on to the result. When no offer is
// up it does nothing, so a repeated call cannot bring up the result.
void BattleField::hideReviveLayer(bool revived) {
    if (!isReviveOfferUp()) return;
    m_ptrReviveLayer->setVisible(false);
    m_ptrReviveLayer->setPurchasePending(false);
    removeChildByTag(REVIVE_VEIL_TAG);
    // The reference in m_retained keeps the layer alive here, so it can be offered again later in
    // the same battle.
    m_ptrReviveLayer->removeFromParentAndCleanup(true);
    if (!revived) {
        showBattleCompleteLayer();
        return;
    }
    setDashboardTouchable(true);
    auto& audio = engine::Audio::getInstance();
    if (!audio.isBackgroundMusicPlaying()) audio.resumeBackgroundMusic();
}

void BattleField::showBattleCompleteLayer() {
    // The result is shown once: the panel is never taken down again by the code that shows it, and
    // a second call would add it and its veil twice.
    if (!m_ptrBattleComplete || m_ptrBattleComplete->isVisible() || m_ptrBattleComplete->getParent()) return;
    removeChildByTag(TUTORIAL_TAG);
    // The overlay has just been removed from the tree, so the pointer must not be used any more;
    // onTouchBegan reads it.
    m_ptrTutorial = nullptr;
    addVeil(engine::Node::INVALID_TAG);
    const engine::Vec2 visible = visibleSize();
    // The stage and the win flag are copied before showBattleResult runs, so the steps below judge
    // the battle just played whatever that call changes.
    const int playedStage = Player::getInstance()->Stage();
    const bool won = s_bBattleWin;
    // The panel lives in screen space even if the sweep has left this layer elsewhere.
    const engine::Vec2 screen = -getPosition();
    // The panel starts one screen height above the view. After a win it drops in within 0.5 s and
    // makes a small hop; after a loss it is put in place directly.
    m_ptrBattleComplete->setPosition(screen + engine::Vec2{0.f, visible.y});
    addChild(m_ptrBattleComplete, RESULT_Z);
    m_ptrBattleComplete->showBattleResult();
    m_ptrBattleComplete->setVisible(true);
    if (won) {
        // Each win up to stage 20 is logged and after that each tenth: 20 and 30 are, 21 is not.
        if (playedStage <= 20 || playedStage % 10 == 0) Util::logWinStage(playedStage);
        // The stage is captured by value because the callback runs after this method has returned.
        auto* landed = engine::CallFunc::create([playedStage] {
            if (playedStage == 11) Util::rate();
        });
        m_ptrBattleComplete->runAction(engine::Sequence::create(
            engine::MoveTo::create(0.5f, screen), engine::JumpBy::create(0.2f, {0.f, 0.f}, 14.f, 1), landed));
    }
    setDashboardTouchable(false);
    engine::Audio::getInstance().stopBackgroundMusic();
    stopActionByTag(COMBO_BONUS_END_TAG);
    if (m_ptrComboFire) {
        m_ptrComboFire->stop();
        m_ptrComboFire->setVisible(false);
    }
    if (!won) {
        // Set without an action, since the director is paused on the next line and a drop would
        // not play out.
        m_ptrBattleComplete->setPosition(screen);
        engine::Director::getInstance().pause();
        Util::playSound("Audio/ui/lose.ogg", true);
    }
}

// --- combo and bonus -------------------------------------------------------------------------

void BattleField::playComboFireEffect() {
    if (m_ptrComboFire) {
        m_ptrComboFire->stop();
        m_ptrComboFire->playByIndex(0);
    }
    ShowComboFire(true);
    showATKPlus();
    m_bATKPlus = true;
    m_nComboFireMark = m_nComboCount;
    // Without this, a bonus renewed after a few seconds would be cut off by the end action of the
    // earlier one; now it lasts the full COMBO_BONUS_SECONDS from the renewal.
    stopActionByTag(COMBO_BONUS_END_TAG);
    engine::Action* end = engine::Sequence::create(engine::DelayTime::create(COMBO_BONUS_SECONDS),
                                                   engine::CallFunc::create([this] { endComboBonus(); }));
    end->setTag(COMBO_BONUS_END_TAG);
    runAction(end);
    BATTLE_LOG("comboBonus", {{"combo", m_nComboCount}});
}

void BattleField::endComboBonus() {
    // The mark moves up to the count at the end of the bonus: one that began at 10 and ends at 17
    // leaves it at 17.
    m_nComboFireMark = m_nComboCount;
    m_bATKPlus = false;
    // clearCombo may have hidden the flame already; then only the flag and the badges are left to
    // clear.
    if (m_ptrComboFire && m_ptrComboFire->isVisible()) {
        m_ptrComboFire->stop();
        ShowComboFire(false);
    }
    hideATKPLus();
}

void BattleField::showATKPlus() {
    const int c = m_nComboCount;
    if (c < 10) return;
    // Counts of 10 to 49 show +5, 50 to 99 show +10 and 100 or more show +15. Below 10 the method
    // has already returned and the badges stay as they were.
    engine::Sprite* shown = c < 50 ? m_ptrATKPlus5 : (c < 100 ? m_ptrATKPlus10 : m_ptrATKPlus15);
    for (engine::Sprite* badge : {m_ptrATKPlus5, m_ptrATKPlus10, m_ptrATKPlus15})
        if (badge) badge->setVisible(badge == shown);
}

void BattleField::hideATKPLus() {
    for (engine::Sprite* badge : {m_ptrATKPlus5, m_ptrATKPlus10, m_ptrATKPlus15})
        if (badge) badge->setVisible(false);
}

// Switches the four flame bones, not the armature itself, whose own visibility is a separate
// matter that clearCombo and the result turn off.
void BattleField::ShowComboFire(bool show) {
    if (!m_ptrComboFire) return;
    for (const char* bone : {"fire1", "fire2", "fire3", "fire4"})
        m_ptrComboFire->setBoneDisplayVisible(bone, show);
}

// Resets the count and hides what belongs to it. The bonus flag and its end action are not touched
// here; endComboBonus still runs at its time.
void BattleField::clearCombo() {
    m_nComboCount = 0;
    m_nComboFireMark = 0;
    if (m_ptrComboFire) {
        m_ptrComboFire->stop();
        m_ptrComboFire->setVisible(false);
    }
    if (m_ptrComboLabel) m_ptrComboLabel->setVisible(false);
    hideATKPLus();
}

// --- shakes ----------------------------------------------------------------------------------

void BattleField::runShake(const std::vector<std::pair<float, float>>& moves) {
    // Builds a new sequence per node, because a running action belongs to one target and the two
    // nodes rest at different heights.
    auto build = [&moves](engine::Node* target, float restY) {
        std::vector<engine::FiniteTimeAction*> steps;
        for (const auto& [dy, seconds] : moves)
            steps.push_back(engine::MoveBy::create(seconds, {0.f, dy}));
        // x is left alone: the camera may have moved the layer meanwhile.
        steps.push_back(engine::CallFunc::create([target, restY] { target->setPositionY(restY); }));
        return engine::Sequence::create(steps);
    };
    if (m_ptrBackground) {
        // The steps are relative, so a shake that interrupts another must start from the resting
        // height; otherwise the rest of the old offset would be carried through the new one.
        m_ptrBackground->stopActionByTag(SHAKE_TAG);
        m_ptrBackground->setPositionY(0.f);
        engine::Action* shake = build(m_ptrBackground, 0.f);
        shake->setTag(SHAKE_TAG);
        m_ptrBackground->runAction(shake);
    }
    if (m_ptrBattleLayer) {
        m_ptrBattleLayer->stopActionByTag(SHAKE_TAG);
        m_ptrBattleLayer->setPositionY(BATTLE_LAYER_Y);
        engine::Action* shake = build(m_ptrBattleLayer, BATTLE_LAYER_Y);
        shake->setTag(SHAKE_TAG);
        m_ptrBattleLayer->runAction(shake);
    }
}

// Six dips that get smaller and faster, each followed by an equal rise: 12 down and up at 0.1 s a
// move, then 11 at 0.063 s, and so on to 7 at 0.035 s. Each pair returns to rest, and the whole
// takes about 0.69 s.
void BattleField::shakeWorld() {
    std::vector<std::pair<float, float>> moves;
    for (int i = 0; i <= 5; ++i) {
        const float seconds = i == 0 ? 0.1f : 0.07f - 0.007f * static_cast<float>(i);
        moves.emplace_back(static_cast<float>(i - 12), seconds);
        moves.emplace_back(static_cast<float>(12 - i), seconds);
    }
    runShake(moves);
}

void BattleField::shakeWorldAbit() {
    // The heights passed are -5, 3 and 0, so this shake too ends where it began, after 0.13 s.
    runShake({{-5.f, 0.05f}, {8.f, 0.05f}, {-3.f, 0.03f}});
}

// --- the joystick under the thumb ------------------------------------------------------------

void BattleField::addInputListeners() {
    // Clears listeners left from an earlier entry, so that a touch or key is not handled twice.
    removeInputListeners();
    auto& dispatcher = engine::EventDispatcher::getInstance();
    engine::TouchListener* touches = engine::TouchListener::create();
    // A touch that onTouchBegan accepts goes no further; one it refuses stays available to others.
    touches->setSwallowTouches(true);
    touches->onTouchDown = [this](const engine::Touch& touch) { return onTouchBegan(touch); };
    touches->onTouchMove = [this](const engine::Touch& touch) { onTouchMoved(touch); };
    touches->onTouchUp = [this](const engine::Touch& touch) { onTouchEnded(touch); };
    // A cancelled touch ends like a lifted thumb, or the stick would keep its last tilt.
    touches->onTouchCancel = [this](const engine::Touch& touch) { onTouchEnded(touch); };
    dispatcher.addListener(touches, this);
    m_ptrTouchListener = touches;
    engine::KeyListener* keys = engine::KeyListener::create();
    keys->onKeyDown = [this](engine::KeyCode key) {
        if (key == engine::KeyCode::Back) onBackKey();
    };
    dispatcher.addListener(keys, this);
    m_ptrKeyListener = keys;
}

// Nulling the pointers lets clear(), onExit and addInputListeners call this in any order.
void BattleField::removeInputListeners() {
    auto& dispatcher = engine::EventDispatcher::getInstance();
    if (m_ptrTouchListener) dispatcher.removeListener(m_ptrTouchListener);
    if (m_ptrKeyListener) dispatcher.removeListener(m_ptrKeyListener);
    m_ptrTouchListener = nullptr;
    m_ptrKeyListener = nullptr;
}

void BattleField::onBackKey() {
    // Under the tutorial or a loading overlay the key does nothing; before the battle has started
    // it opens no pause either.
    if (getChildByTag(TUTORIAL_TAG) || isLoadingOverlayUp()) return;
    // A second press leaves the pause it opened, as Escape leaves a menu on a desktop (and as
    // the phone's back key closes a dialog); it is the dialog's own resume.
    if (m_ptrPauseLayer && m_ptrPauseLayer->getParent()) {
        m_ptrPauseLayer->resumeButtonCallBack(nullptr, engine::Widget::TOUCH_ENDED);
        return;
    }
    if (m_bBattleStarted && m_ptrDashBoard) m_ptrDashBoard->showPauseDialog();
}

bool BattleField::isLoadingOverlayUp() const {
    // With no query set, no overlay is taken to be up.
    return s_loadingOverlayQuery && s_loadingOverlayQuery();
}

// Moves the joystick's base so that the thumb lands on its rim, then tilts the stick fully that
// way. Returning true claims the touch; false leaves it to others, as happens before the start,
// under the pause or the result, and outside the zone.
bool BattleField::onTouchBegan(const engine::Touch& touch) {
    if (!m_bBattleStarted || !m_ptrJoystick || !m_ptrJoystick->getJoystick()) return false;
    if (m_ptrPauseLayer && m_ptrPauseLayer->getParent()) return false;
    if (m_ptrBattleComplete && m_ptrBattleComplete->isVisible()) return false;
    // The tutorial teaches the joystick where it stands before it may follow the thumb.
    if (m_ptrTutorial && Player::getInstance()->Stage() == 1 && !Tutorial::s_bJoystickCanMoveByTouch) return false;
    const engine::Vec2 visible = visibleSize();
    const engine::Vec2 p = convertToNodeSpace(touch.getLocation());
    // With a view 960 wide and a design height of 640, the zone is x below 432 and y below 384.
    if (!(p.x < JOYSTICK_ZONE_WIDTH * visible.x && p.y < JOYSTICK_ZONE_TOP * DESIGN_RESOLUTION_HEIGHT))
        return false;

    SneakyJoystick* stick = m_ptrJoystick->getJoystick();
    const engine::Vec2 base = m_ptrJoystick->getPosition();
    const float r = std::trunc(stick->getJoystickRadius());
    const float a = (p - base).angle();
    const engine::Vec2 rim{r * std::cos(a), r * std::sin(a)};
    // The base is placed one radius back from the thumb, on the line from the old base to it. With
    // the base at (200, 200), a radius of 60 and a thumb at (300, 200), rim is (60, 0) and the new
    // base (240, 200).
    engine::Vec2 q = p - rim;
    m_bJoystickTouched = true;
    // For a view 960 wide this strip runs from x 155 to 405, up to y 220. The test is on the place
    // the base would get, not on the thumb.
    if (visible.x / 2.f - 325.f < q.x && q.x < visible.x / 2.f - 75.f && q.y <= 220.f) {
        // Over the middle of the bottom row the base stays put: the thumb only steers.
        stick->updateVelocity(rim);
        return false;
    }
    // Near an edge the base stops at the limit and the thumb is no longer exactly on the rim; the
    // tilt still uses rim, so it keeps the thumb's direction.
    q.x = std::max(q.x, JOYSTICK_MIN_XY);
    q.y = std::max(q.y, JOYSTICK_MIN_XY);
    m_joystickPosition = q;
    m_ptrJoystick->setPosition(q);
    stick->updateVelocity(rim);
    return true;
}

void BattleField::onTouchMoved(const engine::Touch& touch) {
    if (m_bJoystickTouched && m_ptrJoystick && m_ptrJoystick->getJoystick())
        m_ptrJoystick->getJoystick()->onTouchMoved(touch);
}

void BattleField::onTouchEnded(const engine::Touch&) {
    if (!m_bJoystickTouched) return;
    m_bJoystickTouched = false;
    // A zero velocity centres the stick. The base itself stays where the thumb last put it.
    if (m_ptrJoystick && m_ptrJoystick->getJoystick())
        m_ptrJoystick->getJoystick()->updateVelocity({0.f, 0.f});
}

// Without stored values the base goes near the lower left corner: a view 960 wide and a skin of
// 200 by 200 give x = 48 + 100 = 148 and y = 100 + 80 = 180.
void BattleField::reloadJoystickPosition() {
    const engine::Vec2 visible = visibleSize();
    const engine::Size skin = m_ptrJoystick ? m_ptrJoystick->getContentSize() : engine::Size{};
    // A stored base off the screen would leave the player without a stick to find.
    const int x = StoredValue::readInteger("BattleField", JOYSTICK_POSITION_X,
                                           static_cast<int>(0.05f * visible.x + skin.width / 2.f), 0,
                                           static_cast<int>(visible.x));
    const int y = StoredValue::readInteger("BattleField", JOYSTICK_POSITION_Y,
                                           static_cast<int>(skin.height / 2.f + 80.f), 0, static_cast<int>(visible.y));
    m_joystickPosition = {static_cast<float>(x), static_cast<float>(y)};
}

// Fractions are cut off, so a reloaded base can stand up to one unit lower or further left.
void BattleField::saveJoystickPosition() {
    auto& store = engine::KeyValueStore::getInstance();
    store.setIntegerForKey(JOYSTICK_POSITION_X, static_cast<int>(m_joystickPosition.x));
    store.setIntegerForKey(JOYSTICK_POSITION_Y, static_cast<int>(m_joystickPosition.y));
    store.flush();
}

// --- leaving the battle ----------------------------------------------------------------------

void BattleField::saveBattleProgress() {
    // Kills pay coins without a write, and the achievement counts wait for the end: whichever
    // way the battle ends, both reach the store.
    Player::getInstance()->flushCoinCrystal();
    BattleComplete::saveInBattleAchievements();
}

// Takes the battle apart while this object still exists. Progress is saved first, before the
// things it comes from are gone. The kept overlays are not released here; onExit does that.
void BattleField::clear() {
    saveBattleProgress();
    // The time scale belongs to the director, which outlives the battle; a changed speed would
    // otherwise carry over into the menu.
    engine::Director::getInstance().setTimeScale(1.0f);
    stopAllActions();
    unscheduleUpdate();
    if (m_ptrBattleLayer) m_ptrBattleLayer->clear();
    removeAllChildrenWithCleanup(true);
    // The children may be destroyed by now, so their pointers are nulled; the other methods test
    // for null before they use them.
    m_ptrBattleLayer = nullptr;
    m_ptrBeginInfor = nullptr;
    m_ptrDashBoard = nullptr;
    m_ptrControlPanel = nullptr;
    m_ptrBackground = nullptr;
    m_ptrComboFire = nullptr;
    m_ptrComboLabel = nullptr;
    m_ptrATKPlus5 = m_ptrATKPlus10 = m_ptrATKPlus15 = nullptr;
    m_ptrJoystick = nullptr;
    m_ptrTutorial = nullptr;
    Player* player = Player::getInstance();
    if (Hero* hero = player->m_ptrHero) {
        // The player's pointer goes before the reference does, so nothing that runs during the
        // release can reach the hero through the player.
        player->m_ptrHero = nullptr;
        hero->release();
    }
    removeInputListeners();
    m_bCleared = true;
}

// Runs after clear(), when the sprites using these frames have left the tree. The groups are
// emptied as they go, so a second call would not remove the monsters' sheets again.
void BattleField::unLoadPlistRes() {
    auto& frames = engine::SpriteFrameCache::getInstance();
    for (auto& group : m_vMonsterPlists) {
        for (const std::string& sheet : group)
            frames.removeSpriteFramesFromFile(sheet);
        group.clear();
    }
    for (const char* sheet : BATTLE_SHEETS)
        frames.removeSpriteFramesFromFile(sheet);
}

void BattleField::leaveBattle() {
    // clear() raises this flag, so a second request to leave does not save, release the hero or
    // change scenes again.
    if (m_bCleared) return;
    BATTLE_LOG("leaveBattle", {{"won", s_bBattleWin ? 1 : 0}});
    clear();
    unLoadPlistRes();
    // A lost battle leaves the director paused; without this the menu would come up frozen.
    engine::Director::getInstance().resume();
    // Stays last, since the callback may replace the scene that holds this object and nothing here
    // may touch it afterwards.
    if (s_leaveToMainMenu) s_leaveToMainMenu(this);
}
