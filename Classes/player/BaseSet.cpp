/*
 * Shows the base settings page and applies each switch the moment it is touched. init ties every
 * control to a tag, and the two event handlers, one for check boxes and one for buttons, pick the
 * action by that tag alone. The music and sound switches change a global flag for the running game
 * and a stored key for later starts; the guide switch has only its stored key and also updates the
 * main menu if that is on screen. Mail and privacy text open on the settings window around this
 * page, while logout is static and works without a page.
 */
#include "player/BaseSet.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/PluginChannel.h"
#include "core/TextTable.h"
#include "login/LoginLayer2.h"
#include "messaging/EmailSend.h"
#include "platform/engine/Director.h"
#include "platform/engine/Platform.h"
#include "platform/engine/UserDefault.h"
#include "player/SettingTab.h"
#include "ui/BaseLayer.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"
#include "ui/ViewInfo.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

constexpr const char* kBox = "new/gui/selected01.png";
constexpr const char* kTicked = "new/gui/selected02.png";
constexpr const char* kWorldMusic = "new/music/world.mp3";

void useLocalPictures(eng::ui::CheckBox* box) { box->loadTextures(kBox, kTicked, kTicked, kBox, kBox); }

// Flushing at once means a switch survives even if the game is closed right after the touch.
void storeBool(const char* key, bool value) {
    auto* store = eng::UserDefault::getInstance();
    store->setBoolForKey(key, value);
    store->flush();
}

// Gives nullptr when no scene runs, or when the child with this tag is missing or of another type,
// so callers must check. The guide setting is stored in any case; only the change on the live menu
// is skipped.
TopMenu* runningMainMenu() {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<TopMenu*>(scene->getChildByTag(kTopMenuTag)) : nullptr;
}

} // namespace

BaseSet* BaseSet::create() { return g_createScreen<BaseSet>(); }

BaseSet::~BaseSet() = default;

void BaseSet::onEnter() { eng::Layer::onEnter(); }

bool BaseSet::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/base_set.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    // The tag has to be set for each box, since selectedEvent knows the boxes by nothing else.
    const auto listen = [this](eng::ui::CheckBox* box, int tag) {
        box->setTag(tag);
        box->addEventListenerCheckBox(this, checkboxselectedeventselector(BaseSet::selectedEvent));
    };
    guideBox = g_layoutChild<eng::ui::CheckBox>(tempLayer, "cbxGuide");
    listen(guideBox, kGuideTag);
    // The default is true, so the guide counts as on until the player has switched it for the
    // first time.
    guideBox->setSelected(eng::UserDefault::getInstance()->getBoolForKey("open_guide", true));
    useLocalPictures(guideBox);

    musicBox = g_layoutChild<eng::ui::CheckBox>(tempLayer, "cbxMusic");
    listen(musicBox, kMusicTag);
    // The state comes from the global flag, not from the store, so the box agrees with what the
    // running game does. When the flag is off, the box keeps the state given by the layout.
    if (gIsMusicOn) musicBox->setSelected(true);
    useLocalPictures(musicBox);

    effectBox = g_layoutChild<eng::ui::CheckBox>(tempLayer, "cbxEffect");
    listen(effectBox, kEffectTag);
    if (gIsEffectOn) effectBox->setSelected(true);

    const auto button = [this](const char* name, int tag) {
        auto* b = g_layoutChild<eng::ui::Button>(tempLayer, name);
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(BaseSet::btnEndTouchEvent));
        return b;
    };
    privacyButton = button("btnShare", kPrivacyTag);
    privacyButton->setTitleText(g_getText("privacy_policy"));
    privacyButton->setVisible(false);
    if (!PluginChannel::getInstance()->getPermittion("share")) {
        privacyButton->setVisible(false);
        privacyButton->setEnabled(false);
    }
    logoutButton = button("btnLogout", kLogoutTag);
    gmMailButton = button("btnGMmail", kGMMailTag);
    return true;
}

void BaseSet::selectedEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type) {
    auto* box = dynamic_cast<eng::Node*>(sender);
    if (!box) return;
    const bool on = type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED;
    auto* audio = eng::SimpleAudioEngine::getInstance();
    switch (box->getTag()) {
    // Music that already plays when the switch goes on is left alone, so the current track does
    // not start over. The world track is looped and fills in only when there is silence.
    case kMusicTag:
        // Off shuts the whole audio engine down; the next track played starts it again.
        if (on && !audio->isBackgroundMusicPlaying()) audio->playBackgroundMusic(kWorldMusic, true);
        if (!on && audio->isBackgroundMusicPlaying()) eng::SimpleAudioEngine::end();
        gIsMusicOn = on;
        storeBool("gIsMusicOn", on);
        break;
    case kEffectTag:
        gIsEffectOn = on;
        storeBool("gIsEffectOn", on);
        break;
    case kGuideTag:
        storeBool("open_guide", on);
        if (on) g_addPopBox(g_getText("guide_open_note"), true);
        // The menu gains or loses the guide right away, without waiting for the menu to be built
        // again.
        if (TopMenu* menu = runningMainMenu()) {
            if (on) menu->addGirlGuide();
            else menu->removeGirlGuide();
        }
        break;
    default: break;
    }
}

void BaseSet::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    // A touch reports several phases; acting on the ended one alone gives one action per tap.
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    switch (button->getTag()) {
    case kGMMailTag: {
        SettingTab* window = SettingTab::windowOf(this);
        EmailSend* mail = EmailSend::create(1, g_getText("gm_mail"), "", true);
        // Without a window there is nothing to hold the dialog, so the tap has no effect.
        if (!window || !mail) break;
        mail->isNested = true;
        window->addChild(mail, kDialogZOrder);
        break;
    }
    case kPrivacyTag: {
        eng::VariantMap params{{"id", eng::Variant(kPrivacyHelpId)}};
        MyListener::getInstance()->sendExtensionMessage("help.help_detail", &params, this,
                                                        reply_selector(BaseSet::probaCallBack), true);
        break;
    }
    case kLogoutTag:
        g_addWarnBox(g_getText("goto_login_ask"), this, callfuncN_selector(BaseSet::gotoLoginLayerCallBack), 0);
        break;
    default: break;
    }
}

// Returning false means no params were found for this command; true means the reply was dealt
// with, be it by a message or by the viewer.
bool BaseSet::probaCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = BaseLayer::replyParams(reply, "help.help_detail");
    if (!params) return false;
    if (BaseLayer::showReplyMessage(*params)) return true;
    SettingTab* window = SettingTab::windowOf(this);
    ViewInfo* viewer = ViewInfo::create("new/public/lowerLine5.png", eng::vString(*params, "title"),
                                        eng::vString(*params, "content"));
    // The viewer is added to the window rather than to this page, at a z-order of 150, so a mail
    // dialog at 1000 would cover it.
    if (window && viewer) window->addChild(viewer, kViewerZOrder);
    return true;
}

void BaseSet::gotoLoginLayerCallBack(eng::Node*) { logout(); }

void BaseSet::logout() {
    DataCacheManager::getInstance()->clearAllCache();
    MyListener::getInstance()->disconnect();
    auto* channel = PluginChannel::getInstance();
    const std::string id = channel->getChannelId();
    // Only these channels log out of the SDK too; on the others the SDK login stays for the next
    // game login.
    if (gIsAnySdkLogined && (id == "000550" || id == "160136")) channel->logout();
    // The login screen registers its scene with the channel bridge, which shows it.
    channel->showLoginScreen();
}
