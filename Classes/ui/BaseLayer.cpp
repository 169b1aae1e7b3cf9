#include "ui/BaseLayer.h"

#include <functional>
#include <vector>

#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "ui/ChooseBox.h"
#include "ui/HelpLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

TopMenu* runningMainMenu() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}

// Whether sibling is drawn before node, both children of one parent.
bool drawnBefore(const eng::Node* sibling, const eng::Node* node) {
    if (sibling->getLocalZOrder() != node->getLocalZOrder()) return sibling->getLocalZOrder() < node->getLocalZOrder();
    return sibling->getOrderOfArrival() < node->getOrderOfArrival();
}

// While shown, a screen keeps the touches that land on what it dims (on its own area once it hides
// its mask) from the screens beneath.
bool holdsTouchAt(const BaseLayer* screen, const eng::Vec2& p) {
    if (!screen->isRunning() || !screen->isVisibleInTree()) return false;
    // A screen slid aside with its mask hidden (the player picks a city on the map) holds only the
    // area it still covers.
    const eng::Node* cover = screen->maskPanel && screen->maskPanel->isVisible()
                                 ? static_cast<const eng::Node*>(screen->maskPanel)
                                 : static_cast<const eng::Node*>(screen);
    return g_worldBox(cover).containsPoint(p);
}

// The touches are taken by a child drawn right after the mask, so that they reach the screen's own
// widgets first and the screens beneath never, whatever global z-order the screen itself carries.
void holdTouchesBeneath(BaseLayer* screen) {
    auto* holder = eng::Node::create();
    holder->setName("touchHolder");
    screen->addChild(holder, 0);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // The dispatcher drops the listener with the holder, which the screen outlives.
    listener->onTouchBegan = [screen](eng::Touch* touch, eng::Event*) {
        return holdsTouchAt(screen, touch->getLocation());
    };
    eng::EventDispatcher::getInstance()->addEventListenerWithSceneGraphPriority(listener, holder);
}

} // namespace

BaseLayer::BaseLayer() = default;
BaseLayer::~BaseLayer() = default;

float BaseLayer::scaleForWindow(const eng::Size& window) {
    if (window.width <= 0) return 1.0f;
    float r = window.height / window.width;
    return r > kDesignRatio ? kDesignRatio / r : 1.0f;
}

bool BaseLayer::init() {
    if (!eng::Layer::init()) return false;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    setScale(scaleForWindow(win));
    setColor(eng::Color3B::BLACK);

    // Reaches half a window beyond every edge, so the dimming still covers a shrunk screen.
    maskPanel = eng::ui::Layout::create();
    maskPanel->setName("maskPanel");
    maskPanel->setContentSize(eng::Size(win.width * 2, win.height * 2));
    maskPanel->setBackGroundColorType(eng::ui::Layout::BackGroundColorType::SOLID);
    maskPanel->setBackGroundColor(eng::Color3B::BLACK);
    maskPanel->setBackGroundColorOpacity(130);
    maskPanel->setPosition(maskPanel->getPosition() - eng::Vec2(win.width / 2, win.height / 2));
    addChild(maskPanel, 0);
    holdTouchesBeneath(this);

    closeButton = nullptr;
    helpButton = nullptr;

    TopMenu* menu = runningMainMenu();
    if (menu && menu->isVisible()) menu->setBottomVisible(false);

    isNested = false;
    isCloseLocked = false;
    helpList.clear();
    return true;
}

void BaseLayer::onEnter() {
    eng::Layer::onEnter();
    // The parent already carries the tall-window scale.
    if (dynamic_cast<BaseLayer*>(getParent())) setScale(1.0f);
    hideCoveredCloseButtons();
}

void BaseLayer::onExit() {
    showCoveredCloseButtons();
    eng::Layer::onExit();
    // What this screen hid may lie under another screen still shown, one opened while this one was:
    // those hide theirs again, bottom first, so the top screen's rule has the last word.
    eng::Node* top = this;
    while (top->getParent()) top = top->getParent();
    std::vector<BaseLayer*> shown;
    std::function<void(eng::Node*)> collect = [&](eng::Node* n) {
        n->sortAllChildren();
        for (eng::Node* child : n->getChildren()) {
            auto* screen = dynamic_cast<BaseLayer*>(child);
            if (screen && screen != this && screen->isRunning()) shown.push_back(screen);
            if (child != this) collect(child);
        }
    };
    collect(top);
    for (BaseLayer* screen : shown) screen->hideCoveredCloseButtons();
}

void BaseLayer::hideCoveredCloseButtons() {
    showCoveredCloseButtons();
    if (!closeButton || !closeButton->isVisible()) return;
    auto cover = [&](eng::Node* n) {
        auto* screen = dynamic_cast<BaseLayer*>(n);
        if (!screen || screen == this || !screen->isVisible() || !screen->closeButton) return;
        eng::ui::Button* button = screen->closeButton;
        // However far apart: two close buttons side by side read as two ways out.
        if (!button->isVisible()) return;
        button->setVisible(false);
        coveredCloseButtons.emplace_back(button);
    };
    // A screen drawn before this one, and every screen it holds (a window opened from the main menu).
    std::function<void(eng::Node*)> coverAll = [&](eng::Node* n) {
        if (!n->isVisible()) return;
        cover(n);
        for (eng::Node* child : n->getChildren()) coverAll(child);
    };
    for (eng::Node* n = this; n->getParent(); n = n->getParent()) {
        eng::Node* parent = n->getParent();
        cover(parent);
        for (eng::Node* sibling : parent->getChildren())
            if (sibling != n && drawnBefore(sibling, n)) coverAll(sibling);
    }
}

