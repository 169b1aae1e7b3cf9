/*
 * Draws a dimmed overlay that points at one control, blocks the touches beneath it and forwards
 * the accepted ones to a screen's callback. init() places the guide point and builds one of three
 * looks: girl, slider or arrow. Touches and the next button meet in callTarget(), while slider
 * events pass through sliderPercentChanged(). GuideStep wraps creation and removal by tag, and
 * moves the step code in UserInfo only after a server reply. The screen is held weakly, and the
 * overlay keeps itself alive while a callback may remove it.
 */
#include "ui/ClippingGuide.h"

#include <new>

#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "platform/ui/Slider.h"
#include "ui/BaseLayer.h"
#include "ui/ChineseText.h"
#include "ui/PopupFunctions.h"

namespace {

const eng::Color4B kGuideTextColor(60, 40, 5, 255);

// The height is an estimate from ChineseText::sizeFor: 18 characters per line give a divisor of
// 12, so 66 bytes without line feeds make (36 / 12 + 1) * 22 + 21 = 109, before scaling by the
// font ratio. The anchor is reset to the middle because the callers place the label by its centre.
eng::ui::Text* guideText(const std::string& text, int width) {
    eng::ui::Text* label = ChineseText::create(text, width, 18, 21);
    // The wrapped text is laid out at twice its size; drawn at half, it is `width` wide on screen.
    if (label) gMakeMoreClear(label);
    if (!label) label = eng::ui::Text::create(text, "", 21);
    label->setName("guideText");
    label->setTextColor(kGuideTextColor);
    label->setAnchorPoint(eng::Vec2(0.5f, 0.5f));
    return label;
}

eng::Sprite* named(eng::Sprite* sprite, const char* name) {
    sprite->setName(name);
    return sprite;
}

} // namespace

ClippingGuide* ClippingGuide::create(int step, eng::Ref* target, eng::ui::SEL_TouchEvent touchCallback,
                                     const eng::Vec2& point, const std::string& text, bool girlMode,
                                     bool sliderMode) {
    auto* guide = new (std::nothrow) ClippingGuide();
    if (guide && guide->init(step, target, touchCallback, point, text, girlMode, sliderMode)) {
        guide->autorelease();
        return guide;
    }
    delete guide;
    return nullptr;
}

ClippingGuide::~ClippingGuide() = default;

