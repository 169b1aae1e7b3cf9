/*
 * Holds the state of four widgets: a push button, a check box, a slider and a progress bar. Each
 * keeps its pictures and flags, and getters work out from them what to show and where; no drawing
 * happens here. While ignoreSize_ is set, loading the main picture also sets the widget's size.
 * The check box and the slider change their own value on touch and then tell their listeners,
 * whereas setting a slider's percent from code stays silent.
 */
#include "platform/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace eng {
namespace ui {

// ---- Button ----

Button* Button::create(const std::string& normal, const std::string& pressed, const std::string& disabled,
                       TextureResType type) {
    Button* b = create();
    if (b) b->loadTextures(normal, pressed, disabled, type);
    return b;
}

bool Button::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                          TextureResType type) {
    // All three are stored before the size is updated once. Only the normal picture, or the title
    // in its absence, affects that size, which is why the pressed and disabled loaders below do
    // not call pictureChanged.
    normal_ = loadPicture(normal, type);
    pressed_ = loadPicture(pressed, type);
    disabled_ = loadPicture(disabled, type);
    pictureChanged();
}

void Button::loadTextureNormal(const std::string& file, TextureResType type) {
    normal_ = loadPicture(file, type);
    pictureChanged();
}

void Button::loadTexturePressed(const std::string& file, TextureResType type) { pressed_ = loadPicture(file, type); }

void Button::loadTextureDisabled(const std::string& file, TextureResType type) { disabled_ = loadPicture(file, type); }

void Button::pictureChanged() {
    if (ignoreSize_) {
        // The qualified call goes straight to Node's version and bypasses any override further
        // down, so onSizeChanged is called by hand afterwards.
        Node::setContentSize(getVirtualRendererSize());
        onSizeChanged();
    }
}

Size Button::getVirtualRendererSize() const {
    // One positive side is enough for the picture to decide: a 120 x 0 picture gives 120 x 0 and
    // the title is not measured.
    if (normal_.size.width > 0 || normal_.size.height > 0) return normal_.size;
    // A title-only button is as large as its title.
    return measureText(title_, titleStyle_);
}

Button::Look Button::getLook() const {
    // The order matters: a button that is not bright looks disabled even while it is held or
    // selected.
    if (!bright_) return Look::DISABLED;
    if (selected_ || highlighted_) return Look::PRESSED;
    return Look::NORMAL;
}

// A look without a picture of its own falls back to the normal one. The reference points into this
// button, so loading another picture changes what it refers to.
const Picture& Button::getDisplayedPicture() const {
    switch (getLook()) {
    case Look::DISABLED:
        return disabled_.empty() ? normal_ : disabled_;
    case Look::PRESSED:
        return pressed_.empty() ? normal_ : pressed_;
    default:
        return normal_;
    }
}

float Button::getRendererScale() const {
    // Zoom follows the touch highlight only, so a button that looks pressed through setSelected
    // keeps its scale. With zoomScale_ at 0.1 a held button is drawn at 1.1.
    return pressedZoom_ && highlighted_ && bright_ ? 1.f + zoomScale_ : 1.f;
}

void Button::setScale9Enabled(bool e) {
    scale9_ = e;
    // A stretched picture needs a size set from outside, so following the picture's size is turned
    // off. Switching scale9 off again does not restore it; the caller has to do that.
    if (e) ignoreContentAdaptWithSize(false);
}

void Button::setSelected(bool selected) { selected_ = selected; }

void Button::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    // The cast is unchecked, so `other` must really be a Button. A field added to the class has to
    // be added here as well, or copies lose it.
    auto* o = static_cast<const Button*>(&other);
    normal_ = o->normal_;
    pressed_ = o->pressed_;
    disabled_ = o->disabled_;
    scale9_ = o->scale9_;
    capInsets_ = o->capInsets_;
    pressedZoom_ = o->pressedZoom_;
    zoomScale_ = o->zoomScale_;
    selected_ = o->selected_;
    title_ = o->title_;
    titleStyle_ = o->titleStyle_;
    titleColor_ = o->titleColor_;
    titleHAlign_ = o->titleHAlign_;
    titleVAlign_ = o->titleVAlign_;
}

