/*
 * Builds the stage-begin banner from its layout file and centres the back plate on the stage title
 * and number. init finds the widgets by name; one that is missing stays null and is skipped later.
 * The number has to be in the label before setExtraViewInCenterOfStage runs, because that method
 * measures the label's width.
 */
#include "battle/BattleBeginInforLayer.h"

#include "core/Player.h"
#include "core/Util.h"
#include "engine/node/Layer.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/TextAtlas.h"

#include <cmath>

BattleBeginInforLayer* BattleBeginInforLayer::create() {
    return engine::createAutoreleased<BattleBeginInforLayer>();
}

bool BattleBeginInforLayer::init() {
    if (!Node::init()) return false;
    engine::Layer* ui = engine::Layer::create();
    addChild(ui);
    engine::Widget* layout = engine::LayoutReader::createFromFile(LAYOUT_FILE);
    if (!layout) return true; // a banner without pictures still sweeps, showing nothing
    ui->addChild(layout);
    setContentSize(layout->getContentSize());

    m_ptrStageLabel = engine::findWidgetAs<engine::TextAtlas>(layout, "Label_StageInStart");
    if (m_ptrStageLabel) {
        m_ptrStageLabel->setCharOffset(STAGE_LABEL_OFFSET);
        m_ptrStageLabel->setStringValue(Util::TtoS(Player::getInstance()->Stage()));
    }
    m_ptrStartBack = engine::findWidgetAs<engine::ImageView>(layout, "View_StartBack");
    m_ptrCrystalView = engine::findWidgetAs<engine::ImageView>(layout, "View_Crystal");
    m_ptrExtraInfoView = engine::findWidgetAs<engine::ImageView>(layout, "View_ExtraInfor");
    m_ptrStageView = engine::findWidgetAs<engine::ImageView>(layout, "View_StageInStart");
    setExtraViewInCenterOfStage();
    return true;
}

// Stage 7 gives 2, stage 42 gives 4 and stage 1000 or more gives 8; zero and negative stages count
// as one digit.
int BattleBeginInforLayer::digitBlocks(int stage) {
    if (stage <= 9) return 2;
    if (stage <= 99) return 4;
    if (stage <= 999) return 6;
    return 8;
}

void BattleBeginInforLayer::setExtraViewInCenterOfStage() {
    if (!m_ptrStartBack || !m_ptrStageLabel || !m_ptrStageView) return;
    // Each block takes off 1.5 * 15 = 22.5 units. With stage 42 and a label 100 wide that stands
    // 80 to the right of the title, d is 80 + 150 - 90 = 140, so the plate is placed 70 to the
    // right of the title.
    const int b = digitBlocks(Player::getInstance()->Stage());
    // The label is drawn at 1.5 times its size and each glyph gives back 15 units on each side.
    const float d = (m_ptrStageLabel->getPositionX() - m_ptrStageView->getPositionX()) +
                    1.5f * m_ptrStageLabel->getContentSize().width - 22.5f * static_cast<float>(b);
    m_ptrStartBack->setPositionX(m_ptrStageView->getPositionX() + std::trunc(d * 0.5f));
}

void BattleBeginInforLayer::hideExtraViews() {
    for (engine::ImageView* view : {m_ptrStartBack, m_ptrCrystalView, m_ptrExtraInfoView})
        if (view) view->setVisible(false);
}