// Girl mode takes precedence over slider mode when both are set. The text arrives already looked
// up, so the checks on it below compare strings and not keys.
bool ClippingGuide::init(int stepNumber, eng::Ref* screen, eng::ui::SEL_TouchEvent callback, const eng::Vec2& point,
                         const std::string& text, bool girl, bool slider) {
    if (!eng::Layer::init()) return false;
    step = stepNumber;
    target.reset(screen);
    touchCallback = callback;
    sliderMode = slider;
    girlMode = girl;
    auto* director = eng::Director::getInstance();
    visibleSize = director->getVisibleSize();
    // The window size shifts the guide point. In a 768 x 1280 window, point (320, 620) becomes
    // (384, 692) for a BaseLayer screen and (320, 692) for another target, while girl mode leaves
    // it as given.
    const eng::Size win = director->getWinSize();

    // Design points are for 640 x 1136; a base screen sits centred in a wider window.
    if (girlMode) guidePoint = point;
    else if (dynamic_cast<BaseLayer*>(screen))
        guidePoint = eng::Vec2(point.x + (win.width - 640) / 2, point.y + (win.height - 1136) / 2);
    else guidePoint = eng::Vec2(point.x, point.y + (win.height - 1136) / 2);

    auto* clip = eng::ClippingNode::create();
    clip->setName("guideClip");
    clip->setInverted(true);
    clip->setAlphaThreshold(0);
    addChild(clip, 1500);
    // Twice the window in each direction and shifted back by half of it: in a 640 wide window it
    // spans -320 to 960. This keeps the window covered when the overlay's parent is moved by up to
    // half a window.
    auto* dim = eng::LayerColor::create(eng::Color4B(0, 0, 0, 50), win.width * 2, win.height * 2);
    dim->setName("guideDim");
    dim->setPosition(-win.width / 2, -win.height / 2);
    clip->addChild(dim, 1);

    // These three texts get no skip button. A different key whose text reads the same would lose
    // the button as well.
    if (text != g_getText("guide_to_ckbz1") && text != g_getText("guide_to_jzjz11") &&
        text != g_getText("guide_to_world")) {
        auto* skip = eng::ui::Button::create("new/public/clip_break.png");
        skip->setName("guideSkip");
        skip->setPosition(eng::Vec2(win.width - 90, win.height - 90));
        // The tag tells btnTouchEndCallBack() which button was pressed, and the name set above is
        // how onEnter() finds this one again. Its order of 2000 keeps it above the clip node at
        // 1500.
        skip->setTag(kSkipTag);
        skip->setPressedActionEnabled(true);
        skip->setTouchEnabled(true);
        skip->addTouchEventListener(this, toucheventselector(ClippingGuide::btnTouchEndCallBack));
        addChild(skip, 2000);
    }

    if (girlMode) buildGirl(clip, text);
    else if (sliderMode) buildSlider(clip);
    else buildArrow(clip, text);

    // Nothing beneath the overlay may be touched; the listener layer above the blocker still hears
    // every touch (it does not swallow), and the overlay's own buttons lie above both.
    auto* blockItem = eng::MenuItem::create();
    blockItem->setContentSize(visibleSize);
    blockItem->setPosition(visibleSize.width / 2, visibleSize.height / 2);
    auto* blocker = eng::Menu::create(blockItem);
    blocker->setName("guideBlocker");
    blocker->setPosition(0, 0);
    blocker->setAnchorPoint(eng::Vec2(0, 0));
    addChild(blocker, 0);

    auto* touchLayer = eng::Layer::create();
    touchLayer->setName("guideTouchLayer");
    touchLayer->setContentSize(visibleSize);
    auto* listener = eng::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(false);
    listener->onTouchBegan = [this](eng::Touch* t, eng::Event* e) { return onTouchBegan(t, e); };
    listener->onTouchMoved = [this](eng::Touch* t, eng::Event* e) { onTouchMoved(t, e); };
    listener->onTouchEnded = [this](eng::Touch* t, eng::Event* e) { onTouchEnded(t, e); };
    // Added after the blocker at the same default order, so it lies above it and hears a touch
    // before the blocker takes it.
    addChild(touchLayer);
    touchLayer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, touchLayer);
    return true;
}

void ClippingGuide::buildGirl(eng::ClippingNode* clip, const std::string& text) {
    const float x = guidePoint.x, y = guidePoint.y;
    // With the clip inverted, an empty stencil cuts nothing away, so the girl, the bubble and the
    // button show whole.
    clip->setStencil(eng::Node::create());
    auto* girl = named(eng::Sprite::create("new/public/guide_girl.png"), "guideGirl");
    girl->setPosition(x - 210, y - 150);
    clip->addChild(girl, 10);
    auto* bubble = named(eng::Sprite::create("new/public/guide_girl_bg.png"), "guideBubble");
    bubble->setPosition(x, y);
    clip->addChild(bubble, 8);
    const eng::Size& bs = bubble->getContentSize();
    auto* label = guideText(text, 350);
    // The label is a child of the bubble, so this position counts from the bubble's lower left
    // corner and not from the guide point.
    label->setPosition(bs.width / 2 + 20, bs.height / 2 - 50);
    bubble->addChild(label, 10);
    // The closing text has no next button, but a touch at any spot still reaches callTarget(),
    // because onTouchEnded() skips the area check in girl mode.
    if (text != g_getText("guide_to_end")) {
        auto* next = eng::ui::Button::create("new/public/clip_next.png");
        next->setName("guideNext");
        next->setTag(kNextTag);
        next->setPosition(eng::Vec2(x + 155, y - 60));
        next->setPressedActionEnabled(true);
        next->setScale(0.8f);
        next->setTouchEnabled(true);
        next->addTouchEventListener(this, toucheventselector(ClippingGuide::btnTouchEndCallBack));
        clip->addChild(next, 15);
    }
}

