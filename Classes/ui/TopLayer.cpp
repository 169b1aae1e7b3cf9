/*
 * Shows the clock, the broadcast strip and the chat panel, the last two fed from queues held by
 * MyListener. The two free functions at the end queue a message first and then refresh the running
 * scene's overlay, if it has one. The strip works as a loop: refreshLampLayer starts a run, the
 * run's last action calls popFrontLmapMess, and that starts the next, with isLampIdle keeping runs
 * from overlapping. The chat panel lives on a countdown that each refresh resets and
 * removeTextTimer takes down.
 */
#include "ui/TopLayer.h"

#include <algorithm>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "login/CodeMaps.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "worldmap/MainScene.h"

namespace {

TopLayer* runningOverlay() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TopLayer*>(scene->getChildByTag(kTopLayerTag)) : nullptr;
}

const eng::Color3B kOrange(255, 165, 0);

eng::Color3B lampColour(int type) {
    switch (type) {
    case 20: return eng::Color3B(0, 255, 0);
    case 80: return eng::Color3B(243, 89, 89);
    case 90: return eng::Color3B(248, 51, 228);
    default: return kOrange;
    }
}

eng::Color3B chatColour(int type) {
    switch (type) {
    case 1: return eng::Color3B(0, 255, 0);
    case 2: return eng::Color3B(122, 200, 255);
    case 3: return kOrange;
    case 4: return eng::Color3B(255, 255, 255);
    default: return eng::Color3B(255, 255, 0);
    }
}

}  // namespace

bool TopLayer::init() {
    if (!eng::Layer::init()) return false;
    auto* store = eng::UserDefault::getInstance();
    isChatClosed = store->getBoolForKey("isChatClose", false);
    if (!isChatClosed) {
        store->setBoolForKey("isChatClose", false);
        store->flush();
    }
    isLampIdle = true;
    isStripRaised = false;

    const eng::Size win = eng::Director::getInstance()->getWinSize();

    auto* clockBox = eng::ui::ImageView::create("new/public/timeBox.png");
    const eng::Size box = clockBox->getContentSize();
    clockBox->setPosition(eng::Vec2(win.width - box.width / 2, win.height - box.height / 2));
    clockBox->setOpacity(110);
    addChild(clockBox, 0);
    clockLabel = eng::ui::Text::create("", "", 22);
    clockLabel->setPosition(eng::Vec2(box.width / 2, box.height / 2));
    clockBox->addChild(clockLabel);
    // Shown from the first picture of the scene, not only from the clock's next tick.
    showSystemTime();

    lampStrip = eng::ui::Button::create("new/menu/top/textdisplaybox.png");
    lampStrip->setTag(kLampStripTag);
    lampStrip->setPosition(eng::Vec2(win.width / 2, win.height - 215));
    lampStrip->setVisible(false);
    lampStrip->addTouchEventListener(this, toucheventselector(TopLayer::btnCallBack));
    addChild(lampStrip, 0);
    lampText = eng::ui::Text::create("", "", 25);
    lampText->setAnchorPoint(eng::Vec2(0.5f, 0.f));
    lampStrip->addChild(lampText);

    chatPanel = eng::ui::ImageView::create("new/menu/top/chat_bg.png");
    const eng::Size panel = chatPanel->getContentSize();
    // A panel folded away earlier starts 350 to the left, the same distance btnCallBack moves it,
    // so the next toggle brings it exactly to its open place.
    const float shift = isChatClosed ? -kClosedShift : 0.f;
    chatPanel->setPosition(eng::Vec2(panel.width / 2 + shift, panel.height / 2 + 100));
    chatPanel->setVisible(false);
    addChild(chatPanel, 0);
    chatCountdown = 0;
    lineHeight = kLineHeight;
    for (int tag = 1; tag <= 4; ++tag) {
        auto* line = eng::ui::Text::create("", "", 22);
        line->setTextAreaSize(eng::Size(440, static_cast<float>(lineHeight)));
        line->setAnchorPoint(eng::Vec2(0.f, 0.f));
        line->setTextHorizontalAlignment(eng::ui::TextHAlignment::LEFT);
        // Tag 1 lands at y = (4 - 1) * 22 = 66 and tag 4 at y = 0, so a higher tag means a lower
        // line.
        line->setPosition(eng::Vec2(5, static_cast<float>((4 - tag) * 22)));
        line->setTag(tag);
        chatPanel->addChild(line);
    }

    MyListener* l = MyListener::getInstance();
    // These refreshes come last because they write to the nodes made above. The queues may already
    // hold messages left from an earlier scene.
    if (!l->recentChatQueue.empty()) refreshChatLayer();
    if (!l->lampQueue.empty()) refreshLampLayer();
    return true;
}

