#include "menu/MenuTab.h"

#include "core/Notice.h"
#include "engine/base/Log.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"

#include <string>

engine::Widget* MenuTab::loadTabRoot(const char* layoutFile, engine::Node* widgetLayer, const char* owner) {
    engine::Widget* root = engine::LayoutReader::createFromFile(layoutFile);
    if (!root) {
        engine::logError(std::string(owner) + ": layout " + layoutFile + " could not be loaded");
        // Without its tab the menu strands the player (the tutorial waits for its buttons): the
        // game goes back and says which file is damaged.
        Notice::setPendingDamage(layoutFile);
        return nullptr;
    }
    root->retain();
    if (widgetLayer) widgetLayer->addChild(root);
    return root;
}
