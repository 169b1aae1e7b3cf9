/*
 * Runs the login screen: one layer holds all panels, and showLayer() decides which of them is
 * visible. Entering the screen requests the server list; its reply handles update prompts and
 * notices, then opens the main panel or picks a server. Button tags drive most of the control flow
 * through btnEndTouchEvent(), which checks input and sends account requests whose replies come
 * back to the matching callbacks. The chosen server, the account and the consent live in
 * UserDefault, and the members are copies that showLayer() reads again, so a change must be
 * written to the store before showLayer() is called.
 */
#include "login/LoginLayer2.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <set>

#include "core/BuildSettings.h"
#include "core/Helpers.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "libhttp/RequestParam.h"
#include "login/NoticeLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/UserDefault.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/ViewInfo.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;
using eng::ui::Button;
using eng::ui::EditBox;
using eng::ui::TouchEventType;

// These values hold until onEnter() replaces them with the stored settings.
bool gIsMusicOn = true;
bool gIsEffectOn = true;

namespace {

// The first two are plain reply tags. The gameUserManager names serve twice: sendAccountRequest
// appends them to the server address and also passes them as the tag by which accountResult
// recognises the reply.
constexpr const char* kServerListTag = "httpShowServerListTag";
constexpr const char* kPrivacyTag = "httpprivacyTag";
constexpr const char* kLogin = "gameUserManager!login";
constexpr const char* kRegister = "gameUserManager!register";
constexpr const char* kDelusr = "gameUserManager!delusr";
constexpr const char* kRealsign = "gameUserManager!realsign";
constexpr const char* kModify = "gameUserManager!modify";
constexpr const char* kForget = "gameUserManager!forget";

eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
bool useSdkLogin() { return g_getText("is_use_sdk_login") == "true"; }
// A missing entry counts as "0", so consent has to be given explicitly before it is assumed.
bool consented() { return store()->getStringForKey("if_approve_policy", "0") != "0"; }
void toast(const char* key) { g_addPopBox(g_getText(key), true); }

// The second "|" piece of a version-record field ("" when there is none).
std::string secondPiece(const VariantMap& record, const char* key) {
    VariantList pieces;
    g_strToVector(pieces, eng::vString(record, key), '|');
    return pieces.size() > 1 ? pieces[1].asString() : std::string();
}

// A server record is a map with a "zone".
const VariantMap* serverRecord(const Variant& v) {
    if (v.getType() != Variant::Type::MAP) return nullptr;
    const VariantMap& m = v.asMap();
    return eng::vfind(m, "zone") ? &m : nullptr;
}

bool isWebAddress(const std::string& url) {
    auto starts = [&](const char* scheme) {
        size_t n = std::char_traits<char>::length(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i)
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        return true;
    };
    return starts("http://") || starts("https://");
}

eng::Vec2 posOf(eng::Node* n) { return n ? n->getPosition() : eng::Vec2(); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Scene and set-up

eng::Scene* LoginLayer2::scene() {
    // When the layer cannot be set up, the scene is still returned, but empty.
    eng::Scene* s = eng::Scene::create();
    if (LoginLayer2* layer = LoginLayer2::create()) s->addChild(layer, 0, kLoginLayerTag);
    return s;
}

// Construction has two phases. A layer whose init() succeeds is handed to the autorelease pool, so
// the caller must add it to a parent or retain it; a failed one is deleted here and null is
// returned.
LoginLayer2* LoginLayer2::create() {
    auto* layer = new LoginLayer2();
    if (layer->init()) {
        layer->autorelease();
        return layer;
    }
    delete layer;
    return nullptr;
}

// Hands the plugin channel three functions for dealing with this screen. They capture nothing, so
// they stay usable after a given layer is gone and find the layer through the node they are
// passed.
void LoginLayer2::registerWithChannel() {
    PluginChannel::LoginScreen hooks;
    hooks.createScene = [] { return LoginLayer2::scene(); };
    hooks.pressEnter = [](eng::Node* layer) {
        // The press takes the same route as a real touch, so the consent, server and account
        // checks of enterRule() apply to it too. A node of another type is ignored.
        if (auto* login = dynamic_cast<LoginLayer2*>(layer))
            if (login->btnEnter) login->btnEndTouchEvent(login->btnEnter, eng::ui::TOUCH_EVENT_ENDED);
    };
    hooks.isLoginLayer = [](eng::Node* node) { return dynamic_cast<LoginLayer2*>(node) != nullptr; };
    PluginChannel::setLoginScreen(hooks);
}

LoginLayer2::~LoginLayer2() { eng::UserDefault::getInstance()->flush(); }

// The box reports to this layer as its delegate. A maxLength of 0 sets no limit, and the
// placeholder is the mail-account hint, so it is asked for only on address boxes.
EditBox* LoginLayer2::makeBox(eng::Node* parent, const std::string& name, float w, float x, float y, int maxLength,
                              bool password, bool placeholder) {
    EditBox* box = EditBox::create(eng::Size(w, 45), "new/public/inputbox.png");
    box->setName(name);
    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    if (password) box->setInputFlag(EditBox::InputFlag::PASSWORD);
    if (maxLength > 0) box->setMaxLength(maxLength);
    if (placeholder) box->setPlaceHolder(g_getText("input_mail_account"));
    box->setDelegate(this);
    box->setPosition(eng::Vec2(x, y));
    parent->addChild(box, 10);
    return box;
}

bool LoginLayer2::init() {
    if (!eng::Layer::init()) return false;
    eng::Size win = eng::Director::getInstance()->getWinSize();
    setContentSize(eng::Size(static_cast<float>(kDesignWidth), win.height));
    // The layer has the fixed design width and is centred in the window. The content size must be
    // set first because the offset is computed from it.
    setPosition(eng::Vec2((win.width - getContentSize().width) / 2, 0));

    rootLayout = g_loadScreenLayout(this, "new/login_layer.json");
    eng::Size rootSize = rootLayout->getContentSize();
    auto* background = eng::ui::ImageView::create("new/login/main.png");
    background->setPosition(eng::Vec2(rootSize.width / 2, rootSize.height / 2));
    rootLayout->addChild(background, -1);

    mainPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "layer1");
    // The main panel sits below the centre by 310/1136 of the window height: 310 units in a window
    // 1136 high, 155 in one 568 high.
    mainPanel->setPosition(eng::Vec2(rootSize.width / 2, rootSize.height / 2 - win.height * 310.f / 1136.f));
    loginPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgLogin");
    signPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgSign");
    realNamePanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgIdenti");
    alterPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgAlter");
    forgetPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgForget");
    serverPanel = g_layoutChild<eng::ui::Widget>(rootLayout, "imgServer");
    mainPanel->setTag(kPanelMain);
    loginPanel->setTag(kPanelLogin);
    signPanel->setTag(kPanelSign);
    realNamePanel->setTag(kPanelRealName);
    alterPanel->setTag(kPanelAlter);
    forgetPanel->setTag(kPanelForget);
    serverPanel->setTag(kPanelServer);

    // Looks up a button of the layout and gives it the tag on which btnEndTouchEvent() switches. A
    // number changed here must be changed in that switch as well, otherwise the press is silently
    // ignored.
    auto tagged = [this](eng::Node* parent, const char* name, int tag) {
        Button* b = g_layoutChild<Button>(parent, name);
        b->setTag(tag);
        b->setTouchEnabled(true);
        b->addTouchEventListener(this, toucheventselector(LoginLayer2::btnEndTouchEvent));
        return b;
    };

    // Main panel.
    g_layoutChild<eng::ui::Widget>(mainPanel, "imgState")->setVisible(false);
    btnAccount = tagged(mainPanel, "btnAccount", 1014);
    btnAccount->setPressedActionEnabled(true);
    btnAccount->setTitleText("");
    btnAccount->setTitleFontSize(30);
    btnServer = tagged(mainPanel, "btnserver", 1015);
    btnServer->setPressedActionEnabled(true);
    btnServer->setTitleFontSize(30);
    btnEnter = tagged(mainPanel, "btnEnter", 1016);
    btnEnter->setPressedActionEnabled(true);

    // Kept as a float because the server-list callback compares it with the offered version, read
    // the same way. The label shows two decimals, so "1.3" appears as v1.30.
    clientVersion = static_cast<float>(std::atof(g_getText("version").c_str()));
    char version[32];
    std::snprintf(version, sizeof version, "v%.2f", clientVersion);
    auto* versionLabel = eng::ui::Text::create(version, "", 20);
    versionLabel->setName("txtVersion");
    versionLabel->setPosition(eng::Vec2(btnEnter->getContentSize().width - 60, 30));
    btnEnter->addChild(versionLabel, 10);

    btnZone = Button::create("new/login/zoneIcon.png");
    btnZone->setName("btnZone");
    // Shares tag 1015 with btnServer, so pressing either one asks for the server panel. It stays
    // hidden until a zone is known.
    btnZone->setTag(1015);
    btnZone->setTouchEnabled(true);
    btnZone->setPressedActionEnabled(true);
    btnZone->setTitleFontSize(40);
    btnZone->setPosition(eng::Vec2(btnServer->getPositionX() - 180, btnServer->getPositionY()));
    btnZone->addTouchEventListener(this, toucheventselector(LoginLayer2::btnEndTouchEvent));
    btnZone->setVisible(false);
    mainPanel->addChild(btnZone, 100);

    // Screen decorations.
    std::string titlePicture = g_currentChannelId() == "500030" ? "new/login/game_name_xy.png" : "new/login/game_name.png";
    eng::Sprite* title = eng::Sprite::create(titlePicture);
    title->setPosition(eng::Vec2(getContentSize().width / 2 + 10, getContentSize().height - 200));
    addChild(title, 100);
    btnNotice = Button::create("new/login/btn_notic.png", "new/login/btn_notic1.png");
    btnNotice->setName("btnNotice");
    btnNotice->setTag(kNoticeButtonTag);
    btnNotice->setTouchEnabled(true);
    btnNotice->setPosition(eng::Vec2(win.width - 50, win.height - 50));
    btnNotice->addTouchEventListener(this, toucheventselector(LoginLayer2::btnEndTouchEvent));
    addChild(btnNotice, 100, kNoticeButtonTag);
    eng::Sprite* corner = eng::Sprite::create("new/login/12small.png");
    corner->setScale(0.7f);
    corner->setPosition(eng::Vec2(win.width - 45, win.height - 160));
    addChild(corner, 100);

    // Web-account login.
    loginEmailBox = makeBox(loginPanel, "editLoginMail", 350, 315, 327, 50, false, true);
    loginPasswordBox = makeBox(loginPanel, "editLoginPassword", 350, 315, 210, 20, true, false);
    btnForget = tagged(loginPanel, "btnForget", 1001);
    btnAlter = tagged(loginPanel, "btnAlter", 1000);
    btnAlter->setOpacity(255);
    btnForget->setOpacity(255);
    btnAlter->setPositionX(btnAlter->getPositionX() - 70);
    btnForget->setPositionX(btnForget->getPositionX() - 70);
    btnAlter->setTitleColor(btnForget->getTitleColor());
    Button* deleteLink = Button::create("new/public/lowerLine1.png", "new/public/lowerLine2.png");
    deleteLink->setName("btnDelete");
    deleteLink->setTag(1002);
    deleteLink->setTouchEnabled(true);
    deleteLink->setTitleText(g_getText("del_user"));
    deleteLink->setTitleFontSize(20);
    deleteLink->setPosition(eng::Vec2(btnForget->getPositionX() + 170, btnForget->getPositionY()));
    deleteLink->addTouchEventListener(this, toucheventselector(LoginLayer2::btnEndTouchEvent));
    loginPanel->addChild(deleteLink, 10);
    tagged(loginPanel, "btnLogin", 1003);
    tagged(loginPanel, "btnSign", 1004);
    tagged(loginPanel, "btnCancel0", 1005);

    // Sign-up and deletion.
    signEmailBox = makeBox(signPanel, "editSignMail", 300, 341, 335, 50, false, true);
    signPasswordBox = makeBox(signPanel, "editSignPassword", 300, 341, 240, 20, true, false);
    signRepeatBox = makeBox(signPanel, "editSignRepeat", 300, 341, 160, 0, true, false);
    signWarn = eng::ui::ImageView::create("new/public/warn.png");
    signWarn->setName("imgWarn");
    signWarn->setPosition(eng::Vec2(535, 240));
    signPanel->addChild(signWarn, 11);
    signTip = eng::ui::Text::create(g_getText("del_user_tip"), "", 20);
    signTip->setName("txtDeleteTip");
    signTip->setColor(eng::Color3B::YELLOW);
    signTip->setPosition(eng::Vec2(341, 390));
    signPanel->addChild(signTip, 11);
    tagged(signPanel, "btnSure", 1006);
    tagged(signPanel, "btnCancel", 1007);

    // Real-name sign-up.
    realNameBox = makeBox(realNamePanel, "editRealName", 300, 345, 290, 50, false, false);
    idCodeBox = makeBox(realNamePanel, "editIdCode", 300, 345, 206, 50, false, false);
    tagged(realNamePanel, "btnSureId", 1008);
    tagged(realNamePanel, "btnCancelId", 1009);

    // Password change.
    alterEmailBox = makeBox(alterPanel, "editAlterMail", 268, 325, 360, 50, false, true);
    alterOldBox = makeBox(alterPanel, "editAlterOld", 268, 325, 295, 20, true, false);
    alterNewBox = makeBox(alterPanel, "editAlterNew", 268, 325, 225, 20, true, false);
    alterRepeatBox = makeBox(alterPanel, "editAlterRepeat", 268, 325, 160, 20, true, false);
    tagged(alterPanel, "btnConfirm", 1010);
    tagged(alterPanel, "btnRemove", 1011);

    // Password reset.
    forgetEmailBox = makeBox(forgetPanel, "editForgetMail", 268, 355, 240, 50, false, true);
    tagged(forgetPanel, "btnSure5", 1012);
    tagged(forgetPanel, "btnCancel5", 1013);

    // Server panel.
    zoneList = eng::ui::ListView::create();
    zoneList->setName("listZone");
    zoneList->setPosition(eng::Vec2(40, 40));
    zoneList->setContentSize(eng::Size(180, 380));
    zoneList->setBounceEnabled(true);
    serverPanel->addChild(zoneList, 150);
    eng::Sprite* frame = eng::Sprite::create("new/login/fwqkuang1.png");
    frame->setPosition(eng::Vec2(serverPanel->getContentSize().width / 2, 225));
    serverPanel->addChild(frame, 100);
    serverListView = g_layoutChild<eng::ui::ListView>(serverPanel, "listView1");
    // This button gets no fixed tag here: serverPanelRules() gives it the id of the stored server,
    // and its handler reads the tag as a server id, not as a button number.
    btnNow = g_layoutChild<Button>(serverPanel, "btnNow");
    btnNow->setTouchEnabled(true);
    btnNow->setPressedActionEnabled(true);
    btnNow->setTitleFontSize(25);
    btnNow->addTouchEventListener(this, toucheventselector(LoginLayer2::serverBtnEndTouchEvent));
    tagged(serverPanel, "btnClose", 1017);

    // Must follow the creation of btnServer, since the links and the check box are placed relative
    // to it and copy its title colour.
    addPrivacy();

    // Zone 0 means that no server has been saved yet, so the zone button remains hidden.
    int zone = store()->getIntegerForKey("server_zone", 0);
    if (zone != 0) {
        btnZone->setVisible(true);
        btnZone->setTitleText(std::to_string(zone));
        btnZone->setTitleFontSize(40);
    }

    // Port 0 stands for "no server chosen" in enterRule(). The stored port is read later, by
    // showLayer() or when the server list arrives.
    serverPort = 0;
    forcedUpdate = false;
    setKeyboardEnabled(true);
    return true;
}

// Entering reads the sound settings and starts the request for the server list. The list is
// requested from a scheduled call rather than directly, so the screen finishes entering first.
void LoginLayer2::onEnter() {
    eng::Layer::onEnter();
    // One fire, however often the screen enters.
    if (!mainPanel->getChildByName("fire")) {
        auto* fire = eng::ParticleSystem::createWithTotalParticles(100);
        fire->setName("fire");
        fire->setTextureFile("new/map/fire100.png");
        fire->setPosition(eng::Vec2(mainPanel->getContentSize().width / 2, 0));
        mainPanel->addChild(fire);
    }

    gIsMusicOn = store()->getBoolForKey("gIsMusicOn", true);
    gIsEffectOn = store()->getBoolForKey("gIsEffectOn", true);
    if (gIsMusicOn) eng::SimpleAudioEngine::getInstance()->playBackgroundMusic("new/music/login.mp3", true);

    scheduleOnce([this](float) { httpConnect(nullptr); }, 0, "login_server_list");
}

void LoginLayer2::onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event*) {
    if (key == eng::EventKeyboard::KeyCode::KEY_BACK) PluginChannel::getInstance()->Exit();
}

