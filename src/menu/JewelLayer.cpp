/*
 * Runs the menu's jewel tab, where the player selects a jewel, buys it with crystals, merges
 * several into the next grade or puts one into the gun of the hero. Jewels sit in one flat list,
 * type by type and grade by grade, so an index alone gives the type, the grade and the cell. The
 * current index is a static that the buy, evolve and inlay handlers read when their button is
 * released, and select() is what moves it during play. Inlaying takes two steps: the tab locks its
 * buttons and opens a confirm dialog, then confirmInlay() or cancelInlay() closes the dialog and
 * unlocks them. Widgets may be absent from the layout, so they are tested before use.
 */
#include "menu/JewelLayer.h"

#include "battle/Hero.h"
#include "catalogue/Jewel.h"
#include "catalogue/Weapon.h"
#include "core/GameStatics.h"
#include "core/Player.h"
#include "core/Util.h"
#include "engine/action/CallFunc.h"
#include "engine/action/DelayTime.h"
#include "engine/action/Sequence.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureCache.h"
#include "engine/base/Log.h"
#include "engine/node/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollPanel.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "menu/GunLayer.h"
#include "menu/JewelConfirmLayer.h"
#include "menu/MainMenu.h"

static const GameStatics::Registration s_statics("JewelLayer", &JewelLayer::resetStatics);

// Being static, the selection outlives the layer: a tab built later opens on the same jewel unless
// init() finds a newly gained one. resetStatics() puts it back to the first cell.
int JewelLayer::s_nLastShown = 0;

void JewelLayer::resetStatics() { s_nLastShown = 0; }

namespace {
// Name and effect texts by jewel type, and the colour of the name.
struct TypeTexts {
    const char* name;
    const char* effect;
    engine::Color3B color;
};
// Rows are reached by index / GRADES, so their order must match the order of the types in the
// player's jewel list. A type added without a row would still compile, but its name and effect
// pointers would be null.
constexpr TypeTexts TYPE_TEXTS[Jewel::TYPE_COUNT] = {
    {"label_jewel_life", "label_jewel_life_intro", TabLayer::WHITE},
    {"label_jewel_mana", "label_jewel_mana_intro", TabLayer::ACCENT},
    {"label_jewel_strength", "label_jewel_strength_intro", TabLayer::YELLOW},
    {"label_jewel_critical", "label_jewel_critical_intro", TabLayer::ORANGE},
    {"label_jewel_hitback", "label_jewel_hitback_intro", TabLayer::GREEN},
    {"label_jewel_skull", "label_jewel_skull_intro", TabLayer::WHITE},
};

// Grades count from 0 within a type: index GRADES + 1 is the second type at grade 1, which the
// name label prints as roman(2).
int gradeOf(int index) { return index % JewelLayer::GRADES; }
bool isTopGrade(int index) { return gradeOf(index) == Jewel::MAX_LEVEL; }
Hero* hero() { return Player::getInstance()->m_ptrHero; }
} // namespace

JewelLayer* JewelLayer::create(engine::Node* widgetLayer) { return engine::createAutoreleased<JewelLayer>(widgetLayer); }

JewelLayer::~JewelLayer() = default;