void BaseLayer::showCoveredCloseButtons() {
    for (const auto& button : coveredCloseButtons)
        if (eng::ui::Button* b = button.get()) b->setVisible(true);
    coveredCloseButtons.clear();
}

void BaseLayer::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

void BaseLayer::moveCloseItemByFrame(eng::Node* frame, int dx, int dy) {
    if (!frame) {
        eng::log("BaseLayer: no frame for the close button");
        return;
    }
    auto* button = eng::ui::Button::create("new/public/close.png", "new/public/close.png", "");
    button->setName("closeButton");
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(this, toucheventselector(BaseLayer::btnCloseCallBack));
    button->setAnchorPoint(eng::Vec2(0, 0));
    button->setTag(kCloseButtonTag);
    const eng::Size& size = frame->getContentSize();
    button->setPosition(frame->getPositionX() + size.width / 2 - dx - 36,
                        frame->getPositionY() - size.height / 2 - dy);
    addChild(button, 0);
    closeButton = button;
}

void BaseLayer::setHelpBtnByFrame(eng::Node* frame, int dx, int dy, const std::string& list) {
    if (!frame) {
        eng::log("BaseLayer: no frame for the help button");
        return;
    }
    auto* button = eng::ui::Button::create("new/public/btn_helper.png", "new/public/btn_helper.png", "");
    button->setName("helpButton");
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(this, toucheventselector(BaseLayer::btHelpCallBack));
    button->setAnchorPoint(eng::Vec2(1, 1));
    button->setTag(kHelpButtonTag);
    const eng::Size& size = frame->getContentSize();
    button->setPosition(frame->getPositionX() + size.width / 2 - dx, frame->getPositionY() + size.height / 2 - dy);
    helpList = list;
    addChild(button, 100);
    helpButton = button;
}

eng::ui::Widget* BaseLayer::loadFramedLayout(const std::string& file, eng::ui::Widget** root) {
    eng::ui::Widget* layout = g_loadScreenLayout(this, file);
    if (root) *root = layout;
    eng::ui::Widget* frame = eng::ui::seekWidgetByName(layout, "imageBg");
    if (!frame) frame = g_layoutChild<eng::ui::Widget>(layout, "imageBg");
    frame->setPosition(layout->getContentSize().width / 2, layout->getContentSize().height / 2);
    moveCloseItemByFrame(frame, 50, 50);
    return frame;
}

void BaseLayer::addNestedScreen(BaseLayer* screen, int zOrder) {
    if (!screen) return;
    screen->isNested = true;
    addChild(screen, zOrder);
}

void BaseLayer::sendRequest(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler,
                            bool showWaiting) {
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, handler, showWaiting);
}

const eng::VariantMap* BaseLayer::replyParams(const eng::VariantMap* reply, const std::string& cmd) {
    if (!reply || eng::vString(*reply, "cmd") != cmd) return nullptr;
    const eng::Variant* params = eng::vfind(*reply, "params");
    if (!params || params->getType() != eng::Variant::Type::MAP) {
        static const eng::VariantMap kEmpty;
        return &kEmpty;
    }
    return &params->asMap();
}

bool BaseLayer::showReplyMessage(const eng::VariantMap& params) {
    const std::string message = eng::vString(params, "message");
    if (message.empty()) return false;
    g_addPopBox(message, true);
    return true;
}

std::map<int, std::string> BaseLayer::parseHelpList(const std::string& list) {
    std::map<int, std::string> entries;
    for (const std::string& entry : g_splitString(list, '!')) {
        std::vector<std::string> fields = g_splitString(entry, ',');
        if (fields.size() < 2) continue;
        entries.emplace(g_strToInt(fields[0]), fields[1]);
    }
    return entries;
}

void BaseLayer::btHelpCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED || helpList.empty()) return;
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    if (!scene) return;
    ChooseBox* box = ChooseBox::create();
    if (!box) return;
    box->setParams(this, callfuncN_selector(BaseLayer::chooseBoxHelpCallBack), g_getText("help_select_pls"),
                   parseHelpList(helpList), 0);
    scene->addChild(box, 10000);
}

void BaseLayer::chooseBoxHelpCallBack(eng::Node* sender) {
    if (!sender || !getParent()) return;
    HelpLayer* help = HelpLayer::create(sender->getTag());
    if (!help) return;
    help->isNested = true;
    getParent()->addChild(help, 20000);
}

void BaseLayer::btnCloseCallBack(eng::Ref*, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED || isCloseLocked) return;
    // A second request during the slide starts another; the first close step ends them all.
    runAction(eng::Sequence::create(eng::MoveBy::create(kCloseSlideSeconds, eng::Vec2(640, 0)),
                                    eng::CallFunc::create([this] { closeStep(); })));
}

void BaseLayer::closeStep() {
    if (!isNested) {
        if (TopMenu* menu = runningMainMenu()) menu->setBottomVisible(true);
    }
    // The last reference may be the parent's, and the slide is still stepping: go at the frame's end.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
}
