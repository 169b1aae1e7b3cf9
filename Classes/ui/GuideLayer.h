#pragma once
// The newcomer menu: up to five topics of up to five buttons ("btn" + 100 x topic + place, tagged
// with that number), each taking the player straight to where a feature lives. Without a manor the
// manor buttons show "guid_enter_manor_err" and the menu stays; otherwise every button closes it.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class GuideLayer : public BaseLayer {
public:
    static constexpr int kQuitTag = 100;
    static constexpr int kCloseTopicTag = 101;
    static constexpr int kCityTag = 20020;

    // The argument is not used.
    static GuideLayer* create(int unused);
    ~GuideLayer() override;
    void onEnter() override;
    virtual bool init(int unused);
    using BaseLayer::init;

    void btnGuideTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::ListView* topicList = nullptr;
    eng::ui::Button* quitButton = nullptr;
    eng::ui::Button* closeTopicButton = nullptr;

    std::string getTypeName() const override { return "GuideLayer"; }

private:
    // Runs the button's jump; false when it could not (no manor), which keeps the menu open.
    bool jump(int tag);
};