// ---------------------------------------------------------------------------------------------
// Panels and buttons

void LoginLayer2::showLayer(int panel) {
    if (forcedUpdate) {
        toast("version_update_pls");
        return;
    }
    accountEmail = store()->getStringForKey("email_account");
    accountPassword = store()->getStringForKey("password");
    serverIp = store()->getStringForKey("server_ip");
    // The port is read only together with an address; with no stored address serverPort keeps its
    // present value.
    if (!serverIp.empty()) serverPort = store()->getIntegerForKey("server_port", 0);

    if (panel == kPanelMain) {
        mainPanel->setVisible(true);
        if (useSdkLogin())
            btnAccount->setTitleText(g_getText(accountEmail.empty() ? "account_create" : "already_login"));
        else if (!accountEmail.empty() && accountEmail.find(".trd") == std::string::npos)
            btnAccount->setTitleText(accountEmail);
        else
            btnAccount->setTitleText(g_getText("account_create"));
        // Needs the main panel's turn because it fills the titles of btnServer and btnZone, and
        // may save the matching server again.
        refreshChosenServer();
    } else {
        mainPanel->setVisible(false);
    }

    if (panel == kPanelLogin) {
        loginPanel->setVisible(true);
        btnAlter->setVisible(true);
        btnForget->setVisible(true);
        loginEmailBox->setText(accountEmail);
        loginPasswordBox->setText(accountPassword);
    } else {
        loginPanel->setVisible(false);
    }

    if (panel == kPanelSign || panel == kPanelDelete) {
        signEmailBox->setText("");
        signPasswordBox->setText("");
        signRepeatBox->setText("");
        bool deleting = panel == kPanelDelete;
        // -1 makes the confirm button register an account; 0 is the first of the three steps of a
        // deletion. Opening the panel again therefore restarts the confirmation.
        signMode = deleting ? 0 : -1;
        signWarn->setVisible(deleting);
        signTip->setVisible(deleting);
        signPanel->setVisible(true);
    } else {
        signPanel->setVisible(false);
    }

    realNamePanel->setVisible(panel == kPanelRealName);
    if (panel == kPanelRealName) {
        realNameBox->setText("");
        idCodeBox->setText("");
    }
    alterPanel->setVisible(panel == kPanelAlter);
    if (panel == kPanelAlter) alterEmailBox->setText(accountEmail);
    forgetPanel->setVisible(panel == kPanelForget);
    if (panel == kPanelForget) forgetEmailBox->setText(accountEmail);

    if (panel == kPanelServer)
        serverPanelRules();
    else
        serverPanel->setVisible(false);

    btnNow->setTitleFontSize(22);
    btnAccount->setTitleFontSize(26);
    btnServer->setTitleFontSize(26);
}