// The order of the parts matters: the hand at 101 stays above the live slider at 100, and the
// marker at 0 lies under the dim layer at 1.
void ClippingGuide::buildSlider(eng::ClippingNode* clip) {
    const float x = guidePoint.x, y = guidePoint.y;
    auto* stencil = eng::Node::create();
    stencil->setPosition(x, y);
    stencil->addChild(eng::Sprite::create());
    clip->setStencil(stencil);

    auto* hand = named(eng::Sprite::create("new/public/clip_slider_hand.png"), "guideHand");
    hand->setPosition(x - 70, y - 20);
    // Shows the drag in a loop of 1.8 s: for x = 320 the hand glides from 250 to 400, rests for
    // half a second and jumps back without a visible return.
    hand->runAction(eng::RepeatForever::create(eng::Sequence::create(
        eng::MoveTo::create(1.3f, eng::Vec2(x + 80, y - 20)), eng::DelayTime::create(0.5f),
        eng::Place::create(eng::Vec2(x - 70, y - 20)))));
    clip->addChild(hand, 101);

    auto* mark = named(eng::Sprite::create("new/public/clip_slider1.png"), "guideMarker");
    mark->setPosition(x, y);
    mark->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.2f, 1.1f), eng::ScaleTo::create(0.2f, 1.0f))));
    clip->addChild(mark, 0);

    auto* slider = eng::ui::Slider::create();
    slider->setName("guideSlider");
    slider->loadBarTexture("new/public/gundongtiao.png");
    slider->loadSlidBallTextures("new/public/gundongtiao2.png", "new/public/gundongtiao2.png", "");
    slider->loadProgressBarTexture("new/public/gundongtiao3.png");
    slider->setPosition(eng::Vec2(x + 5, y));
    // The slider itself is the sender the screen receives, so its tag carries the step number.
    slider->setTag(step);
    slider->setTouchEnabled(true);
    // Events come to this class first, and the screen's callback is looked up only when one
    // arrives. That is why the callback can be set after create().
    slider->addEventListenerSlider(this, sliderpercentchangedselector(ClippingGuide::sliderPercentChanged));
    clip->addChild(slider, 100);
}

void ClippingGuide::buildArrow(eng::ClippingNode* clip, const std::string& text) {
    const float x = guidePoint.x, y = guidePoint.y;
    auto* stencil = eng::Node::create();
    stencil->setPosition(x, y);
    stencil->addChild(eng::Sprite::create());
    clip->setStencil(stencil);

    auto* mark = named(eng::Sprite::create("new/public/clip_guide.png"), "guideMarker");
    mark->setPosition(x, y);
    // A loop of one second: the mark grows, fades out, shrinks while it can't be seen and fades in
    // small.
    mark->runAction(eng::RepeatForever::create(
        eng::Sequence::create(eng::ScaleTo::create(0.6f, 1.2f), eng::FadeOut::create(0.2f),
                              eng::ScaleTo::create(0.1f, 0.1f), eng::FadeIn::create(0.1f))));
    clip->addChild(mark, 10);

    auto* hand = named(eng::Sprite::create("new/public/hand2.png"), "guideHand");
    auto* frames = eng::Animation::create();
    frames->addSpriteFrameWithFile("new/public/hand2.png");
    frames->addSpriteFrameWithFile("new/public/hand1.png");
    frames->setDelayPerUnit(0.5f);
    hand->runAction(eng::RepeatForever::create(eng::Animate::create(frames)));

    auto* bubble = named(eng::Sprite::create("new/public/info_bg.png"), "guideBubble");
    const eng::Size& bs = bubble->getContentSize();
    auto* label = guideText(text, 250);
    label->setPosition(bs.width / 2 + 10, bs.height / 2 - 21);
    bubble->addChild(label, 15);

    eng::Vec2 bubbleAt, handAt;
    float turn = 0;
    // Picks the side by the shifted guide point, so that the bubble sits towards the middle of the
    // screen. Point (320, 620) takes the third case: bubble at (220, 470), hand at (270, 570),
    // turned by 90. At y = 280 exactly, a point with x up to 300 counts as low and one further
    // right as high.
    if (y <= 280 && x <= 300) {
        bubbleAt = {x + 90, y + 150}, handAt = {x + 50, y + 50}, turn = 270;
    } else if (x > 300 && y < 280) {
        bubbleAt = {x - 95, y + 150}, handAt = {x - 50, y + 50}, turn = 180;
    } else if (x > 300 && y >= 280) {
        bubbleAt = {x - 100, y - 150}, handAt = {x - 50, y - 50}, turn = 90;
    } else {
        bubbleAt = {x + 70, y - 150}, handAt = {x + 50, y - 50}, turn = 0;
    }
    bubble->setPosition(bubbleAt);
    hand->setPosition(handAt);
    hand->setRotation(turn);
    // Marker, hand and bubble share order 10, so the order of adding decides: the bubble covers
    // the hand where they overlap.
    clip->addChild(hand, 10);
    clip->addChild(bubble, 10);
}

