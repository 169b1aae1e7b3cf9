/*
 * Loads a layout file into a root widget, with an empty panel when reading fails, and converts a
 * node's own rectangle to world coordinates.
 */
#include "ui/ScreenLayout.h"

#include <algorithm>
#include <cmath>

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

eng::Rect g_worldBox(const eng::Node* node) {
    const eng::Size& cs = node->getContentSize();
    const eng::Vec2 a = node->convertToWorldSpace(eng::Vec2(0, 0));
    const eng::Vec2 b = node->convertToWorldSpace(eng::Vec2(cs.width, cs.height));
    // A mirrored ancestor can swap the two corners, hence min and abs: x values of 300 and 100
    // give an origin of 100 and a width of 200.
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}
