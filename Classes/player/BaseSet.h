#pragma once
// The base settings, tab 1 of the settings window: the guide, music and sound-effect switches
// (stored at once under "open_guide", "gIsMusicOn" and "gIsEffectOn"), a mail to the game masters,
// and the logout back to the login screen after a question. The privacy button, which fetches its
// text with "help.help_detail", stays hidden. Role creation offers the same logout.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/Layout.h"

class BaseSet : public eng::Layer {
public:
    enum Tag { kLogoutTag = 4, kGMMailTag = 5, kPrivacyTag = 6, kGuideTag = 7, kMusicTag = 8, kEffectTag = 9 };
    static constexpr int kDialogZOrder = 1000;
    static constexpr int kViewerZOrder = 150;
    static constexpr int kPrivacyHelpId = 20;

    static BaseSet* create();
    ~BaseSet() override;
    void onEnter() override;
    bool init() override;

    void selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool probaCallBack(eng::VariantMap* reply);
    // The logout question's confirm.
    void gotoLoginLayerCallBack(eng::Node* node);

    // Back to the login screen: the cached game data goes, the connection closes without a
    // reconnect question, the channel SDK logs out on the channels that ask it, and a new login
    // scene runs. Needs no page.
    static void logout();

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::CheckBox* guideBox = nullptr;
    eng::ui::CheckBox* musicBox = nullptr;
    eng::ui::CheckBox* effectBox = nullptr;
    eng::ui::Button* privacyButton = nullptr;
    eng::ui::Button* logoutButton = nullptr;
    eng::ui::Button* gmMailButton = nullptr;

    std::string getTypeName() const override { return "BaseSet"; }
};