// Handles the tagged buttons when the finger is lifted; the other touch phases are dropped.
// accountEmail is read again from the store first, because accountRule() and enterRule() decide by
// it.
void LoginLayer2::btnEndTouchEvent(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    accountEmail = store()->getStringForKey("email_account");
    switch (node->getTag()) {
    case 1000: showLayer(kPanelAlter); break;
    case 1001: showLayer(kPanelForget); break;
    case 1002: showLayer(kPanelDelete); break;
    case 1003: {
        std::string email = loginEmailBox->getText();
        std::string password = loginPasswordBox->getText();
        // The checks stop at the first failure, so a bad address and a bad password together give
        // one message. Nothing is stored here: the account is saved only when the reply reports
        // success.
        if (!checkEmail(email, "login_input_err") || !checkPasswords({&password})) return;
        RequestParam form;
        form.addParam("email", email);
        form.addParam("password", password);
        sendAccountRequest(kLogin, form.toString("&"), reply_selector(LoginLayer2::loginHttpCallBack));
        break;
    }
    case 1004: showLayer(kPanelSign); break;
    case 1005: showLayer(kPanelMain); break;
    case 1006: {
        std::string email = signEmailBox->getText();
        std::string password = signPasswordBox->getText();
        std::string repeat = signRepeatBox->getText();
        // Both entries must pass the password rule before they are compared, so the mismatch
        // message appears only for two acceptable but different passwords.
        if (!checkEmail(email, "login_input_err") || !checkPasswords({&password, &repeat})) return;
        if (password != repeat) {
            toast("sign_pass_err");
            return;
        }
        // A deletion takes three presses: at 0 the first question appears and the mode becomes 1,
        // at 1 the second appears and it becomes 2, and at 2 the request is sent. The input checks
        // above run again on each press. The mode then stays 2 until showLayer() opens this panel
        // again.
        if (signMode == -1) {
            RequestParam form;
            form.addParam("email", email);
            form.addParam("mac", "adr");
            form.addParam("password", password);
            form.addParam("zfchannel", gGetZfchannel());
            sendAccountRequest(kRegister, form.toString("&"), reply_selector(LoginLayer2::regisHttpCallBack));
        } else if (signMode == 0) {
            g_addPopBox(g_getText("delusr_ask1"), false);
            signMode = 1;
        } else if (signMode == 1) {
            g_addPopBox(g_getText("delusr_ask2"), false);
            signMode = 2;
        } else {
            RequestParam form;
            form.addParam("email", email);
            form.addParam("password", password);
            sendAccountRequest(kDelusr, form.toString("&"), reply_selector(LoginLayer2::delusrHttpCallBack));
        }
        break;
    }
    case 1007: showLayer(kPanelLogin); break;
    case 1008: {
        RequestParam form;
        form.addParam("email", loginEmailBox->getText());
        form.addParam("idcode", idCodeBox->getText());
        form.addParam("realname", realNameBox->getText());
        sendAccountRequest(kRealsign, form.toString("&"), reply_selector(LoginLayer2::realsignHttpCallBack));
        break;
    }
    case 1009: showLayer(kPanelMain); break;
    case 1010: {
        std::string email = alterEmailBox->getText();
        std::string oldPassword = alterOldBox->getText();
        std::string newPassword = alterNewBox->getText();
        std::string repeat = alterRepeatBox->getText();
        // The old password has to meet the same length and comma rule as the new one, and only
        // then are the two new entries compared.
        if (!checkEmail(email, "login_input_err") || !checkPasswords({&oldPassword, &newPassword, &repeat})) return;
        if (newPassword != repeat) {
            toast("sign_pass_err");
            return;
        }
        RequestParam form;
        form.addParam("email", email);
        form.addParam("newPassword", newPassword);
        // "password" carries the old password, which goes with "newPassword" in the same request.
        form.addParam("password", oldPassword);
        sendAccountRequest(kModify, form.toString("&"), reply_selector(LoginLayer2::modifyHttpCallBack));
        break;
    }
    case 1011: showLayer(kPanelLogin); break;
    case 1012: {
        std::string email = forgetEmailBox->getText();
        if (!checkEmail(email, "forget_input_err")) return;
        RequestParam form;
        form.addParam("email", email);
        sendAccountRequest(kForget, form.toString("&"), reply_selector(LoginLayer2::forgetHttpCallBack));
        break;
    }
    case 1013: showLayer(kPanelLogin); break;
    case 1014: accountRule(); break;
    case 1015: showLayer(kPanelServer); break;
    case 1016: enterRule(); break;
    case 1017: showLayer(kPanelMain); break;
    case kNoticeButtonTag: openNoticeBoard(); break;
    default: break;
    }
}

