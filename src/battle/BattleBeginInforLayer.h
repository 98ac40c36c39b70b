// BattleBeginInforLayer: the stage-begin banner that sweeps over the field before a battle.
#pragma once

#include "engine/node/Node.h"

namespace engine {
class ImageView;
class TextAtlas;
} // namespace engine

class BattleBeginInforLayer : public engine::Node {
public:
    static constexpr const char* LAYOUT_FILE = "StageBeginLayer_1/StageBeginLayer_1.ExportJson";
    static constexpr const char* STAGE_DIGITS = "StageBeginLayer_1/stagebeginnumber.png";
    static constexpr float STAGE_LABEL_OFFSET = -15.f;

    static BattleBeginInforLayer* create();
    bool init() override;

    // The back plate, the crystal and the bonus note show only on every fifth stage.
    void hideExtraViews();
    // Centres the back plate under "STAGE" and the number, whatever its number of digits.
    void setExtraViewInCenterOfStage();
    // Twice the number of the stage's digits, up to four digits.
    static int digitBlocks(int stage);

    engine::TextAtlas* m_ptrStageLabel = nullptr;
    engine::ImageView* m_ptrStartBack = nullptr;
    engine::ImageView* m_ptrCrystalView = nullptr;
    engine::ImageView* m_ptrExtraInfoView = nullptr;
    engine::ImageView* m_ptrStageView = nullptr;

    BattleBeginInforLayer() = default;
};