std::string Button::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails();
    if (!normal_.empty()) os << " normal=" << normal_.name << (normal_.found() ? "" : "(missing)");
    if (!title_.empty()) os << " title=\"" << title_ << "\"";
    if (selected_) os << " selected";
    return trimDetails(os.str());
}

// ---- CheckBox ----

CheckBox* CheckBox::create(const std::string& background, const std::string& backgroundSelected,
                           const std::string& cross, const std::string& backgroundDisabled,
                           const std::string& crossDisabled, TextureResType type) {
    CheckBox* c = create();
    if (c) c->loadTextures(background, backgroundSelected, cross, backgroundDisabled, crossDisabled, type);
    return c;
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross, TextureResType type) {
    // The pictures left empty fall back when shown: the plain background stands in for the
    // selected and disabled ones, the normal cross for the disabled one.
    return create(background, "", cross, "", "", type);
}

bool CheckBox::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type) {
    bg_ = loadPicture(background, type);
    bgSelected_ = loadPicture(backgroundSelected, type);
    cross_ = loadPicture(cross, type);
    bgDisabled_ = loadPicture(backgroundDisabled, type);
    crossDisabled_ = loadPicture(crossDisabled, type);
    pictureChanged();
}

void CheckBox::loadTextureBackGround(const std::string& f, TextureResType t) {
    bg_ = loadPicture(f, t);
    pictureChanged();
}
void CheckBox::loadTextureBackGroundSelected(const std::string& f, TextureResType t) { bgSelected_ = loadPicture(f, t); }
void CheckBox::loadTextureFrontCross(const std::string& f, TextureResType t) { cross_ = loadPicture(f, t); }
void CheckBox::loadTextureBackGroundDisabled(const std::string& f, TextureResType t) { bgDisabled_ = loadPicture(f, t); }
void CheckBox::loadTextureFrontCrossDisabled(const std::string& f, TextureResType t) {
    crossDisabled_ = loadPicture(f, t);
}

void CheckBox::pictureChanged() {
    if (ignoreSize_) {
        // The background alone sets the size; a cross larger than the box sticks out without
        // widening it.
        Node::setContentSize(bg_.size);
        onSizeChanged();
    }
}

// The "selected" background is shown while the box is held down, not while it is ticked; the tick
// is only the cross. A box that is not bright ignores the highlight.
const Picture& CheckBox::getDisplayedBackGround() const {
    if (!bright_) return bgDisabled_.empty() ? bg_ : bgDisabled_;
    if (highlighted_ && !bgSelected_.empty()) return bgSelected_;
    return bg_;
}

// Null means unticked. Otherwise the pointer is to a member, valid as long as the check box lives,
// and the picture behind it may still be empty.
const Picture* CheckBox::getDisplayedCross() const {
    if (!selected_) return nullptr;
    if (!bright_ && !crossDisabled_.empty()) return &crossDisabled_;
    return &cross_;
}

// The base handler runs before the flip, so anything it calls still sees the old state. Listeners
// called by fire see the new one.
void CheckBox::releaseUpEvent() {
    Widget::releaseUpEvent();
    selected_ = !selected_;
    fire(selected_ ? CheckBoxEventType::SELECTED : CheckBoxEventType::UNSELECTED);
}

void CheckBox::addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector) {
    selector_.target.reset(target);
    selector_.selector = selector;
}

void CheckBox::fire(CheckBoxEventType t) {
    // A listener may release this widget or install other listeners while it runs. The reference
    // keeps the widget alive for both calls, and the copies keep the running listener intact. The
    // target's selector is called first, then the callback; both run when both are set.
    RefPtr<Widget> keep(this);
    auto sel = selector_;
    auto cb = callback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, t);
    if (cb) cb(this, t);
}