// With an account stored, only channel 1210101 may open the login panel; other channels get the
// limit message. Without one, consent is required before either the SDK login or the login panel
// starts.
void LoginLayer2::accountRule() {
    if (!accountEmail.empty()) {
        if (gGetZfchannel() == "1210101")
            showLayer(kPanelLogin);
        else
            toast("account_limit_err");
        return;
    }
    if (!consented()) {
        toast("checked_approve_first");
    } else if (useSdkLogin()) {
        PluginChannel::getInstance()->login();
    } else {
        showLayer(kPanelLogin);
    }
}

// The conditions are checked in a fixed order: consent, then a chosen server, then the SDK login.
// Each unmet one ends the press, so the connection is opened only by a press that finds all of
// them met.
void LoginLayer2::enterRule() {
    if (!consented()) {
        toast("checked_approve_first");
        return;
    }
    if (serverPort == 0) {
        toast("select_server_pls");
        showLayer(kPanelServer);
        return;
    }
    // An SDK build needs both a stored account and a login flagged by gIsAnySdkLogined. This press
    // only starts the login and does not connect.
    if (useSdkLogin() && (accountEmail.empty() || !gIsAnySdkLogined)) {
        PluginChannel::getInstance()->login();
        return;
    }
    // Read again because refreshChosenServer() may have saved a newer address for the same server
    // after showLayer() filled the members.
    serverPort = store()->getIntegerForKey("server_port", 0);
    serverIp = store()->getStringForKey("server_ip");
    MyListener::getInstance()->connect(serverIp, serverPort);
}

