/*
 * Keeps the state of four picture-based widgets: a push button, a check box, a horizontal slider
 * and a fill bar. Each derives from Widget, stores its pictures by value, and answers questions
 * such as getDisplayedPicture, getDisplayedCross, getBallPosition or getFilledRect, from which a
 * drawer can work. The setters defined inline only store what they are given. Check box and slider
 * have two listener slots each, one for a target with a member function and one for a
 * std::function. For cloning, createCloneInstance supplies a blank widget of the same type and
 * copyPropertiesFrom takes the source's state.
 */
#pragma once
// Button with normal, pressed and disabled pictures, an optional pressed zoom, a title, and a lasting
// selected look (the pressed picture shown until unselected, whatever touches do meanwhile).
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Widget.h"

namespace eng {
namespace ui {

class Button : public Widget {
public:
    // The selected look has no value of its own here, because it shows the pressed picture. Ask
    // isSelected() to tell a selected button from one that is being touched.
    enum class Look { NORMAL, PRESSED, DISABLED };

    // Supplies the create() without arguments that createCloneInstance calls. It stays distinct
    // from the overload below because that one has no default for the normal picture.
    ENG_CREATE_FUNC(Button)
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "", TextureResType type = TextureResType::LOCAL);
    bool init() override;

    void loadTextures(const std::string& normal, const std::string& pressed, const std::string& disabled = "",
                      TextureResType type = TextureResType::LOCAL);
    void loadTextureNormal(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTexturePressed(const std::string& file, TextureResType type = TextureResType::LOCAL);
    void loadTextureDisabled(const std::string& file, TextureResType type = TextureResType::LOCAL);
    // These three return references into the button, so a reference must not outlive it. They give
    // the stored picture as it is; the fallback to the normal picture belongs to
    // getDisplayedPicture.
    const Picture& getNormalPicture() const { return normal_; }
    const Picture& getPressedPicture() const { return pressed_; }
    const Picture& getDisabledPicture() const { return disabled_; }

    // Which look shows now, and its picture (a missing pressed or disabled picture shows the normal one).
    Look getLook() const;
    const Picture& getDisplayedPicture() const;

    void setScale9Enabled(bool e);
    bool isScale9Enabled() const { return scale9_; }
    // Only stores the rectangle. It is independent of the scale9 flag, so the two can be set in
    // either order without one overwriting the other.
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }

    void setPressedActionEnabled(bool e) { pressedZoom_ = e; }
    bool isPressedActionEnabled() const { return pressedZoom_; }
    // An amount added to 1, not the final scale: pass 0.1 for a button drawn at 1.1 times its
    // size, not 1.1. It has no effect on the drawn scale until setPressedActionEnabled(true).
    void setZoomScale(float s) { zoomScale_ = s; }
    float getZoomScale() const { return zoomScale_; }
    // Scale the picture and title are drawn at now (1 + zoom while pressed with the zoom on).
    float getRendererScale() const;

    // The lasting selected look.
    void setSelected(bool selected);
    bool isSelected() const { return selected_; }

    void setTitleText(const std::string& text) { title_ = text; }
    const std::string& getTitleText() const { return title_; }
    void setTitleFontSize(float size) { titleStyle_.fontSize = size; }
    float getTitleFontSize() const { return titleStyle_.fontSize; }
    void setTitleFontName(const std::string& name) { titleStyle_.fontName = name; }
    const std::string& getTitleFontName() const { return titleStyle_.fontName; }
    void setTitleColor(const Color3B& c) { titleColor_ = c; }
    const Color3B& getTitleColor() const { return titleColor_; }
    // Sets both directions at once. A call with only the horizontal value puts the vertical one
    // back to CENTER, so setTitleAlignment(LEFT) after setTitleAlignment(LEFT, TOP) loses TOP.
    void setTitleAlignment(TextHAlignment h, TextVAlignment v = TextVAlignment::CENTER) {
        titleHAlign_ = h;
        titleVAlign_ = v;
    }
    TextHAlignment getTitleHAlignment() const { return titleHAlign_; }
    TextVAlignment getTitleVAlignment() const { return titleVAlign_; }
    const TextStyle& getTitleStyle() const { return titleStyle_; }