eng::ui::Text* TopLayer::chatLine(int tag) const {
    return chatPanel ? dynamic_cast<eng::ui::Text*>(chatPanel->getChildByTag(tag)) : nullptr;
}

void TopLayer::refreshLampLayer() {
    // A message that arrives during a run just stays queued; popFrontLmapMess gets to it when the
    // run ends.
    if (!isLampIdle) return;
    const auto& queue = MyListener::getInstance()->lampQueue;
    if (queue.empty()) return;
    isLampIdle = false;
    lampStrip->setVisible(true);

    // A copy, because the queue can change during the run and popFrontLmapMess finds the message
    // again by value. The original stays queued until then, so if the scene changes midway the
    // next overlay runs it again from the start.
    lampShown = queue.front();
    const eng::VariantMap& message = lampShown;
    eng::Color3B colour = kOrange;
    float stay = 6.f;
    // The mere presence of a type lengthens the pause: a typed message takes 3 + 10 + 4 = 17 s
    // from start to end, an untyped one 3 + 6 + 4 = 13 s in orange.
    if (eng::vfind(message, "type")) {
        stay = 10.f;
        colour = lampColour(eng::vInt(message, "type"));
    }
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    lampText->stopAllActions();
    lampText->setColor(colour);
    lampText->setString(eng::vString(message, "message"));
    lampText->setPosition(eng::Vec2(lampStrip->getContentSize().width, 8));
    // Measured after setString, since the end point depends on it. The anchor is at the text's
    // middle, so a 400 wide text stops at x = -200 and spans -400 to 0, just past the strip's left
    // edge.
    const float textWidth = lampText->getContentSize().width;
    lampText->runAction(eng::Sequence::create(
        {eng::MoveTo::create(3.f, eng::Vec2(win.width / 2, 15)), eng::DelayTime::create(stay),
         eng::MoveTo::create(4.f, eng::Vec2(-textWidth / 2, 15)),
         eng::CallFunc::create(this, callfunc_selector(TopLayer::popFrontLmapMess))}));
}

void TopLayer::popFrontLmapMess() {
    auto& queue = MyListener::getInstance()->lampQueue;
    // Only the message shown here: one another overlay ended first, or a queue emptied and filled
    // again on a reconnect, leaves at its front a broadcast nobody has seen.
    auto shown = std::find(queue.begin(), queue.end(), lampShown);
    if (shown != queue.end()) queue.erase(shown);
    lampShown.clear();
    // Must be set before refreshLampLayer is called, which would otherwise return at its first
    // check and leave the strip hidden with messages waiting.
    isLampIdle = true;
    lampStrip->setVisible(false);
    if (!queue.empty()) refreshLampLayer();
}