bool JewelLayer::init(engine::Node* widgetLayer) {
    if (!engine::Node::init()) return false;
    // A newly gained jewel becomes the selection in advance. Its ID is left in the player here,
    // because enterJewelLayer() still needs it to mark the cell.
    if (Player::getInstance()->JewelNewID() != Player::NO_NEW_ID && valid(Player::getInstance()->JewelNewID()))
        s_nLastShown = Player::getInstance()->JewelNewID();
    // A layout that fails to load still gives a usable layer: the widget pointers stay null and
    // the later methods skip them.
    if (!loadRoot(LAYOUT_FILE, widgetLayer)) return true;
    using namespace std::placeholders;
    for (int i = 0; i < JEWEL_COUNT; ++i) {
        const std::string n = std::to_string(i);
        Cell& cell = m_cells[i];
        cell.button = bind<engine::Button>("JewelButton" + n);
        cell.stock = bind<engine::Text>("JewelNum" + n);
        if (cell.stock) cell.stock->setFontName(MainMenu::EN_FONT_NAME);
        cell.image = find("JewelImage" + n);
        cell.question = find("JewelQuestion" + n);
        cell.newMark = find("JewelNew" + n);
        if (cell.button) {
            // The cell's button doubles as its selection highlight, so it starts hidden until
            // showClickedJewel() reveals the chosen one.
            cell.button->setVisible(false);
            cell.button->addTouchEventListener(std::bind(&JewelLayer::selectJewelCallBack, this, _1, _2));
        }
        refreshJewelInBag(i);
    }
    m_ptrBuyButton = bind<engine::Button>("JewelBuyButton");
    m_ptrEvolveButton = bind<engine::Button>("JewelEvolveButton");
    m_ptrInlayButton = bind<engine::Button>("JewelEncrustButton");
    if (m_ptrBuyButton)
        m_ptrBuyButton->addTouchEventListener(std::bind(&JewelLayer::buyJewelButtonCallBack, this, _1, _2));
    if (m_ptrEvolveButton)
        m_ptrEvolveButton->addTouchEventListener(std::bind(&JewelLayer::evolveJewelButtonCallBack, this, _1, _2));
    if (m_ptrInlayButton)
        m_ptrInlayButton->addTouchEventListener(std::bind(&JewelLayer::encrustJewelButtonCallBack, this, _1, _2));
    m_ptrNameLabel = bind<engine::Text>("jewelNameLabel");
    m_ptrGunNameLabel = bind<engine::Text>("jewelGunNameLabel");
    m_ptrDescriptionLabel = bind<engine::Text>("jewelDiscriptionLabel");
    m_ptrCostLabel = bind<engine::TextAtlas>("Jewel_Cost_Label");
    if (m_ptrCostLabel) m_ptrCostLabel->setCharOffset(JEWEL_COST_CHAR_OFFSET);

    // The armature data has to be loaded before create() can find the animation by its name.
    engine::ArmatureCache::getInstance().addArmatureFile(EVOLVE_ANIMATION_FILE);
    m_ptrEvolveAnimation = engine::Armature::create(EVOLVE_ANIMATION);
    if (m_ptrEvolveAnimation) {
        m_ptrEvolveAnimation->setAnchorPoint({0.5f, 0.5f});
        m_ptrEvolveAnimation->setBlendFunc(engine::BlendFunc::ALPHA_NON_PREMULTIPLIED);
        m_ptrEvolveAnimation->setVisible(false);
    }
    detachRoot();
    return true;
}

// Takes the animation off whichever cell it was last attached to and drops the reference. After
// this playEvolveEffect() returns at once, and the delayed callback of an effect tests the pointer
// before using it.
void JewelLayer::onExit() {
    TabLayer::onExit();
    if (m_ptrEvolveAnimation && m_ptrEvolveAnimation->getParent())
        m_ptrEvolveAnimation->removeFromParentAndCleanup(true);
    m_ptrEvolveAnimation = nullptr;
}

// Gives null for an index outside the list, at either end, so callers use the result as their
// range check. Evolving relies on it when it asks for index + 1.
Jewel* JewelLayer::jewelAt(int index) {
    const auto& jewels = Player::getInstance()->m_vJewels;
    return index >= 0 && index < static_cast<int>(jewels.size()) ? jewels[static_cast<size_t>(index)] : nullptr;
}

void JewelLayer::setLatch(Latch latch) {
    if (MainMenu* m = menu()) m->m_bJewelLatches[latch] = true;
}

// Gives -1 for a sender that is none of the cells. The null test on the cell's button keeps a null
// sender from matching a cell whose button is absent.
int JewelLayer::indexOfButton(const engine::Ref* button) const {
    for (int i = 0; i < JEWEL_COUNT; ++i)
        if (m_cells[i].button && m_cells[i].button == button) return i;
    return -1;
}

// ---- cells and the selected jewel -------------------------------------------------------------

