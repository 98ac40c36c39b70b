// The four tabs built beside the menu shell: hero, skill, gun and jewel, and the jewel inlay dialog.
#include "menu/MenuTab.h"

#include "menu/GunLayer.h"
#include "menu/HeroLayer.h"
#include "menu/JewelConfirmLayer.h"
#include "menu/JewelLayer.h"
#include "menu/SkillLayer.h"

MenuTab* MenuTabFactories::createHeroTab(engine::Node* widgetLayer) { return HeroLayer::create(widgetLayer); }

MenuTab* MenuTabFactories::createSkillTab(engine::Node* widgetLayer) { return SkillLayer::create(widgetLayer); }

MenuTab* MenuTabFactories::createGunTab(engine::Node* widgetLayer) { return GunLayer::create(widgetLayer); }

MenuTab* MenuTabFactories::createJewelTab(engine::Node* widgetLayer) { return JewelLayer::create(widgetLayer); }

engine::Node* MenuTabFactories::createJewelConfirmLayer(engine::Node*) { return JewelConfirmLayer::create(); }