void TopLayer::refreshChatLayer() {
    ++chatRefreshes;
    chatCountdown = 30;
    const auto& queue = MyListener::getInstance()->recentChatQueue;
    // The queue is bounded by its writers; only the newest four fit the panel in any case.
    const size_t n = queue.size() < 4 ? queue.size() : 4;
    const size_t first = queue.size() - n;
    for (size_t i = 0; i < n; ++i) {
        const eng::VariantMap& record = queue[first + i];
        // Fills the panel from the bottom with the newest record last: two records go to tags 3
        // and 4, four records to tags 1 to 4.
        eng::ui::Text* line = chatLine(static_cast<int>(5 - n + i));
        if (!line) continue;
        const int type = eng::vInt(record, "type");
        std::string text = eng::vString(record, "message");
        // Type 99 marks the system texts of addMessage4Show, which carry no country or nickname,
        // so they are shown without the sender prefix.
        if (type != 99)
            text = "[" + g_codeText(g_countryStrMap, eng::vInt(record, "country_id")) + "]" +
                   eng::vString(record, "nick_name") + ":" + text;
        line->setFontSize(22);
        line->setScale(1.f);
        line->setString(text);
        line->setColor(chatColour(type));
    }
    // While the panel is visible its timer is already running, and resetting chatCountdown above
    // is enough to keep it open. Only a hidden panel needs the timer started.
    if (!chatPanel->isVisible()) {
        unschedule(schedule_selector(TopLayer::removeTextTimer));
        schedule(schedule_selector(TopLayer::removeTextTimer), 1.f);
        chatPanel->setVisible(true);
        // The button stays a child when the panel is hidden, so the lookup by tag keeps a later
        // showing from adding a second one.
        if (!chatPanel->getChildByTag(kToggleTag)) addToggleButton();
    }
}

void TopLayer::addToggleButton() {
    auto* toggle = eng::ui::Button::create("new/public/chat_lable.png", "new/public/chat_lable.png");
    toggle->setTag(kToggleTag);
    const eng::Size panel = chatPanel->getContentSize();
    toggle->setPosition(eng::Vec2(panel.width - toggle->getContentSize().width / 2, panel.height / 2));
    toggle->addTouchEventListener(this, toucheventselector(TopLayer::btnCallBack));
    chatPanel->addChild(toggle);
}

void TopLayer::removeTextTimer(float) {
    // From 30 the count reaches 0 on the 30th tick and -1 on the 31st, which is the one that
    // closes the panel.
    if (--chatCountdown >= 0) return;
    // The shared queue is emptied along with the lines; otherwise the next scene's overlay would
    // find it filled in init and show the expired lines again.
    MyListener::getInstance()->recentChatQueue.clear();
    for (int tag = 1; tag <= 4; ++tag)
        if (auto* line = chatLine(tag)) line->setString("");
    unschedule(schedule_selector(TopLayer::removeTextTimer));
    chatPanel->setVisible(false);
}

void TopLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    // One touch sends several events; acting on the first alone keeps a single tap from toggling
    // twice.
    if (type != eng::ui::TOUCH_EVENT_BEGAN) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kToggleTag) {
        const float dx = isChatClosed ? kClosedShift : -kClosedShift;
        chatPanel->runAction(eng::MoveBy::create(0.5f, eng::Vec2(dx, 0)));
        // Flips as the slide starts, not when it ends, so a second tap within the half second
        // already sends the opposite shift. The saved value lets the next overlay open in the same
        // state.
        isChatClosed = !isChatClosed;
        auto* store = eng::UserDefault::getInstance();
        store->setBoolForKey("isChatClose", isChatClosed);
        store->flush();
    } else if (node->getTag() == kLampStripTag) {
        const float dy = isStripRaised ? -150.f : 150.f;
        lampStrip->runAction(eng::MoveBy::create(1.f, eng::Vec2(0, dy)));
        // Unlike the chat panel's state this one is not stored: a new overlay starts with the
        // strip lowered.
        isStripRaised = !isStripRaised;
    }
}

void TopLayer::showSystemTime() {
    if (clockLabel) clockLabel->setString(g_dateToString(g_serverTime_sec, "%H:%M:%S"));
}

void addMessage4Show(const std::string& text) {
    eng::VariantMap line;
    line["type"] = 99;
    line["message"] = text;
    MyListener::pushLimited(MyListener::getInstance()->recentChatQueue, line, MyListener::kRecentChatLimit);
    if (TopLayer* top = runningOverlay()) top->refreshChatLayer();
}

void addLampMessage4Show(const eng::VariantMap& message) {
    // The push comes first because refreshLampLayer takes its message from the queue, not from an
    // argument.
    MyListener::getInstance()->lampQueue.push_back(message);
    if (TopLayer* top = runningOverlay()) top->refreshLampLayer();
}