void CheckBox::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const CheckBox*>(&other);
    bg_ = o->bg_;
    bgSelected_ = o->bgSelected_;
    cross_ = o->cross_;
    bgDisabled_ = o->bgDisabled_;
    crossDisabled_ = o->crossDisabled_;
    selected_ = o->selected_;
    // Listeners are copied too, so a copy reports to the same target as its source, passing itself
    // as the sender.
    selector_ = o->selector_;
    callback_ = o->callback_;
}

std::string CheckBox::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails() << (selected_ ? " selected" : " unselected");
    if (!bg_.empty()) os << " box=" << bg_.name;
    return trimDetails(os.str());
}

// ---- Slider ----

bool Slider::init() {
    if (!Widget::init()) return false;
    ignoreSize_ = true;
    setTouchEnabled(true);
    return true;
}

void Slider::loadBarTexture(const std::string& f, TextureResType t) {
    bar_ = loadPicture(f, t);
    // Only the bar gives the slider its size; the progress picture and the ball are left out,
    // which is why hitTest has to treat the ball separately.
    if (ignoreSize_) {
        Node::setContentSize(bar_.size);
        onSizeChanged();
    }
}
void Slider::loadProgressBarTexture(const std::string& f, TextureResType t) { progress_ = loadPicture(f, t); }
void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed, const std::string& disabled,
                                  TextureResType t) {
    ballNormal_ = loadPicture(normal, t);
    ballPressed_ = loadPicture(pressed, t);
    ballDisabled_ = loadPicture(disabled, t);
}
void Slider::loadSlidBallTextureNormal(const std::string& f, TextureResType t) { ballNormal_ = loadPicture(f, t); }
void Slider::loadSlidBallTexturePressed(const std::string& f, TextureResType t) { ballPressed_ = loadPicture(f, t); }
void Slider::loadSlidBallTextureDisabled(const std::string& f, TextureResType t) { ballDisabled_ = loadPicture(f, t); }

void Slider::setScale9Enabled(bool e) {
    scale9_ = e;
    if (e) ignoreContentAdaptWithSize(false);
}

// Clamps to 0..maxPercent_ and fires no event: with a maximum of 100, 130 becomes 100 and -5
// becomes 0.
void Slider::setPercent(int percent) { percent_ = std::max(0, std::min(maxPercent_, percent)); }

// The centre of the ball in the slider's own space. For a width of 200 and 25 of 100 it is at x =
// 50, halfway up the bar.
Vec2 Slider::getBallPosition() const {
    return Vec2(contentSize_.width * float(percent_) / float(maxPercent_), contentSize_.height / 2.f);
}

int Slider::percentAt(float localX) const {
    if (contentSize_.width <= 0) return 0;
    // The fraction is cut off, not rounded: on a width of 200 with a maximum of 100, x = 151 gives
    // 75.5 and so 75. Points beyond the ends clamp, so x = -12 gives 0. A slider without width has
    // returned 0 above, which avoids dividing by zero.
    float p = localX / contentSize_.width * float(maxPercent_);
    return std::max(0, std::min(maxPercent_, int(p)));
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    // The ball sticks out of a thin bar; it is part of the slider for touches.
    if (Widget::hitTest(worldPoint)) return true;
    // The normal ball's size counts whichever ball is displayed. For a 200 x 10 bar at 0 with a 40
    // x 40 ball, the ball covers x -20..20 and y -15..25, so a touch at (-12, 20) still hits.
    Size ball = ballNormal_.size;
    if (ball.width <= 0 || ball.height <= 0) return false;
    Vec2 p = convertToNodeSpace(worldPoint);
    Vec2 c = getBallPosition();
    return Rect(c.x - ball.width / 2, c.y - ball.height / 2, ball.width, ball.height).containsPoint(p);
}

bool Slider::onTouchBegan(Touch* touch, Event* event) {
    // The base class decides first whether the touch is taken; a refused touch leaves the percent
    // alone. An accepted one moves the value straight to the finger, wherever the ball was.
    if (!Widget::onTouchBegan(touch, event)) return false;
    setPercent(percentAt(convertToNodeSpace(touch->getLocation()).x));
    fire(SliderEventType::ON_PERCENTAGE_CHANGED);
    return true;
}

