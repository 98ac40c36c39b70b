#include "core/Loading.h"

#include "core/GameStatics.h"

static const GameStatics::Registration s_statics("Loading", &Loading::resetStatics);

Loading* Loading::s_ptrLoading = nullptr;
bool Loading::s_bIsBattleFieldToMainMenu = false;

void Loading::resetStatics() {
    s_ptrLoading = nullptr;
    s_bIsBattleFieldToMainMenu = false;
}
