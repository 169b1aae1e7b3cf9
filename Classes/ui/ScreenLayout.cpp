#include "ui/ScreenLayout.h"

#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutReader.h"

eng::ui::Widget* g_loadScreenLayout(eng::Node* parent, const std::string& file) {
    eng::ui::Widget* root = eng::ui::LayoutReader::getInstance()->widgetFromJsonFile(file, true);
    if (!root) {
        eng::log("screen layout %s could not be read", file.c_str());
        root = eng::ui::Layout::create();
    }
    root->setContentSize(eng::Director::getInstance()->getWinSize());
    if (parent) parent->addChild(root, 0);
    return root;
}