void Slider::onTouchMoved(Touch* touch, Event* event) {
    // The percent is updated before the base handler, so whatever that calls sees the new value.
    // The event is fired on each move, even when the percent stays the same.
    setPercent(percentAt(convertToNodeSpace(touch->getLocation()).x));
    Widget::onTouchMoved(touch, event);
    fire(SliderEventType::ON_PERCENTAGE_CHANGED);
}

void Slider::addEventListenerSlider(Ref* target, SEL_SlidePercentChangedEvent selector) {
    selector_.target.reset(target);
    selector_.selector = selector;
}

void Slider::fire(SliderEventType t) {
    // Guards against listeners that release the slider or change its listeners during the call, as
    // in CheckBox::fire.
    RefPtr<Widget> keep(this);
    auto sel = selector_;
    auto cb = callback_;
    if (sel.set()) (sel.target.get()->*sel.selector)(this, t);
    if (cb) cb(this, t);
}

void Slider::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const Slider*>(&other);
    bar_ = o->bar_;
    progress_ = o->progress_;
    ballNormal_ = o->ballNormal_;
    ballPressed_ = o->ballPressed_;
    ballDisabled_ = o->ballDisabled_;
    scale9_ = o->scale9_;
    capInsets_ = o->capInsets_;
    // Assigned directly rather than through setPercent, which would clamp against the maximum this
    // slider had before: 150 of 200 copied into a slider with a maximum of 100 would end up as
    // 100.
    percent_ = o->percent_;
    maxPercent_ = o->maxPercent_;
    selector_ = o->selector_;
    callback_ = o->callback_;
}

std::string Slider::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails() << " percent=" << percent_;
    return trimDetails(os.str());
}

// ---- LoadingBar ----

LoadingBar* LoadingBar::create(const std::string& file, float percent) {
    return create(file, TextureResType::LOCAL, percent);
}

LoadingBar* LoadingBar::create(const std::string& file, TextureResType type, float percent) {
    LoadingBar* b = create();
    if (!b) return nullptr;
    b->loadTexture(file, type);
    b->setPercent(percent);
    return b;
}

bool LoadingBar::init() {
    if (!Widget::init()) return false;
    // Unlike the other widgets here, the bar does not switch touch on, as it only displays a
    // value.
    ignoreSize_ = true;
    return true;
}

void LoadingBar::loadTexture(const std::string& file, TextureResType type) {
    picture_ = loadPicture(file, type);
    if (ignoreSize_) {
        Node::setContentSize(picture_.size);
        onSizeChanged();
    }
}

void LoadingBar::setPercent(float percent) {
    // Without this a NaN, such as progress computed as 0/0, would pass through std::min as 100 and
    // show a full bar; it shows an empty one instead.
    if (std::isnan(percent)) percent = 0.f;
    percent_ = std::max(0.f, std::min(100.f, percent));
}

void LoadingBar::setScale9Enabled(bool e) {
    scale9_ = e;
    if (e) ignoreContentAdaptWithSize(false);
}

// The filled part in the bar's own space, at full height. At 30 percent of a width of 200 it is 60
// wide and starts at x = 0 for LEFT; for the other direction it starts at 140 and grows from the
// right edge.
Rect LoadingBar::getFilledRect() const {
    float w = contentSize_.width * percent_ / 100.f;
    float x = direction_ == Direction::LEFT ? 0.f : contentSize_.width - w;
    return Rect(x, 0, w, contentSize_.height);
}

void LoadingBar::copyPropertiesFrom(const Node& other) {
    Widget::copyPropertiesFrom(other);
    auto* o = static_cast<const LoadingBar*>(&other);
    picture_ = o->picture_;
    direction_ = o->direction_;
    percent_ = o->percent_;
    scale9_ = o->scale9_;
    capInsets_ = o->capInsets_;
}

std::string LoadingBar::getDescriptionDetails() const {
    std::ostringstream os;
    os << Widget::getDescriptionDetails() << " percent=" << percent_;
    if (!picture_.empty()) os << " image=" << picture_.name;
    return trimDetails(os.str());
}

} // namespace ui
} // namespace eng