void ClippingGuide::onEnter() {
    eng::Layer::onEnter();
    // The skip button keeps its place at the screen's top right even when the overlay lies on a
    // list that its window has moved.
    if (eng::Node* skip = getChildByName("guideSkip")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // The conversion needs the parent chain, which is missing in init(), so the place set
        // there is provisional. With the parent moved down by 200, a window height of 1046 becomes
        // 1246 here.
        skip->setPosition(convertToNodeSpace(eng::Vec2(win.width - 90, win.height - 90)));
    }
}

// Claims every touch; without true here the end of the touch would not be delivered.
bool ClippingGuide::onTouchBegan(eng::Touch*, eng::Event*) { return true; }

void ClippingGuide::onTouchMoved(eng::Touch*, eng::Event*) {}

// The area reaches further right and up than left and down, edges included: guide point (320, 620)
// accepts x from 220 to 520 and y from 520 to 1020.
bool ClippingGuide::isInTouchArea(const eng::Vec2& p) const {
    const float left = guidePoint.x - kAreaLeft, bottom = guidePoint.y - kAreaBelow;
    return p.x >= left && p.x <= left + kAreaWidth && p.y >= bottom && p.y <= bottom + kAreaHeight;
}

// Only the place where the finger lifts is tested, not where it came down. Slider mode leaves
// here, so a touch never completes a slider step.
void ClippingGuide::onTouchEnded(eng::Touch* touch, eng::Event*) {
    if (sliderMode || !touch) return;
    if (isInTouchArea(touch->getLocation()) || girlMode) callTarget();
}

// Does nothing once the screen is gone or when no touch callback was given, as in slider mode. The
// button made here exists only to carry the step number as its tag, which lets one screen callback
// serve several steps.
void ClippingGuide::callTarget() {
    eng::Ref* screen = target.get();
    if (!screen || !touchCallback) return;
    // The screen's callback removes this overlay as a rule.
    eng::RefPtr<ClippingGuide> keep(this);
    auto* button = eng::ui::Button::create();
    button->setTag(step);
    (screen->*touchCallback)(button, eng::ui::TOUCH_EVENT_ENDED);
}

// Passes on the real slider and event type, so the screen can read the slider's value from the
// sender. The overlay holds itself because the callback may dismiss it.
void ClippingGuide::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type) {
    eng::Ref* screen = target.get();
    if (!screen || !sliderCallback) return;
    eng::RefPtr<ClippingGuide> keep(this);
    (screen->*sliderCallback)(sender, type);
}

// Handles the overlay's own buttons by their tags. These are separate from the step numbers: the
// screen sees only the button made in callTarget(), never these two.
void ClippingGuide::btnTouchEndCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (!button) return;
    if (button->getTag() == kNextTag) callTarget();
    else if (button->getTag() == kSkipTag)
        g_addWarnBox(g_getText("pass_guide_warm"), this, callfuncN_selector(ClippingGuide::breakClipGuide), 0);
}

// Changes nothing locally. The step code and the overlay stay until the reply arrives, so a
// refused quit leaves the guide where it was.
void ClippingGuide::breakClipGuide(eng::Node*) {
    VariantMap params;
    MyListener::getInstance()->sendExtensionMessage("game_user.quit_guide", &params, this,
                                                    reply_selector(ClippingGuide::freshCodeCallback), true);
}