void LoginLayer2::openNoticeBoard() {
    // The new board is created before the old one is removed, so a failed creation leaves the old
    // board in place. Removing by tag keeps repeated presses from stacking boards. The badge on
    // the button goes in either case.
    if (NoticeLayer* board = NoticeLayer::create(newestNoticeDate)) {
        removeChildByTag(kNoticeBoardTag);
        addChild(board, 1000, kNoticeBoardTag);
    }
    if (btnNotice) btnNotice->removeChildByTag(kNoticeBadgeTag);
}

// ---------------------------------------------------------------------------------------------
// Web accounts

bool LoginLayer2::isValidChar(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-' ||
           u == '.' || u == '@';
}

bool LoginLayer2::isValidEmail(const std::string& text) {
    if (text.size() < 5) return false;
    unsigned char first = static_cast<unsigned char>(text[0]);
    if (!((first >= 'A' && first <= 'Z') || (first >= 'a' && first <= 'z') || (first >= '0' && first <= '9')))
        return false;
    int ats = 0, dots = 0;
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (!isValidChar(c)) return false;
        if (c == '@') ++ats;
        if (c == '.' && ats > 0) ++dots;
    }
    return text.back() != '.' && ats == 1 && dots >= 1 && dots <= 3;
}

// The length is counted in bytes, from 6 to 16 inclusive: "abcde" is too short, "abcdef" passes,
// "abc,def" fails because of the comma.
bool LoginLayer2::isJudgedPassword(const std::string& text) {
    return text.size() >= 6 && text.size() <= 16 && text.find(',') == std::string::npos;
}

bool LoginLayer2::checkEmail(const std::string& email, const char* popKey) {
    if (isValidEmail(email)) return true;
    toast(popKey);
    return false;
}

// Stops at the first unacceptable entry, so one message appears however many are wrong. The
// pointers are used only during the call.
bool LoginLayer2::checkPasswords(std::initializer_list<const std::string*> passwords) {
    for (const std::string* p : passwords)
        if (!isJudgedPassword(*p)) {
            toast("sign_pass_err2");
            return false;
        }
    return true;
}

// The action completes the address and is also the reply tag, so the handler must compare with the
// same constant. The body is expected as a finished form joined with "&".
void LoginLayer2::sendAccountRequest(const std::string& action, const std::string& body, SEL_ReplyHandler handler) {
    MyListener::getInstance()->sendHttpRequest(serverUrl + action, action, true, body.c_str(), this, handler);
}

// The return value tells whether the reply belongs to this action, and ok tells whether it
// succeeded. False leaves the reply to other handlers; true with ok false means that the user has
// already been shown the reason, so callers add no message of their own.
bool LoginLayer2::accountResult(const VariantMap* reply, const char* action, bool* ok) {
    *ok = false;
    if (!reply || eng::vString(*reply, "http_char_tag") != action) return false;
    const Variant* res = eng::vfind(*reply, "res");
    if (!res) {
        // A transport failure or a reply of another shape: no account result.
        eng::log("%s: reply without res", action);
        // Local error 10 gets the reconnect text, while other replies without a result get the
        // data-error text.
        toast(eng::vInt(*reply, "kestra_local_error") == 10 ? "http_reconnect_ask" : "data_error");
        return true;
    }
    // Zero is success. For other values the text shown comes from the reply itself.
    if (res->asInt() != 0) {
        g_addPopBox(eng::vString(*reply, "message"), true);
        return true;
    }
    *ok = true;
    return true;
}

// Both values are written together and flushed at once. Empty strings mean "no account", which is
// how a deletion clears the entry.
void LoginLayer2::storeAccount(const std::string& email, const std::string& password) {
    store()->setStringForKey("email_account", email);
    // "password" is a protected key of the store: it is written encrypted, never in clear.
    store()->setStringForKey("password", password);
    store()->flush();
}

bool LoginLayer2::loginHttpCallBack(VariantMap* reply) {
    // Needs no initial value, since accountResult sets it before its first return.
    bool ok;
    if (!accountResult(reply, kLogin, &ok)) return false;
    if (ok) {
        // Saved before the panel changes, because showLayer() reads the store to title the account
        // button.
        storeAccount(loginEmailBox->getText(), loginPasswordBox->getText());
        showLayer(kPanelMain);
    }
    return true;
}

bool LoginLayer2::regisHttpCallBack(VariantMap* reply) {
    bool ok;
    if (!accountResult(reply, kRegister, &ok)) return false;
    if (ok) {
        storeAccount(signEmailBox->getText(), signPasswordBox->getText());
        std::string code = gGetZfchannel();
        // Channel 1120101 and codes whose third character is '3', such as "1130101", continue with
        // the real-name form. The length test guards the index. The account is already stored by
        // then, so cancelling that form does not undo the registration.
        if (code == "1120101" || (code.size() > 2 && code[2] == '3')) {
            showLayer(kPanelRealName);
        } else {
            showLayer(kPanelMain);
            toast("sign_input_succ");
        }
    }
    return true;
}

bool LoginLayer2::delusrHttpCallBack(VariantMap* reply) {
    bool ok;
    if (!accountResult(reply, kDelusr, &ok)) return false;
    if (ok) {
        // Clearing the store first makes the main panel offer account creation again.
        storeAccount("", "");
        showLayer(kPanelMain);
        toast("delusr_succ");
    }
    return true;
}

