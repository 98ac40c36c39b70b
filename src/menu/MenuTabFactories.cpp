// The four tabs built beside the menu shell. Each returns null until its tab exists.
#include "menu/MenuTab.h"

MenuTab* MenuTabFactories::createHeroTab(engine::Node*) {
    return nullptr;
}

MenuTab* MenuTabFactories::createSkillTab(engine::Node*) {
    return nullptr;
}

MenuTab* MenuTabFactories::createGunTab(engine::Node*) {
    return nullptr;
}

MenuTab* MenuTabFactories::createJewelTab(engine::Node*) {
    return nullptr;
}

engine::Node* MenuTabFactories::createJewelConfirmLayer(engine::Node*) {
    return nullptr;
}
