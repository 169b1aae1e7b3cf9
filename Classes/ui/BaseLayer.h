#pragma once
// The frame every pop-up feature screen shares: fitting to tall windows, the dimming mask, the
// close button with its slide-out, the optional help button with its topic chooser, hiding and
// restoring the main menu's bottom bar, and the scale reset for screens nested in other screens.
// While shown, a base screen keeps every touch on it or beside it (all it dims) from the screens
// beneath; its own widgets take theirs first.
//
// A derived screen: call BaseLayer::init() first, then loadFramedLayout("new/x.json") (or load its
// layout and call moveCloseItemByFrame on its frame), optionally setHelpBtnByFrame. It closes itself
// in code with btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED). Requests and replies:
//     sendRequest("mall.list", params, reply_selector(MallLayer::listCallBack));
//     bool MallLayer::listCallBack(eng::VariantMap* reply) {
//         const eng::VariantMap* params = replyParams(reply, "mall.list");
//         if (!params) return false;
//         if (showReplyMessage(*params)) return true;
//         ... apply *params ...
//         return true;
//     }
#include <map>
#include <string>
#include <vector>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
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
    void onExit() override;
    bool init() override;
    // The back key asks the channel's exit; key input is off unless a screen turns it on.
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;
    // The close button's handler: on touch ended and unless locked, slides the screen out and
    // removes it (showing the main menu's bottom bar again for a top-level screen).
    virtual void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    void moveCloseItemByFrame(eng::Node* frame, int dx, int dy);
    // helpList: entries "id,title" joined by "!"; the id is a help page code.
    void setHelpBtnByFrame(eng::Node* frame, int dx, int dy, const std::string& helpList);
    void btHelpCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The chooser's confirm button carries the chosen page code as its tag.
    void chooseBoxHelpCallBack(eng::Node* sender);

    // Loads a dialog's layout sized to the window, centres its "imageBg" frame in it and puts the
    // close button beside the frame (offsets 50, 50). Returns the frame; root gets the layout.
    eng::ui::Widget* loadFramedLayout(const std::string& file, eng::ui::Widget** root = nullptr);

    // Opens another base screen over this one: marked nested (its closing leaves the main menu's
    // bottom bar alone) and added to this screen.
    void addNestedScreen(BaseLayer* screen, int zOrder = 10);

    // Sends a command through the request channel with this screen as the reply's target.
    void sendRequest(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler,
                     bool showWaiting = true);
    // In a reply handler: the reply's "params" when its "cmd" is cmd, nullptr for another reply.
    static const eng::VariantMap* replyParams(const eng::VariantMap* reply, const std::string& cmd);
    // Shows a non-empty "message" of a reply's params in a self-closing pop-up; true when it did.
    static bool showReplyMessage(const eng::VariantMap& params);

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

private:
    // While this screen is shown, the close buttons of the screens under it (its parents, and the
    // screens drawn before it or one of its parents) are hidden, wherever they lie, so the player sees
    // one close button and it closes the top screen.
    void hideCoveredCloseButtons();
    void showCoveredCloseButtons();
    std::vector<eng::WeakRef<eng::ui::Button>> coveredCloseButtons;
};