void JewelLayer::refreshJewelInBag(int index) {
    // There are three looks: never owned shows the question mark alone, a used-up stock shows a
    // dimmed picture without a number, and 1 or more shows the full picture with its count.
    Jewel* jewel = jewelAt(index);
    if (!valid(index) || !jewel) return;
    Cell& cell = m_cells[index];
    const int stock = jewel->getJewelCount();
    if (cell.question) cell.question->setVisible(stock == Jewel::NEVER_OWNED);
    if (cell.image) {
        cell.image->setVisible(stock != Jewel::NEVER_OWNED);
        cell.image->setColor(stock >= 1 ? WHITE : DIMMED);
    }
    if (cell.stock) {
        cell.stock->setVisible(stock >= 1);
        cell.stock->setText(std::to_string(stock));
    }
}

void JewelLayer::showClickedJewel(int index) {
    for (int i = 0; i < JEWEL_COUNT; ++i)
        if (m_cells[i].button) m_cells[i].button->setVisible(i == index);
    Jewel* jewel = jewelAt(index);
    if (!m_ptrDescriptionLabel || !jewel) return;
    m_ptrDescriptionLabel->setVisible(!isTopGrade(index));
    // The colour tells whether there are enough jewels to evolve: 3 is green, 2 is red. The limit
    // is written out here while the evolve button tests Jewel::EVOLVE_COUNT, so a change to one
    // needs the other.
    m_ptrDescriptionLabel->setColor(jewel->getJewelCount() > 2 ? GREEN : RED);
}

void JewelLayer::setButtonUsable(engine::Button* button, bool usable) {
    if (!button) return;
    button->setEnabled(usable);
    button->setColor(usable ? WHITE : DIMMED);
}

void JewelLayer::setEvovleAndEncrustButtonEnability(int index) {
    Jewel* jewel = jewelAt(index);
    // A missing jewel is treated as one never owned.
    const int stock = jewel ? jewel->getJewelCount() : Jewel::NEVER_OWNED;
    setButtonUsable(m_ptrEvolveButton, stock >= Jewel::EVOLVE_COUNT && !isTopGrade(index));
    setButtonUsable(m_ptrInlayButton, stock >= 1);
}

void JewelLayer::setJewelNameLabel(int index) {
    Jewel* jewel = jewelAt(index);
    if (!m_ptrNameLabel || !jewel) return;
    // The division picks the type and the remainder the grade. The null test on the jewel above
    // also keeps a negative or too large index away from the table.
    const TypeTexts& texts = TYPE_TEXTS[index / GRADES];
    m_ptrNameLabel->setText(MainMenu::getString(texts.name) + "." + roman(gradeOf(index) + 1) + ": " +
                            Util::formatNumber(MainMenu::getString(texts.effect), jewel->getJewelEffect()));
    m_ptrNameLabel->setColor(texts.color);
}

void JewelLayer::setJewelCostLabel(int index) {
    Jewel* jewel = jewelAt(index);
    if (m_ptrCostLabel && jewel) m_ptrCostLabel->setStringValue(std::to_string(jewel->getPrice()));
}

void JewelLayer::onJewelStockChanged(int index) {
    refreshJewelInBag(index);
    // The evolve and inlay buttons speak for the selected cell only.
    if (index == s_nLastShown) setEvovleAndEncrustButtonEnability(index);
}

// Sets the evolve and inlay buttons without asking whether index is the selected cell, so callers
// must pass the selection. onJewelStockChanged() is the variant for an arbitrary index.
void JewelLayer::refreshJewelInforAndEvolveButton(int index) {
    refreshJewelInBag(index);
    setEvovleAndEncrustButtonEnability(index);
}

// An invalid index leaves the previous selection as it was. The cell's picture and count are not
// repainted here, so code that changes a stock calls refreshJewelInBag() as well.
void JewelLayer::select(int index) {
    if (!valid(index)) return;
    showClickedJewel(index);
    setEvovleAndEncrustButtonEnability(index);
    setJewelNameLabel(index);
    setJewelCostLabel(index);
    s_nLastShown = index;
}

