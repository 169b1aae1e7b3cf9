/*
 * Builds a framed page from a layout file and fills it with the picture, title and text handed to
 * create. create runs initWithInfo and gives back either a finished, autoreleased layer or null.
 * The frame is looked up first, because the picture, title and list are placed in it or searched
 * for below it.
 */
#include "ui/ViewInfo.h"

#include <new>

#include "platform/engine/Sprite.h"
#include "ui/ScreenLayout.h"

ViewInfo::~ViewInfo() = default;

ViewInfo* ViewInfo::create(const std::string& picture, const std::string& title, const std::string& text) {
    auto* layer = new (std::nothrow) ViewInfo();
    if (layer && layer->initWithInfo(picture, title, text)) {
        layer->autorelease();
        return layer;
    }
    // Reached when allocation or initWithInfo failed; deleting a null pointer does nothing, so
    // both cases share this line.
    delete layer;
    return nullptr;
}

void ViewInfo::onEnter() {
    BaseLayer::onEnter();
}

bool ViewInfo::initWithInfo(const std::string& picture, const std::string& title, const std::string& text) {
    if (!BaseLayer::init()) return false;
    // A failed load still yields an empty panel, so the lookups below need no null check on root.
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/view_info.json");

    frameImage = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frameImage->setPosition(root->getContentSize().width / 2, root->getContentSize().height / 2);
    moveCloseItemByFrame(frameImage, 50, 50);
    const eng::Size& frame = frameImage->getContentSize();

    eng::Sprite* header = eng::Sprite::create(picture);
    header->setName("headerPicture");
    header->setPosition(frame.width / 2, frame.height - 50);
    frameImage->addChild(header);

    titleText = g_layoutChild<eng::ui::Text>(frameImage, "txtItem");
    // Lifts the title above its backing picture, which is added to the same frame at 50.
    titleText->setLocalZOrder(100);
    eng::Sprite* titleBack = eng::Sprite::create("new/public/wenzibg.png");
    titleBack->setName("titleBack");
    titleBack->setPosition(titleText->getPosition() + eng::Vec2(-90, 0));
    frameImage->addChild(titleBack, 50);
    titleText->setString(title);

    bodyList = g_layoutChild<eng::ui::ListView>(frameImage, "listView1");
    bodyList->setBounceEnabled(true);
    bodyText = dynamic_cast<eng::ui::Text*>(bodyList->getItem(0));
    // A first list item that is a text is reused as the body; otherwise a new text is appended.
    if (!bodyText) {
        bodyText = eng::ui::Text::create();
        bodyList->pushBackCustomItem(bodyText);
    }
    // The body keeps one fixed height; the list scrolls over it.
    bodyText->ignoreContentAdaptWithSize(false);
    bodyText->setContentSize(eng::Size(bodyList->getContentSize().width, kBodyHeight));
    bodyText->setAnchorPoint(eng::Vec2(0, 0));
    // Keeps a short text at the upper end of the 3000 high area, where reading starts.
    bodyText->setTextVerticalAlignment(eng::ui::TextVAlignment::TOP);
    bodyText->setString(text);
    return true;
}