    Size getVirtualRendererSize() const override;
    std::string getTypeName() const override { return "Button"; }
    std::string getDescriptionDetails() const override;

protected:
    // Gives a button without pictures or title. What makes it a copy has to come through
    // copyPropertiesFrom, so a new field that clones should keep must be handled there too.
    Node* createCloneInstance() const override { return Button::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void pictureChanged();

    Picture normal_, pressed_, disabled_;
    bool scale9_ = false;
    Rect capInsets_;
    bool pressedZoom_ = false;
    // With the zoom enabled, the default gives a pressed scale of 1 + 0.1 = 1.1. The zoom itself
    // is off by default.
    float zoomScale_ = 0.1f;
    bool selected_ = false;
    std::string title_;
    // Font name and size sit in one TextStyle so that getTitleStyle can hand over both together.
    // The colour is kept apart from it.
    TextStyle titleStyle_{"", 14.f};
    Color3B titleColor_ = Color3B::WHITE;
    TextHAlignment titleHAlign_ = TextHAlignment::CENTER;
    TextVAlignment titleVAlign_ = TextVAlignment::CENTER;
};

enum class CheckBoxEventType { SELECTED, UNSELECTED };
// Unscoped names for the same two values, so a handler can compare its argument with either form.
constexpr CheckBoxEventType CHECKBOX_STATE_EVENT_SELECTED = CheckBoxEventType::SELECTED;
constexpr CheckBoxEventType CHECKBOX_STATE_EVENT_UNSELECTED = CheckBoxEventType::UNSELECTED;
using SEL_SelectedStateEvent = void (Ref::*)(Ref*, CheckBoxEventType);

// Check box with five pictures; a tap flips the state and reports it.
class CheckBox : public Widget {
public:
    ENG_CREATE_FUNC(CheckBox)
    static CheckBox* create(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
    // Two-picture box: background and check mark.
    static CheckBox* create(const std::string& background, const std::string& cross,
                            TextureResType type = TextureResType::LOCAL);
    bool init() override;

    // All five names are strings, so swapped arguments still compile. The order is box, selected
    // box, mark, disabled box, disabled mark; the mark comes before the disabled box.
    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
    void loadTextureBackGround(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadTextureBackGroundSelected(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadTextureFrontCross(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadTextureBackGroundDisabled(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadTextureFrontCrossDisabled(const std::string& f, TextureResType t = TextureResType::LOCAL);
    // These return the stored pictures whatever the state. Use getDisplayedBackGround and
    // getDisplayedCross for what should be visible now.
    const Picture& getBackGroundPicture() const { return bg_; }
    const Picture& getBackGroundSelectedPicture() const { return bgSelected_; }
    const Picture& getFrontCrossPicture() const { return cross_; }
    const Picture& getBackGroundDisabledPicture() const { return bgDisabled_; }
    const Picture& getFrontCrossDisabledPicture() const { return crossDisabled_; }
    // The pictures drawn now: the box (by state) and the mark (nullptr when not selected).
    const Picture& getDisplayedBackGround() const;
    const Picture* getDisplayedCross() const;

    // Set by code: no event.
    void setSelected(bool selected) { selected_ = selected; }
    // Another name for setSelected, with the same effect; getSelectedState likewise reads the same
    // flag as isSelected.
    void setSelectedState(bool selected) { setSelected(selected); }
    bool isSelected() const { return selected_; }
    bool getSelectedState() const { return selected_; }

    void addEventListenerCheckBox(Ref* target, SEL_SelectedStateEvent selector);
    // Holds one callback: a second call replaces the first, and an empty function removes it. The
    // target and selector set through addEventListenerCheckBox live in a separate field that this
    // call leaves alone.
    void addEventListener(std::function<void(Ref*, CheckBoxEventType)> callback) { callback_ = std::move(callback); }

    // The size comes from the plain box picture in every state, so selecting or disabling the
    // check box does not change its natural size, even if the other pictures are larger.
    Size getVirtualRendererSize() const override { return bg_.size; }
    std::string getTypeName() const override { return "CheckBox"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return CheckBox::create(); }
    void copyPropertiesFrom(const Node& other) override;
    void releaseUpEvent() override;
    void fire(CheckBoxEventType t);
    void pictureChanged();

    Picture bg_, bgSelected_, cross_, bgDisabled_, crossDisabled_;
    bool selected_ = false;
    // Both listener slots can be filled at the same time, since they are separate fields.
    TargetSelector<SEL_SelectedStateEvent> selector_;
    std::function<void(Ref*, CheckBoxEventType)> callback_;
};

enum class SliderEventType { ON_PERCENTAGE_CHANGED, ON_SLIDEBALL_DOWN, ON_SLIDEBALL_UP, ON_SLIDEBALL_CANCEL };
// Only the percentage event has an unscoped name. The three ball events have to be written with
// SliderEventType.
constexpr SliderEventType SLIDER_PERCENTCHANGED = SliderEventType::ON_PERCENTAGE_CHANGED;
using SEL_SlidePercentChangedEvent = void (Ref::*)(Ref*, SliderEventType);

// Horizontal slider; percent is a whole number 0-100 set by dragging the ball along the bar.
class Slider : public Widget {
public:
    ENG_CREATE_FUNC(Slider)
    bool init() override;

    void loadBarTexture(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadProgressBarTexture(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "", TextureResType t = TextureResType::LOCAL);
    void loadSlidBallTextureNormal(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadSlidBallTexturePressed(const std::string& f, TextureResType t = TextureResType::LOCAL);
    void loadSlidBallTextureDisabled(const std::string& f, TextureResType t = TextureResType::LOCAL);
    // Each getter returns one stored picture. The class has no query that picks the ball picture
    // by state, so a drawer has to choose among the three itself.
    const Picture& getBarPicture() const { return bar_; }
    const Picture& getProgressBarPicture() const { return progress_; }
    const Picture& getBallNormalPicture() const { return ballNormal_; }
    const Picture& getBallPressedPicture() const { return ballPressed_; }
    const Picture& getBallDisabledPicture() const { return ballDisabled_; }
    void setScale9Enabled(bool e);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }

    // Clamped to 0-100; no event.
    void setPercent(int percent);
    int getPercent() const { return percent_; }
    // Keeps the maximum above zero: 0 or -5 becomes 100, while 50 stays 50. The current percent_
    // is not touched by this call.
    void setMaxPercent(int max) { maxPercent_ = max > 0 ? max : 100; }
    int getMaxPercent() const { return maxPercent_; }
    // Centre of the ball in the slider's space.
    Vec2 getBallPosition() const;
    // The percent a touch at `localX` (slider space) sets.
    int percentAt(float localX) const;

    void addEventListenerSlider(Ref* target, SEL_SlidePercentChangedEvent selector);
    // Replaces the previous callback and leaves the target and selector pair as it is. The second
    // argument tells the handler which event it got, so one that cares only for the value should
    // check for ON_PERCENTAGE_CHANGED.
    void addEventListener(std::function<void(Ref*, SliderEventType)> callback) { callback_ = std::move(callback); }

    bool hitTest(const Vec2& worldPoint) const override;
    // Only the bar picture counts. A ball taller than the bar does not enlarge the natural size.
    Size getVirtualRendererSize() const override { return bar_.size; }
    std::string getTypeName() const override { return "Slider"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Slider::create(); }
    void copyPropertiesFrom(const Node& other) override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void fire(SliderEventType t);

    Picture bar_, progress_, ballNormal_, ballPressed_, ballDisabled_;
    bool scale9_ = false;
    Rect capInsets_;
    int percent_ = 0;
    int maxPercent_ = 100;
    TargetSelector<SEL_SlidePercentChangedEvent> selector_;
    std::function<void(Ref*, SliderEventType)> callback_;
};

// A bar filled to a percent from one side.
class LoadingBar : public Widget {
public:
    enum class Direction { LEFT, RIGHT };

    ENG_CREATE_FUNC(LoadingBar)
    static LoadingBar* create(const std::string& file, float percent = 0.f);
    // The resource type is a scoped enum and does not convert to float, so create(file, type)
    // picks this overload and create(file, 50.f) the other one. A percentage therefore goes third
    // here but second there.
    static LoadingBar* create(const std::string& file, TextureResType type, float percent = 0.f);
    bool init() override;

    void loadTexture(const std::string& file, TextureResType type = TextureResType::LOCAL);
    const Picture& getPicture() const { return picture_; }
    void setDirection(Direction d) { direction_ = d; }
    Direction getDirection() const { return direction_; }
    // Clamped to 0-100.
    void setPercent(float percent);
    float getPercent() const { return percent_; }
    void setScale9Enabled(bool e);
    bool isScale9Enabled() const { return scale9_; }
    void setCapInsets(const Rect& r) { capInsets_ = r; }
    const Rect& getCapInsets() const { return capInsets_; }
    // The filled part in the bar's space.
    Rect getFilledRect() const;

    // The full picture size, whatever the percentage. The part that shrinks with it is given by
    // getFilledRect.
    Size getVirtualRendererSize() const override { return picture_.size; }
    std::string getTypeName() const override { return "LoadingBar"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return LoadingBar::create(); }
    void copyPropertiesFrom(const Node& other) override;

    Picture picture_;
    Direction direction_ = Direction::LEFT;
    // A bar made with create() starts with 100 here, whereas the percent argument of the two
    // factories that take a file defaults to 0. Pass the percentage explicitly where it matters.
    float percent_ = 100.f;
    bool scale9_ = false;
    Rect capInsets_;
};

} // namespace ui
} // namespace eng

// Takes a qualified name such as Screen::onToggle. The cast picks the overload with the matching
// parameters and turns the pointer into one on Ref, so the class must derive from Ref. The target
// registered with it must really be an object of that class, because calling through the pointer
// on another type is undefined behaviour.
#define checkboxselectedeventselector(_SELECTOR) static_cast<::eng::ui::SEL_SelectedStateEvent>(&_SELECTOR)
// Works as the macro above, for handlers that take a SliderEventType.
#define sliderpercentchangedselector(_SELECTOR) static_cast<::eng::ui::SEL_SlidePercentChangedEvent>(&_SELECTOR)