// Locks the tab while the confirm dialog is open. Whichever way the dialog is answered, this must
// be called again with true, or the tab stays dead to touches.
void JewelLayer::setAllButtonsEnability(bool enable) {
    for (Cell& cell : m_cells)
        if (cell.button) cell.button->setTouchEnabled(enable);
    if (m_ptrBuyButton) m_ptrBuyButton->setTouchEnabled(enable);
    for (engine::Button* button : {m_ptrEvolveButton, m_ptrInlayButton})
        if (button) button->setTouchEnabled(enable);
    // Evolve and inlay stay usable only as far as the stock allows.
    if (enable) setEvovleAndEncrustButtonEnability(s_nLastShown);
}

void JewelLayer::selectJewelCallBack(engine::Ref* sender, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    const int index = indexOfButton(sender);
    if (index < 0) return;
    select(index);
    playSound(SOUND_SELECTED);
}

// ---- buying and evolving ------------------------------------------------------------------------

void JewelLayer::buyJewelButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    const int index = s_nLastShown;
    Jewel* jewel = jewelAt(index);
    MainMenu* m = menu();
    if (!jewel) return;
    Player* player = Player::getInstance();
    const int price = jewel->getPrice();
    // Owning exactly the price is enough. With 20 crystals and a price of 50, the shop is opened
    // for the missing 30 and nothing is bought.
    if (player->Crystal() < price) {
        if (m) m->redirectToShop(false, price - player->Crystal());
        return;
    }
    // Both writes flush: the crystals and the jewel land in the same commit.
    player->upgradeCrystal(-price, true);
    if (m) m->refreshCoinAndCrystalLabel();
    jewel->increaseJewel(1);
    refreshJewelInforAndEvolveButton(index);
    // Selecting the same jewel again recolours the evolve hint for the new stock, which the
    // refresh above does not do.
    select(index);
    Util::logJewelBuy(index);
    playSound(SOUND_UPGRADE);
}

// Turns EVOLVE_COUNT jewels of the selected grade into one of the next. The top grade is refused
// because index + 1 would then be the first grade of another type.
void JewelLayer::evolveJewelButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    const int index = s_nLastShown;
    Jewel* jewel = jewelAt(index);
    Jewel* next = jewelAt(index + 1);
    // The button is disabled then; a release that still arrives must not spend jewels.
    if (!jewel || !next || isTopGrade(index) || jewel->getJewelCount() < Jewel::EVOLVE_COUNT) return;
    setLatch(EVOLVED);
    // The cell that gains the jewel is not repainted in this method: the effect does that when its
    // delay ends, and by then the stock changes below are done.
    playEvolveEffect(index);
    jewel->increaseJewel(-Jewel::EVOLVE_COUNT);
    next->increaseJewel(1);
    refreshJewelInforAndEvolveButton(index);
    select(index);
    playSound(SOUND_SKILL_SELECTED);
}

void JewelLayer::playEvolveEffect(int index) {
    if (!m_ptrEvolveAnimation || !valid(index)) return;
    engine::Button* highlight = m_cells[index].button;
    engine::Widget* image = m_cells[index].image;
    if (!highlight || !image) {
        refreshJewelInBag(index + 1);
        return;
    }
    engine::Armature* animation = m_ptrEvolveAnimation.get();
    // The one animation is shared by the cells, so it is detached from its old cell first. Passing
    // false keeps it from being cleaned up, as it is about to be reused.
    if (animation->getParent()) animation->removeFromParentAndCleanup(false);
    highlight->addChild(animation, EVOLVE_ANIMATION_Z);
    animation->setPosition(EVOLVE_ANIMATION_X, EVOLVE_ANIMATION_Y);
    animation->setVisible(true);
    // Evolving from the same cell again before the delay ends drops the pending sequence, so the
    // earlier callback cannot hide the restarted animation.
    image->stopAllActions();
    image->runAction(engine::Sequence::create(
        engine::CallFunc::create([animation] { animation->playByIndex(0); }),
        engine::DelayTime::create(EVOLVE_SECONDS), engine::CallFunc::create([this, index] {
            if (m_ptrEvolveAnimation) m_ptrEvolveAnimation->setVisible(false);
            refreshJewelInBag(index + 1);
        })));
}

