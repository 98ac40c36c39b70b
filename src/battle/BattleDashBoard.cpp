#include "battle/BattleDashBoard.h"

#include <algorithm>

#include "core/Player.h"
#include "engine/action/Action.h"

BattleDashBoard* BattleDashBoard::create() {
    return engine::createAutoreleased<BattleDashBoard>();
}

bool BattleDashBoard::init() {
    if (!Node::init()) return false;
    m_ptrHero = Player::getInstance()->m_ptrHero;
    initRecoveryCondition();
    return true;
}

BattleDashBoard::~BattleDashBoard() {
    if (m_ptrPulseAction) m_ptrPulseAction->release();
}

int BattleDashBoard::getHPMPCrystalCost() const {
    return std::min(Player::getInstance()->Stage() / COST_STAGES + COST_BASE, COST_CAP);
}

void BattleDashBoard::initRecoveryCondition() {
    if (Player::getInstance()->Stage() == 1) {
        m_fHPRecoverRatio = FIRST_STAGE_RECOVER_RATIO;
        m_fMPRecoverRatio = FIRST_STAGE_RECOVER_RATIO;
    }
}

void BattleDashBoard::update(float) {}