bool LoginLayer2::realsignHttpCallBack(VariantMap* reply) {
    bool ok;
    if (!accountResult(reply, kRealsign, &ok)) return false;
    if (ok) {
        // The stored account is left as it was; only the panel changes.
        showLayer(kPanelMain);
        toast("sign_input_succ");
    }
    return true;
}

bool LoginLayer2::modifyHttpCallBack(VariantMap* reply) {
    bool ok;
    if (!accountResult(reply, kModify, &ok)) return false;
    if (ok) {
        toast("modify_pass_succ");
        // The new password replaces the stored one, so the login panel is later filled with the
        // password the server now accepts.
        storeAccount(alterEmailBox->getText(), alterNewBox->getText());
        showLayer(kPanelMain);
    }
    return true;
}

bool LoginLayer2::forgetHttpCallBack(VariantMap* reply) {
    bool ok;
    if (!accountResult(reply, kForget, &ok)) return false;
    if (ok) {
        toast("forget_pass_succ");
        // The store is not changed by a reset request, so the login panel still shows the account
        // saved before.
        showLayer(kPanelLogin);
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Policy consent

void LoginLayer2::addPrivacy() {
    eng::Vec2 at = posOf(btnServer);
    auto link = [&](int tag, const char* name, const char* title, float dx) {
        Button* b = Button::create("new/public/lowerLine3.png", "new/public/lowerLine4.png");
        b->setName(name);
        b->setTag(tag);
        b->setTouchEnabled(true);
        b->setTitleText(g_getText(title));
        b->setTitleFontSize(22);
        b->setTitleColor(btnServer->getTitleColor());
        b->setAnchorPoint(eng::Vec2(0, 0));
        b->setPosition(eng::Vec2(at.x + dx, at.y - 130));
        b->addTouchEventListener(this, toucheventselector(LoginLayer2::policyBtnEndTouchEvent));
        mainPanel->addChild(b, 100);
    };
    link(kContractLinkTag, "btnContract", "user_contract", 0);
    link(kPrivacyLinkTag, "btnPrivacy", "privacy_policy", 100);

    consentBox = eng::ui::CheckBox::create("new/gui/selected01.png", "new/gui/selected02.png", "new/gui/selected02.png",
                                           "new/gui/selected01.png", "new/gui/selected01.png");
    consentBox->setName("checkConsent");
    consentBox->setTag(kConsentBoxTag);
    consentBox->setTouchEnabled(true);
    consentBox->setPosition(eng::Vec2(at.x - 141, at.y - 113));
    consentBox->addEventListenerCheckBox(this, static_cast<eng::ui::SEL_SelectedStateEvent>(&LoginLayer2::checkBoxEvent));
    mainPanel->addChild(consentBox, 3);

    auto* text = eng::ui::Text::create(g_getText("checked_approve"), "", 20);
    text->setName("txtConsent");
    text->setColor(eng::Color3B::GREEN);
    text->setPosition(eng::Vec2(at.x - 62, at.y - 112));
    mainPanel->addChild(text, 3);

    // Restores the stored choice, so consent given earlier does not have to be repeated on the
    // next visit.
    consentBox->setSelected(consented());
}

// Stores the choice as the text "1" or "0", the form consented() reads, and flushes it at once.
void LoginLayer2::checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node || node->getTag() != kConsentBoxTag) return;
    if (type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED) {
        store()->setStringForKey("if_approve_policy", "1");
        store()->flush();
        // In an SDK build the plugins are loaded from here only after consent. The flag is set
        // before loading and is not cleared when the box is unticked, so ticking it again does not
        // load them a second time.
        if (useSdkLogin() && !gIsSdkLoaded) {
            gIsSdkLoaded = true;
            PluginChannel::getInstance()->loadPlugins();
        }
    } else {
        store()->setStringForKey("if_approve_policy", "0");
        store()->flush();
    }
}

void LoginLayer2::policyBtnEndTouchEvent(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // The tag selects the document. Any other sender gives null, and no request is sent.
    const char* file = node->getTag() == kContractLinkTag ? "reg/contract.json"
                       : node->getTag() == kPrivacyLinkTag ? "reg/privacy.json"
                                                           : nullptr;
    if (!file) return;
    MyListener::getInstance()->sendHttpRequest(BuildSettings::getInstance()->website + file, kPrivacyTag, false,
                                               nullptr, this, reply_selector(LoginLayer2::helpHttpCallBack));
}