// ---- inlaying -----------------------------------------------------------------------------------

void JewelLayer::encrustJewelButtonCallBack(engine::Ref*, engine::Widget::TouchEventType event) {
    if (event != engine::Widget::TOUCH_ENDED) return;
    MainMenu* m = menu();
    auto* dialog = m ? dynamic_cast<JewelConfirmLayer*>(m->getJewelConfirmLayer()) : nullptr;
    Jewel* jewel = jewelAt(s_nLastShown);
    if (!dialog || !jewel || jewel->getJewelCount() < 1) return;
    setLatch(DIALOG_OPENED);
    setAllButtonsEnability(false);
    dialog->setButtonsEnabled(true);
    m->openDialog(dialog, MainMenu::JEWEL_CONFIRM_Z);
    // Must follow openDialog(), since placeDialogs() does nothing for a dialog that is not shown.
    placeDialogs();
    playSound(SOUND_BUTTON);
}

// Centres the dialog by its drawn size, then raises it by LIFT. In an 800 by 480 menu at scale 1
// the dialog measures 354.9 by 219.8, so it goes to x 222.55 and y 130.1 + 50 = 180.1.
void JewelLayer::placeDialogs() {
    MainMenu* m = menu();
    engine::Node* dialog = m ? m->getJewelConfirmLayer() : nullptr;
    if (!dialog || !m->isDialogShown(dialog)) return;
    const engine::Size visible = m->getContentSize();
    const float s = m->getScale();
    dialog->setPosition((visible.width - JewelConfirmLayer::WIDTH * s * JewelConfirmLayer::SCALE) / 2.f,
                        (visible.height - JewelConfirmLayer::HEIGHT * s * JewelConfirmLayer::SCALE) / 2.f +
                            JewelConfirmLayer::LIFT * s);
}

// Carries out the inlay once the dialog is accepted. Gun and stock are tested again, and if either
// is lacking the answer is handled as a cancel, with no jewel spent.
void JewelLayer::confirmInlay() {
    const int index = s_nLastShown;
    Jewel* jewel = jewelAt(index);
    Hero* h = hero();
    Weapon* gun = h ? h->m_ptrWeapon : nullptr;
    MainMenu* m = menu();
    if (!jewel || !gun || jewel->getJewelCount() < 1) {
        cancelInlay();
        return;
    }
    setLatch(INLAID);
    jewel->increaseJewel(-1);
    setAllButtonsEnability(true);
    // Runs after the stock has dropped, so spending the last jewel dims its picture, hides the
    // count and disables the inlay button.
    refreshJewelInforAndEvolveButton(index);
    if (m_cells[index].newMark) m_cells[index].newMark->setVisible(false);
    auto* guns = m ? dynamic_cast<GunLayer*>(m->getTab(MainMenu::TAB_GUN)) : nullptr;
    const int gunIndex = GunLayer::indexOf(gun);
    // The old jewel's picture leaves its gun; a picture of the same kind shown on another gun stays.
    if (Jewel* old = gun->getJewel())
        if (engine::Sprite* sprite = old->getLastSprite())
            if (guns && sprite->getParent() && sprite->getParent() == guns->getJewelHolder(gunIndex))
                sprite->removeFromParentAndCleanup(true);
    // The old jewel has to be read from the gun and its picture removed before this line, and the
    // gun tab is refreshed after it so that it shows the new jewel.
    gun->inlayJewel(jewel);
    if (m) {
        if (auto* dialog = m->getJewelConfirmLayer()) m->closeDialog(dialog);
    }
    if (guns) guns->refreshGunJewelInfor(gunIndex);
    select(index);
    Util::logJewelInlay(jewel->getJewelType(), jewel->getJewelLevel());
    playSound(SOUND_UPGRADE);
}

