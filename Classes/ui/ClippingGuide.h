#pragma once
// The newbie-guide overlay and the guide step protocol every guided screen follows.
//
// The profile's guide step code (UserInfo::fresh_code, four capital letters, empty once the guide is
// over or quit) says which step runs. A screen that takes part in the guide:
//
//   // 1. Check and 2. Show, when the screen enters or its data has arrived:
//   if (GuideStep::isAt("CKBZ"))
//       GuideStep::show(this, kGuideTag, 1, this, toucheventselector(MyScreen::clipCallBack),
//                       eng::Vec2(320, 620), "guide_to_ckbz2");
//
//   // 3. Act, in the guide callback (sender: a fresh button tagged with the step number):
//   void MyScreen::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
//       GuideStep::dismiss(this, kGuideTag);
//       ... do what the control does, show the next control's overlay ...
//   }
//
//   // 4. Report, once the step's last action succeeded:
//   GuideStep::report("CKBZ", this, reply_selector(MyScreen::freshCodeCallback));
//
//   // 5. Reply:
//   bool MyScreen::freshCodeCallback(eng::VariantMap* reply) {
//       switch (GuideStep::takeReport(reply)) {
//       case GuideStep::Reply::NotMine: return false;
//       case GuideStep::Reply::Refused: return true;   // the pop-up shows the server's text
//       case GuideStep::Reply::Advanced: break;        // the profile holds "next_code" now
//       }
//       if (GuideStep::isAt("XXXX")) ... place the next step's first overlay here ...
//       return true;
//   }
//
// The overlay's skip button asks "pass_guide_warm" and on confirmation sends "game_user.quit_guide";
// its success empties the code and removes the overlay. Everything runs on the main thread.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"

namespace eng {
class ClippingNode;
}

class ClippingGuide : public eng::Layer {
public:
    // Tags of the overlay's own buttons.
    static constexpr int kSkipTag = 0;
    static constexpr int kNextTag = 1;
    // The touch area around the guide point: from (x - 100, y - 100), 300 wide and 500 high.
    static constexpr float kAreaLeft = 100, kAreaBelow = 100, kAreaWidth = 300, kAreaHeight = 500;

    // point: the control's centre in 640 x 1136 design coordinates. text: already looked up.
    // Slider mode takes no touch callback; call setSliderPercentChangeEvent right after.
    // Not added anywhere; null only when the layer cannot initialise.
    static ClippingGuide* create(int step, eng::Ref* target, eng::ui::SEL_TouchEvent touchCallback,
                                 const eng::Vec2& point, const std::string& text, bool girlMode, bool sliderMode);
    ~ClippingGuide() override;

    void onEnter() override;
    bool onTouchBegan(eng::Touch* touch, eng::Event* event) override;
    void onTouchMoved(eng::Touch* touch, eng::Event* event) override;
    void onTouchEnded(eng::Touch* touch, eng::Event* event) override;

    virtual bool init(int step, eng::Ref* target, eng::ui::SEL_TouchEvent touchCallback, const eng::Vec2& point,
                      const std::string& text, bool girlMode, bool sliderMode);
    using eng::Layer::init;

    void setSliderPercentChangeEvent(eng::ui::SEL_SlidePercentChangedEvent callback) { sliderCallback = callback; }
    void sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType type);
    void btnTouchEndCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void breakClipGuide(eng::Node* sender);
    bool freshCodeCallback(eng::VariantMap* reply);

    // Whether a window point counts as a touch on the guided control.
    bool isInTouchArea(const eng::Vec2& windowPoint) const;

    eng::Size visibleSize;
    eng::Vec2 guidePoint;
    eng::WeakRef<eng::Ref> target;
    eng::ui::SEL_TouchEvent touchCallback = nullptr;
    eng::ui::SEL_SlidePercentChangedEvent sliderCallback = nullptr;
    int step = 0;
    bool sliderMode = false;
    bool girlMode = false;

    std::string getTypeName() const override { return "ClippingGuide"; }

private:
    // Calls the screen's guide callback with a fresh button tagged `step`.
    void callTarget();
    void buildGirl(eng::ClippingNode* clip, const std::string& text);
    void buildSlider(eng::ClippingNode* clip);
    void buildArrow(eng::ClippingNode* clip, const std::string& text);
};

// The guide step protocol in one place (see the header comment above).
class GuideStep {
public:
    static constexpr int kZOrder = 500;
    enum class Reply { NotMine, Refused, Advanced };

    // The profile's current guide step code.
    static const std::string& code();
    static bool isAt(const char* stepCode);

    // Makes an overlay with the text of the string-table key and adds it to parent with that tag.
    // Returns the overlay (owned by parent), or nullptr when there is no parent.
    static ClippingGuide* show(eng::Node* parent, int tag, int step, eng::Ref* target,
                               eng::ui::SEL_TouchEvent callback, const eng::Vec2& point, const std::string& textKey,
                               bool girlMode = false, int zOrder = kZOrder);
    // Slider mode: slider events go to callback; touches never continue.
    static ClippingGuide* showSlider(eng::Node* parent, int tag, int step, eng::Ref* target,
                                     eng::ui::SEL_SlidePercentChangedEvent callback, const eng::Vec2& point,
                                     int zOrder = kZOrder);
    // Removes parent's overlay with that tag, when there is one.
    static void dismiss(eng::Node* parent, int tag);

    // Sends "game_user.submit_fresh_code" for the finished step, with the waiting overlay.
    static void report(const std::string& finishedCode, eng::Ref* target, SEL_ReplyHandler handler);
    // Applies a reply of the report: not that command; refused (its "message" shown, the code kept);
    // or advanced (the profile's code is "next_code" now, empty at the guide's end).
    static Reply takeReport(eng::VariantMap* reply);

    // The chat panel flag the guide's end and a quit clear.
    static void reopenChat();
};