bool LoginLayer2::helpHttpCallBack(VariantMap* reply) {
    if (!reply || eng::vString(*reply, "http_char_tag") != kPrivacyTag) return false;
    if (eng::vInt(*reply, "kestra_local_error") == 10) {
        g_addPopBox(g_getText("http_reconnect_ask"), this, callfuncN_selector(LoginLayer2::httpConnect), 0, false);
        return false;
    }
    // A popup that cannot be created is skipped, and the reply still counts as handled.
    if (ViewInfo* info = ViewInfo::create("new/public/lowerLine5.png", eng::vString(*reply, "title"),
                                          eng::vString(*reply, "content")))
        addChild(info, 150);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Server list

void LoginLayer2::httpConnect(eng::Node*) {
    std::string url = serverUrl + "interface/serverList!showServerList" + "?plat=";
    url += useSdkLogin() ? PluginChannel::getInstance()->getChannelId() : std::string("internal");
    MyListener::getInstance()->sendHttpRequest(url, kServerListTag, true, nullptr, this,
                                               reply_selector(LoginLayer2::serverListHttpCallBack));
}

// Element 0 of the array is the version record and the servers start at index 1, which is why the
// loops over serverList begin there. The update and notice checks come first, then the choice of
// panel, which a forced update blocks inside showLayer().
bool LoginLayer2::serverListHttpCallBack(VariantMap* reply) {
    if (!reply || eng::vString(*reply, "http_char_tag") != kServerListTag) return false;
    if (eng::vInt(*reply, "kestra_local_error") == 10) {
        g_addPopBox(g_getText("http_reconnect_ask"), this, callfuncN_selector(LoginLayer2::httpConnect), 0, false);
        // The popup's callback is httpConnect(), so the list is requested again and the present
        // one stays untouched.
        return false;
    }
    if (!eng::vfind(*reply, "array")) eng::log("server list: reply without array");
    serverList = eng::vList(*reply, "array");

    if (!serverList.empty()) {
        const VariantMap& version = serverList[0].asMap();
        versionNews = secondPiece(version, "version_news");
        downloadUrl = secondPiece(version, "url");
        // Without a second piece this is empty, and the update check is skipped. Versions are
        // compared as decimal numbers: against a client at 1.2, "1.3" is newer, but "1.10" reads
        // as 1.1 and is not.
        std::string newest = secondPiece(version, "verion");
        // Read as the client's own version is: a double against a float finds "1.3" newer than 1.3f.
        if (!newest.empty() && static_cast<float>(std::atof(newest.c_str())) > clientVersion) {
            forcedUpdate = secondPiece(version, "isNecessary") == "1";
            std::string zf = g_getText("zfchannel");
            // The box appears without SDK login, or for a channel code whose third character is
            // '3'. forcedUpdate is set before this test and so does not depend on it.
            bool show = !useSdkLogin() || (zf.size() > 2 && zf[2] == '3');
            if (show) {
                if (forcedUpdate)
                    g_addPopBox(versionNews, this, callfuncN_selector(LoginLayer2::gotoNewVersion), 0, false);
                else
                    g_addWarnBox(versionNews, this, callfuncN_selector(LoginLayer2::gotoNewVersion), 0);
            }
        }
        newestNoticeDate = eng::vInt(version, "noticeNewDate");
        int seen = store()->getIntegerForKey("noticeNewDate", 0);
        // A notice is new when no date was ever stored or the stored one is older. On the two
        // channels named below only a badge marks it; elsewhere the board opens by itself.
        if (seen == 0 || seen < newestNoticeDate) {
            std::string channel = g_currentChannelId();
            if (useSdkLogin() && (channel == "000066" || channel == "110000")) {
                // The list can be fetched more than once, so an existing badge is kept instead of
                // adding another on top.
                if (!btnNotice->getChildByTag(kNoticeBadgeTag)) {
                    eng::Sprite* badge = eng::Sprite::create("new/login/new.png");
                    badge->setPosition(eng::Vec2(35, 0));
                    badge->setAnchorPoint(eng::Vec2(0.5f, 1));
                    btnNotice->addChild(badge, 0, kNoticeBadgeTag);
                }
            } else {
                openNoticeBoard();
            }
        }
    }

    accountEmail = store()->getStringForKey("email_account");
    accountPassword = store()->getStringForKey("password");
    serverPort = store()->getIntegerForKey("server_port", 0);

    // A stored server leads straight to the main panel. Otherwise the first listed server is
    // chosen for the player, and only an empty list leads to the server panel.
    if (serverPort != 0) {
        showLayer(kPanelMain);
    } else if (serverList.size() > 1 && !serverList[1].asMap().empty()) {
        chooseServerById(eng::vInt(serverList[1].asMap(), "id"));
    } else {
        showLayer(kPanelServer);
    }
    return true;
}

void LoginLayer2::gotoNewVersion(eng::Node*) {
    if (gGetZfchannel() == "1190101") return;
    // The address comes from the reply. Only http and https go on to openURL; anything else is
    // logged and dropped.
    if (!isWebAddress(downloadUrl)) {
        eng::log("update address ignored, not http or https: %s", downloadUrl.c_str());
        return;
    }
    eng::openURL(downloadUrl);
}

// Returns the first record with this id, or null. The pointer leads into serverList and is invalid
// once a new list has been stored there.
const VariantMap* LoginLayer2::findServer(int id) const {
    for (size_t i = 1; i < serverList.size(); ++i) {
        const VariantMap* s = serverRecord(serverList[i]);
        if (s && eng::vInt(*s, "id") == id) return s;
    }
    return nullptr;
}

void LoginLayer2::refreshChosenServer() {
    std::string stored = store()->getStringForKey("server_name");
    // Copies: choosing writes the store, and the list stays as it is.
    VariantList servers = serverList;
    // Saves the listed record whose name matches the stored one, so a changed address, port or
    // serial reaches the store. If several share the name, the last one wins.
    for (size_t i = 1; i < servers.size(); ++i) {
        const VariantMap* s = serverRecord(servers[i]);
        if (s && eng::vString(*s, "name") == stored) saveServerInfo2Local(*s);
    }
    // With no title set after that, the first listed server becomes the choice, so the button does
    // not stay blank while servers are known.
    if (btnServer->getTitleText().empty() && servers.size() > 1) {
        if (const VariantMap* first = serverRecord(servers[1])) saveServerInfo2Local(*first);
    }
}

// Keeps the buttons, the store and the global values in step for one server. The members serverIp
// and serverPort are not set here; they follow when showLayer() or enterRule() reads the store. A
// record without a zone changes nothing.
void LoginLayer2::saveServerInfo2Local(const VariantMap& server) {
    if (!eng::vfind(server, "zone")) return;
    int zone = eng::vInt(server, "zone");
    btnServer->setTitleText(eng::vString(server, "name"));
    btnZone->setVisible(true);
    btnZone->setTitleText(std::to_string(zone));
    btnZone->setTitleFontSize(40);
    auto* s = store();
    s->setIntegerForKey("server_zone", zone);
    s->setStringForKey("server_name", eng::vString(server, "name"));
    s->setIntegerForKey("server_serial", eng::vInt(server, "serial"));
    s->setIntegerForKey("server_open_date", eng::vInt(server, "beginTime"));
    s->setIntegerForKey("server_id", eng::vInt(server, "id"));
    s->setStringForKey("server_ip", eng::vString(server, "ip"));
    s->setIntegerForKey("server_port", eng::vInt(server, "port"));
    s->setStringForKey("server_extension", eng::vString(server, "extension"));
    UserInfo::getInstance()->server_open_date = eng::vInt(server, "beginTime");
    // LoadingScene::bindWebAccount() builds its per-server mark from this serial.
    g_serverSerial = eng::vInt(server, "serial");
    s->flush();
}

void LoginLayer2::serverPanelRules() {
    int clicks = store()->getIntegerForKey("click_times", 0);
    // The first two requests are refused with a message: the stored count goes from 0 to 1, then
    // to 2, and from the third request on the panel opens. The count is kept in the store, so it
    // outlasts a restart.
    if (clicks == 0 || clicks == 1) {
        store()->setIntegerForKey("click_times", clicks + 1);
        store()->flush();
        toast("server_change_limit");
        serverPanel->setVisible(false);
        // showLayer() has already hidden the main panel by now, so a refusal must show it again or
        // the screen would have no panel.
        mainPanel->setVisible(true);
        return;
    }
    serverPanel->setVisible(true);

    std::string storedName = store()->getStringForKey("server_name");
    if (!storedName.empty()) {
        // The tag is the server id that serverBtnEndTouchEvent() passes on. With no stored id it
        // is 0, which chooseServerById() ignores.
        btnNow->setTag(store()->getIntegerForKey("server_id", 0));
        btnNow->setTitleText(storedName);
    }

    // A set counts each zone once, however many servers share it. The tabs below are numbered from
    // 1 to that count and matched with "zone", so zones are expected to run from 1 without gaps.
    std::set<int> zones;
    bool storedListed = false;
    for (size_t i = 1; i < serverList.size(); ++i) {
        const VariantMap* s = serverRecord(serverList[i]);
        if (!s) continue;
        zones.insert(eng::vInt(*s, "zone"));
        if (eng::vString(*s, "name") == storedName) storedListed = true;
    }

    // The panel is rebuilt on each opening; without clearing, the tabs would pile up.
    zoneList->removeAllItems();
    zoneList->setItemModel(Button::create("new/login/kuang0.png", "new/login/kuang1.png"));
    std::string format = g_getText("server_tab");
    int count = static_cast<int>(zones.size());
    for (int k = 1; k <= count; ++k) {
        zoneList->pushBackDefaultItem();
        auto* tab = dynamic_cast<Button*>(zoneList->getItem(zoneList->getItemsCount() - 1));
        if (!tab) continue;
        // "Zone %d" becomes "Zone 2" for the second tab, while "%d/%d" or "%s" is copied
        // unformatted, because snprintf receives a single integer. Titles longer than 127 bytes
        // are cut.
        char title[128];
        // The table's text is a format with one integer; a text with another conversion is shown as is.
        if (format.find("%d") != std::string::npos && format.find('%') == format.find("%d") &&
            format.find('%', format.find("%d") + 2) == std::string::npos)
            std::snprintf(title, sizeof title, format.c_str(), k);
        else
            std::snprintf(title, sizeof title, "%s", format.c_str());
        tab->setName("tabZone" + std::to_string(k));
        tab->setTitleText(title);
        tab->setTitleFontSize(24);
        tab->setTag(k);
        tab->setTouchEnabled(true);
        tab->addTouchEventListener(this, toucheventselector(LoginLayer2::btnServerTabCallBack));
    }
    if (count == 0) return;

    // The stored zone is used only if its server is still listed; otherwise zone 1 is opened, and
    // the first tab stands in when no tab has the wanted number.
    int zone = storedListed ? store()->getIntegerForKey("server_zone", 1) : 1;
    Button* pressed = nullptr;
    for (eng::ui::Widget* item : zoneList->getItems())
        if (item->getTag() == zone) pressed = dynamic_cast<Button*>(item);
    if (!pressed) pressed = dynamic_cast<Button*>(zoneList->getItem(0));
    // Called as if the tab had been pressed, which marks it and fills the server list.
    if (pressed) btnServerTabCallBack(pressed, eng::ui::TOUCH_EVENT_ENDED);
}

// Marks the pressed tab and rebuilds the server list for its zone. The tab's tag is the zone
// number set in serverPanelRules().
void LoginLayer2::btnServerTabCallBack(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* pressed = dynamic_cast<Button*>(sender);
    if (!pressed) return;
    // Clearing every tab first leaves exactly one selected, also when the same tab is pressed
    // again.
    for (eng::ui::Widget* item : zoneList->getItems())
        if (auto* tab = dynamic_cast<Button*>(item)) tab->setSelected(false);
    pressed->setSelected(true);
    int zone = pressed->getTag();

    serverListView->setItemModel(Button::create("new/login/kuang2.png"));
    serverListView->removeAllItems();
    serverListView->setLocalZOrder(150);
    serverListView->setContentSize(eng::Size(300, 380));
    serverListView->setPosition(eng::Vec2(220, 40));
    serverListView->setBounceEnabled(true);
    for (size_t i = 1; i < serverList.size(); ++i) {
        const VariantMap* s = serverRecord(serverList[i]);
        if (!s || eng::vInt(*s, "zone") != zone) continue;
        serverListView->pushBackDefaultItem();
        auto* item = dynamic_cast<Button*>(serverListView->getItem(serverListView->getItemsCount() - 1));
        if (!item) continue;
        item->setName("btnServer" + std::to_string(eng::vInt(*s, "id")));
        // The id in the tag is all the press handler gets, so it must be the same id that
        // findServer() looks for.
        item->setTag(eng::vInt(*s, "id"));
        item->setTouchEnabled(true);
        item->addTouchEventListener(this, toucheventselector(LoginLayer2::serverBtnEndTouchEvent));
        item->setTitleText(eng::vString(*s, "name"));
        item->setTitleFontSize(24);
        if (const Variant* status = eng::vfind(*s, "status")) {
            int code = status->asInt();
            // Codes 5 and 40 take precedence over a recommendation. A record without a status gets
            // no mark, since ifRecommend is read only inside this branch.
            const char* picture = code == 5    ? "new/login/yugao.png"
                                  : code == 40 ? "new/login/weihu.png"
                                  : eng::vBool(*s, "ifRecommend") ? "new/login/jian.png"
                                                                  : nullptr;
            if (picture) {
                auto* mark = eng::ui::ImageView::create(picture);
                mark->setName("imgStatus");
                mark->setPosition(eng::Vec2(item->getContentSize().width, 25));
                item->addChild(mark);
            }
        }
    }
}

// Serves both the list entries and btnNow, since each carries a server id as its tag.
void LoginLayer2::serverBtnEndTouchEvent(eng::Ref* sender, TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (node) chooseServerById(node->getTag());
}

// An id that is zero, negative or no longer listed leaves the choice and the panel as they are.
void LoginLayer2::chooseServerById(int id) {
    if (id <= 0) return;
    const VariantMap* server = findServer(id);
    if (!server) return;
    // A copy keeps the record independent of serverList while it is being saved.
    VariantMap chosen = *server;
    saveServerInfo2Local(chosen);
    // Reads the server just saved into the members and closes the server panel. During a forced
    // update the choice is still stored, but the panel does not change.
    showLayer(kPanelMain);
}