// Also the way out when confirmInlay() cannot go on. The tab is unlocked even if the menu or the
// dialog is not there.
void JewelLayer::cancelInlay() {
    MainMenu* m = menu();
    auto* dialog = m ? dynamic_cast<JewelConfirmLayer*>(m->getJewelConfirmLayer()) : nullptr;
    if (m && dialog) m->closeDialog(dialog);
    setAllButtonsEnability(true);
    if (dialog) dialog->setButtonsEnabled(false);
    playSound(SOUND_BUTTON);
}

// ---- entering -----------------------------------------------------------------------------------

void JewelLayer::initJewelLayerPosition() {
    MainMenu* m = menu();
    engine::ScrollPanel* panel = m ? m->getDragPanel() : nullptr;
    if (!panel || !m_ptrRoot) return;
    // The panel keeps the tab view's size: the whole screen would lay it over the tab bar.
    const engine::Size size = m->getDefaultPanelSize();
    panel->setSize(size);
    const engine::Size root = m_ptrRoot->getContentSize();
    // Undoes the scale of an earlier, narrower layout before the position is worked out.
    m_ptrRoot->setScale(1.f);
    m_ptrRoot->setPosition((size.width - root.width) * 0.5f, 0.f);
    if (size.width < FULL_WIDTH) {
        // A panel at 0.8 of FULL_WIDTH draws the root at 0.8, centred both ways and then moved 10
        // to the left. A wide enough panel keeps full size at y 0.
        const float scale = size.width / FULL_WIDTH;
        m_ptrRoot->setScale(scale);
        m_ptrRoot->setPosition((size.width - root.width * scale) / 2.f - 10.f, (size.height - root.height * scale) / 2.f);
    }
    // An inner container as large as the panel leaves nothing to scroll, and the offset is reset
    // in case another tab had scrolled the shared panel.
    panel->setInnerContainerSize(size);
    panel->setScrollOffset({0.f, 0.f});
}

void JewelLayer::enterJewelLayer() {
    MainMenu* m = menu();
    if (!m || !m_ptrRoot) return;
    if (m_ptrDescriptionLabel) m->updateText(m_ptrDescriptionLabel, "label_jewel_evolve");
    Hero* h = hero();
    const int gunIndex = h ? GunLayer::indexOf(h->m_ptrWeapon) : -1;
    auto* guns = dynamic_cast<GunLayer*>(m->getTab(MainMenu::TAB_GUN));
    // Brings the gun tab's texts to the hero's gun first, because the gun's name and colour are
    // copied from one of its labels below.
    if (guns && gunIndex >= 0) guns->updateGunInfoTexts(gunIndex);
    if (m_ptrGunNameLabel) {
        // The caption is written anew on entering, as the name is appended to the label's present
        // text and would otherwise pile up from visit to visit.
        m->updateText(m_ptrGunNameLabel, "label_jewel_gun");
        if (auto* gunName = dynamic_cast<engine::Text*>(m->widget("Label_GunDescrip1"))) {
            m_ptrGunNameLabel->setText(m_ptrGunNameLabel->getText() + gunName->getText());
            m_ptrGunNameLabel->setColor(gunName->getColor());
        }
    }
    initJewelLayerPosition();
    if (engine::ScrollPanel* panel = m->getDragPanel()) panel->setTouchEnabled(false);
    setAllButtonsEnability(true);
    select(s_nLastShown);
    // Marks from an earlier visit are cleared first, so at most the newest jewel's cell carries
    // one.
    for (Cell& cell : m_cells)
        if (cell.newMark) cell.newMark->setVisible(false);
    engine::Widget* jewelNew = m->widget("JewelNew");
    if (jewelNew && jewelNew->isVisible()) {
        Player* player = Player::getInstance();
        // The ID is read before it is reset below. Flag and ID are cleared together, so the mark
        // lasts for this visit and is gone on the next unless another jewel is gained.
        const int newId = player->JewelNewID();
        if (valid(newId) && m_cells[newId].newMark) m_cells[newId].newMark->setVisible(true);
        m->showNewView(jewelNew, false);
        player->updateJewelNew(false);
        player->updateJewelNewID(Player::NO_NEW_ID);
    }
}
