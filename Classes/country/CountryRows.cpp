/*
 * Builds the shared parts of a list row and opens windows from it. Row decorations go through
 * g_rowPartChild, which finds a child by name in the row's kept part or makes it, so filling the
 * same row again updates the pieces instead of stacking new ones. Opening a player runs from the
 * touched node to its row, to the name shown there, and on to the main menu.
 */
#include "country/CountryRows.h"

#include "core/Helpers.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "player/UserTab.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

std::string g_smallHead(const std::string& head, const std::string& channelId) {
    return gGetHeroHeadPath(head, true, channelId);
}

namespace {
// The child of that name in the row's made part, made by make (and added at z) when it has none.
template <class T, class Make>
T* g_rowPartChild(eng::Node* part, const char* name, int z, Make make) {
    // Both name and type must match; a child of that name but another type isn't reused, and a
    // second one is made.
    if (auto* kept = dynamic_cast<T*>(part->getChildByName(name))) return kept;
    T* made = make();
    made->setName(name);
    part->addChild(made, z);
    return made;
}
} // namespace

eng::ui::Button* g_addRowHead(eng::ui::Widget* row, eng::ui::Widget* placeholder, const std::string& picture,
                              eng::Ref* target, eng::ui::SEL_TouchEvent selector) {
    eng::Node* part = TemplateRows::keptPart(row);
    placeholder->setVisible(false);
    auto* frame = g_rowPartChild<eng::ui::ImageView>(part, "headFrame", 0,
                                                      [] { return eng::ui::ImageView::create("new/public/herobg.png"); });
    // Set on every call, outside the making, so a reused piece also follows the placeholder.
    frame->setPosition(placeholder->getPosition());
    auto* button = g_rowPartChild<eng::ui::Button>(part, "headButton", 1,
                                                   [&picture] { return eng::ui::Button::create(picture); });
    // A reused button may still show the person who had this row before; the picture is loaded
    // again only when its name differs, which a newly made button usually avoids.
    if (button->getNormalPicture().name != picture) button->loadTextureNormal(picture);
    button->setPosition(placeholder->getPosition());
    button->addTouchEventListener(target, selector);
    return button;
}

void g_addRowNameBacking(eng::ui::Widget* row, eng::ui::Widget* placeholder) {
    auto* backing = g_rowPartChild<eng::Sprite>(TemplateRows::keptPart(row), "nameBacking", 5,
                                                [] { return eng::Sprite::create("new/public/wenzibeijing3.png"); });
    backing->setAnchorPoint(eng::Vec2(0, 0));
    backing->setPosition(placeholder->getPositionX() - 50, placeholder->getPositionY() - 50);
}

// With the button at 100 and endX at 180 the room is 80: a width of 120 is cut to 80, one of 60
// stays. If endX is at or left of the button there is no room to fit into, and the width is left
// alone.
void g_endLineButtonAt(eng::ui::Button* button, float endX) {
    const eng::Size size = button->getContentSize();
    const float room = endX - button->getPositionX();
    if (room <= 0 || size.width <= room) return;
    // Turned off first, so that the width set next holds instead of the picture's own size.
    button->ignoreContentAdaptWithSize(false);
    button->setContentSize(eng::Size(room, size.height));
}

bool g_openOverMainMenu(BaseLayer* screen) {
    if (!screen) return false;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // Either a missing running scene or a missing menu child ends in the same log line and false.
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    if (!menu) {
        eng::log("%s: no main menu to open over", screen->getTypeName().c_str());
        return false;
    }
    screen->isNested = true;
    menu->addChild(screen, 1000);
    return true;
}

// Does nothing when the node, which may be null after a failed cast in the callers, belongs to no
// row. The row must have a "txtName" label, as its text is what UserTab is created from.
void g_openPlayerOfRow(const TemplateRows& rows, eng::Node* node) {
    eng::ui::Widget* row = rows.rowOf(node);
    if (!row) return;
    const std::string name = g_layoutChild<eng::ui::Text>(row, "txtName")->getString();
    g_openOverMainMenu(UserTab::create(name));
}