// Returns false for another command's reply, so it counts as not handled here. A non-empty message
// means refusal: it is shown, and the code and the overlay stay.
bool ClippingGuide::freshCodeCallback(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "game_user.quit_guide") return false;
    const std::string message = eng::vString(eng::vMap(*reply, "params"), "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return true;
    }
    UserInfo::getInstance()->fresh_code.clear();
    GuideStep::reopenChat();
    // Removal may drop the parent's hold, the last one, while this method still runs. The extra
    // hold lasts until the autorelease pool is emptied.
    retain();
    autorelease();
    removeFromParentAndCleanup(true);
    return true;
}

// ---- the protocol ----

const std::string& GuideStep::code() { return UserInfo::getInstance()->fresh_code; }

// An empty code matches no step, not even an empty stepCode, so a finished guide can't trigger an
// overlay.
bool GuideStep::isAt(const char* stepCode) { return stepCode && !code().empty() && code() == stepCode; }

// Does not replace an overlay that already has this tag. Callers moving to the next step with the
// same tag call dismiss() first.
ClippingGuide* GuideStep::show(eng::Node* parent, int tag, int step, eng::Ref* target,
                               eng::ui::SEL_TouchEvent callback, const eng::Vec2& point, const std::string& textKey,
                               bool girlMode, int zOrder) {
    if (!parent) return nullptr;
    ClippingGuide* guide = ClippingGuide::create(step, target, callback, point, g_getText(textKey), girlMode, false);
    if (!guide) return nullptr;
    guide->setTag(tag);
    parent->addChild(guide, zOrder);
    return guide;
}

ClippingGuide* GuideStep::showSlider(eng::Node* parent, int tag, int step, eng::Ref* target,
                                     eng::ui::SEL_SlidePercentChangedEvent callback, const eng::Vec2& point,
                                     int zOrder) {
    if (!parent) return nullptr;
    ClippingGuide* guide = ClippingGuide::create(step, target, nullptr, point, "", false, true);
    if (!guide) return nullptr;
    // Set before the overlay joins the parent, so no slider event can come in without a receiver.
    guide->setSliderPercentChangeEvent(callback);
    guide->setTag(tag);
    parent->addChild(guide, zOrder);
    return guide;
}

// Looks up a single child by tag, so the tag should belong to the guide alone within that parent.
// A child of another type found under it is left in place.
void GuideStep::dismiss(eng::Node* parent, int tag) {
    if (!parent) return;
    if (auto* guide = dynamic_cast<ClippingGuide*>(parent->getChildByTag(tag))) {
        // The overlay may be the one calling: let it finish the frame.
        guide->retain();
        guide->autorelease();
        guide->removeFromParentAndCleanup(true);
    }
}

// Leaves the local code as it is; the step moves on only when the handler passes the reply to
// takeReport().
void GuideStep::report(const std::string& finishedCode, eng::Ref* target, SEL_ReplyHandler handler) {
    VariantMap params;
    params["fresh_code"] = eng::Variant(finishedCode);
    MyListener::getInstance()->sendExtensionMessage("game_user.submit_fresh_code", &params, target, handler, true);
}

GuideStep::Reply GuideStep::takeReport(eng::VariantMap* reply) {
    if (!reply || eng::vString(*reply, "cmd") != "game_user.submit_fresh_code") return Reply::NotMine;
    const VariantMap& params = eng::vMap(*reply, "params");
    const std::string message = eng::vString(params, "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return Reply::Refused;
    }
    // From here on isAt() answers for the new step, so a screen must call takeReport() before it
    // checks which overlay comes next. A reference obtained earlier from code() shows the new
    // value too.
    UserInfo::getInstance()->fresh_code = eng::vString(params, "next_code");
    return Reply::Advanced;
}

// Only stores the flag, and flushes it at once so that it does not wait for a later save.
void GuideStep::reopenChat() {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey("isChatClose", false);
    store->flush();
}
