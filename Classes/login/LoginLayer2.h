#pragma once
// The login screen, the first scene of the game: policy consent, the server list and server choice,
// web accounts (log in, sign up, delete, real-name sign-up, change and reset the password), the
// channel login and "enter", which connects to the chosen game server. Seven panels replace each
// other inside one layout; every tagged button goes through btnEndTouchEvent.
#include <string>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

// Process-wide sound switches, read from the settings keys of the same names whenever the login
// screen enters the scene.
extern bool gIsMusicOn;
extern bool gIsEffectOn;

class LoginLayer2 : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    // Panels (each panel widget carries its number as its tag).
    static constexpr int kPanelMain = 1022;
    static constexpr int kPanelLogin = 1023;
    static constexpr int kPanelSign = 1024;
    static constexpr int kPanelRealName = 1025;
    static constexpr int kPanelAlter = 1026;
    static constexpr int kPanelForget = 1027;
    static constexpr int kPanelDelete = 1028;
    static constexpr int kPanelServer = 1029;
    // Children of the screen.
    static constexpr int kNoticeButtonTag = 1018;
    static constexpr int kNoticeBadgeTag = 1031;
    static constexpr int kNoticeBoardTag = 1032;
    static constexpr int kContractLinkTag = 1019;
    static constexpr int kPrivacyLinkTag = 1020;
    static constexpr int kConsentBoxTag = 1021;

    // A new scene holding a new login screen with tag 99999.
    static eng::Scene* scene();
    static LoginLayer2* create();
    // Tells the channel bridge how to make a login scene and press "enter" (once per process is
    // enough; launch does it).
    static void registerWithChannel();

    ~LoginLayer2() override;
    bool init() override;
    void onEnter() override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;

    void editBoxReturn(eng::ui::EditBox*) override {}

    void showLayer(int panel);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    // ---- web accounts ----
    static bool isValidEmail(const std::string& text);
    // 6 to 16 bytes, and no "," (the game-server login name joins its fields with ",").
    static bool isJudgedPassword(const std::string& text);
    static bool isValidChar(char c);
    bool loginHttpCallBack(eng::VariantMap* reply);
    bool regisHttpCallBack(eng::VariantMap* reply);
    bool delusrHttpCallBack(eng::VariantMap* reply);
    bool realsignHttpCallBack(eng::VariantMap* reply);
    bool modifyHttpCallBack(eng::VariantMap* reply);
    bool forgetHttpCallBack(eng::VariantMap* reply);

    // ---- policy consent ----
    void addPrivacy();
    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void policyBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool helpHttpCallBack(eng::VariantMap* reply);

    // ---- server list ----
    void httpConnect(eng::Node* unused);
    bool serverListHttpCallBack(eng::VariantMap* reply);
    void saveServerInfo2Local(const eng::VariantMap& server);
    void btnServerTabCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void serverBtnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void gotoNewVersion(eng::Node* unused);

    std::string getTypeName() const override { return "LoginLayer2"; }

    float clientVersion = 0;
    std::string accountEmail;
    std::string accountPassword;
    std::string serverIp;
    int serverPort = 0;
    bool forcedUpdate = false;
    std::string downloadUrl;
    std::string versionNews;
    eng::VariantList serverList;
    int newestNoticeDate = 0;
    int signMode = -1;

    // Widgets.
    eng::ui::Widget* rootLayout = nullptr;
    eng::ui::Widget* mainPanel = nullptr;
    eng::ui::Widget* loginPanel = nullptr;
    eng::ui::Widget* signPanel = nullptr;
    eng::ui::Widget* realNamePanel = nullptr;
    eng::ui::Widget* alterPanel = nullptr;
    eng::ui::Widget* forgetPanel = nullptr;
    eng::ui::Widget* serverPanel = nullptr;
    eng::ui::Button* btnAccount = nullptr;
    eng::ui::Button* btnServer = nullptr;
    eng::ui::Button* btnEnter = nullptr;
    eng::ui::Button* btnZone = nullptr;
    eng::ui::Button* btnNotice = nullptr;
    eng::ui::Button* btnNow = nullptr;
    eng::ui::Button* btnAlter = nullptr;
    eng::ui::Button* btnForget = nullptr;
    eng::ui::CheckBox* consentBox = nullptr;
    eng::ui::ListView* zoneList = nullptr;
    eng::ui::ListView* serverListView = nullptr;
    eng::ui::ImageView* signWarn = nullptr;
    eng::ui::Text* signTip = nullptr;
    eng::ui::EditBox* loginEmailBox = nullptr;
    eng::ui::EditBox* loginPasswordBox = nullptr;
    eng::ui::EditBox* signEmailBox = nullptr;
    eng::ui::EditBox* signPasswordBox = nullptr;
    eng::ui::EditBox* signRepeatBox = nullptr;
    eng::ui::EditBox* realNameBox = nullptr;
    eng::ui::EditBox* idCodeBox = nullptr;
    eng::ui::EditBox* alterEmailBox = nullptr;
    eng::ui::EditBox* alterOldBox = nullptr;
    eng::ui::EditBox* alterNewBox = nullptr;
    eng::ui::EditBox* alterRepeatBox = nullptr;
    eng::ui::EditBox* forgetEmailBox = nullptr;

private:
    LoginLayer2() = default;
    eng::ui::EditBox* makeBox(eng::Node* parent, const std::string& name, float w, float x, float y, int maxLength,
                              bool password, bool placeholder);
    void refreshChosenServer();
    void serverPanelRules();
    void openNoticeBoard();
    void enterRule();
    void accountRule();
    // A server record of serverList (element 1 on) with that id, or nullptr.
    const eng::VariantMap* findServer(int id) const;
    // The server button rule: ids of 0 or less, or not in the list, do nothing.
    void chooseServerById(int id);
    void sendAccountRequest(const std::string& action, const std::string& body, SEL_ReplyHandler handler);
    // The checks before a request; false (with the pop-up) at the first that fails.
    bool checkEmail(const std::string& email, const char* popKey);
    bool checkPasswords(std::initializer_list<const std::string*> passwords);
    // A reply's account result: false when it is not this action's; otherwise *ok tells success
    // (a refusal or a reply without "res" has been shown).
    bool accountResult(const eng::VariantMap* reply, const char* action, bool* ok);
    void storeAccount(const std::string& email, const std::string& password);
};
