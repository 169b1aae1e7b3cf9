#pragma once
// The frame every pop-up feature screen shares: fitting to tall windows, the dimming mask, the
// close button with its slide-out, the optional help button with its topic chooser, hiding and
// restoring the main menu's bottom bar, and the scale reset for screens nested in other screens.
//
// A derived screen: call BaseLayer::init() first, load its layout, then moveCloseItemByFrame (and
// setHelpBtnByFrame) on its frame. It closes itself in code with
// btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED).
#include <map>
#include <string>

#include "platform/engine/Event.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Layout.h"

class BaseLayer : public eng::Layer {
public:
    static constexpr int kCloseButtonTag = 5000;
    static constexpr int kHelpButtonTag = 5001;
    static constexpr float kDesignRatio = 1.775f;  // 1136 / 640
    static constexpr float kCloseSlideSeconds = 0.4f;

    ENG_CREATE_FUNC(BaseLayer)
    BaseLayer();
    ~BaseLayer() override;

    void onEnter() override;
    bool init() override;
    // The back key asks the channel's exit; key input is off unless a screen turns it on.
    virtual void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event);
    // The close button's handler: on touch ended and unless locked, slides the screen out and
    // removes it (showing the main menu's bottom bar again for a top-level screen).
    virtual void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    void moveCloseItemByFrame(eng::Node* frame, int dx, int dy);
    // helpList: entries "id,title" joined by "!"; the id is a help page code.
    void setHelpBtnByFrame(eng::Node* frame, int dx, int dy, const std::string& helpList);
    void btHelpCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The chooser's confirm button carries the chosen page code as its tag.
    void chooseBoxHelpCallBack(eng::Node* sender);

    // The help list as the chooser shows it: ordered by id, the first title of a repeated id kept,
    // entries without a comma skipped.
    static std::map<int, std::string> parseHelpList(const std::string& helpList);
    // Screen scale for a window of that size: 1.775 / ratio for windows taller than the design.
    static float scaleForWindow(const eng::Size& window);

    eng::ui::Button* closeButton = nullptr;
    eng::ui::Button* helpButton = nullptr;
    bool isNested = false;
    bool isCloseLocked = false;
    eng::ui::Layout* maskPanel = nullptr;
    std::string helpList;

    std::string getTypeName() const override { return "BaseLayer"; }

protected:
    // The end of the closing slide.
    void closeStep();
};
