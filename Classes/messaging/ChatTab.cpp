/*
 * Runs the chat window: it fills a list with the lines of the open channel, sends typed text and
 * answers touches on heads, names and menu buttons. Opening a tab rebuilds the list from the
 * listener's queues, while a new line is appended only if it belongs to that tab. Sending gathers
 * the user's state, lets chat::sendRule choose a route and then applies the outcome. currentTab,
 * partnerId and partnerName tie these paths together. Development builds add typed commands, timed
 * resending and choosers for quiz answers and accounts, which partly reuse the same send path.
 */
#include "messaging/ChatTab.h"

#include <new>
#include <random>

#include <tinyxml2.h>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "core/BuildSettings.h"
#include "core/Helpers.h"
#include "core/PluginChannel.h"
#include "core/StartupData.h"
#include "messaging/AccountList.h"
#include "messaging/ChatLine.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/UserDefault.h"
#include "player/PersonInfo.h"
#include "player/UserTab.h"
#include "ui/ChooseBox.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"

namespace {

constexpr const char* kTabKey = "chat_tab_idx";
constexpr int kInputZOrder = 10;
constexpr float kMenuDx = 100;
constexpr float kMenuDy = -20;
constexpr float kMenuStartScale = 0.1f;
constexpr float kMenuOpenSeconds = 0.5f;

// Indexed by channel minus one. The private tab has no entry because its label shows the partner's
// name.
const char* const kChannelTitles[] = {"chat_world", "chat_country", "chat_army"};

// Gives a pointer into the listener's live queue, not a copy, and null for a number outside the
// four channels. A caller has to check the channel before it dereferences the result.
const std::deque<eng::VariantMap>* historyOf(int channel) {
    MyListener* l = MyListener::getInstance();
    switch (channel) {
    case chat::kWorld: return &l->worldChatQueue;
    case chat::kCountry: return &l->countryChatQueue;
    case chat::kArmy: return &l->armyChatQueue;
    case chat::kPrivate: return &l->privateChatQueue;
    default: return nullptr;
    }
}

} // namespace

ChatTab* ChatTab::create(const std::string& partnerName, int partnerId) {
    auto* tab = new (std::nothrow) ChatTab();
    if (tab && tab->init(partnerName, partnerId)) {
        tab->autorelease();
        return tab;
    }
    delete tab;
    return nullptr;
}

// Stores the open tab, which initTimerOnce reads when the window is next created. In development
// builds the resend timer is taken off first, so that it cannot call into a destroyed window.
ChatTab::~ChatTab() {
#ifdef VESK_DEV_BUILD
    unschedule(schedule_selector(ChatTab::timeSend));
#endif
    auto* store = eng::UserDefault::getInstance();
    store->setIntegerForKey(kTabKey, currentTab);
    store->flush();
}

// Builds the window but opens no tab: the partner is only remembered here, and initTimerOnce picks
// the tab after the window has entered.
bool ChatTab::init(const std::string& name, int userId) {
    partnerName = name;
    partnerId = userId;
    resendDue = false;
    if (!CommonTab::init()) return false;
    setTitleText(g_getText("chat_world").c_str(), g_getText("chat_country").c_str(), g_getText("chat_army").c_str(),
                 g_getText("chat_private").c_str(), nullptr);

    addTitlePicture("new/menu/title/liaotian.png");
    eng::ui::Widget* root = g_loadScreenLayout(contentLayer, "new/chat_layer.json");
    tempLayer = g_layoutChild<eng::ui::Layout>(root, "tempLayer");
    lineList = g_layoutChild<eng::ui::ListView>(tempLayer, "listView1");
    lineList->setDirection(eng::ui::ScrollView::Direction::VERTICAL);
    lineList->setBounceEnabled(true);
    channelLabel = g_layoutChild<eng::ui::Text>(tempLayer, "txtObject");

    inputBackground = eng::ui::Scale9Sprite::create("new/public/inputbox.png");
    inputBackground->setPreferredSize(eng::Size(450, 52));
    inputBackground->setAnchorPoint(eng::Vec2(0, 0));
    inputBackground->setPosition(100, 180);
    tempLayer->addChild(inputBackground, kInputZOrder);

    inputField = eng::ui::EditBox::create(eng::Size(450, 58), eng::ui::Scale9Sprite::create());
    inputField->setName("inputField");
    inputField->setPosition(eng::Vec2(322, 202));
    inputField->setFontSize(24);
    inputField->setDelegate(this);
#ifdef VESK_DEV_BUILD
    // The mode is read once for the input length and the extra tools. Toggling it by command
    // therefore changes these only in a newly created window, whereas send() reads the setting
    // afresh each time.
    const bool gm = eng::UserDefault::getInstance()->getBoolForKey("is_GM", false);
#else
    const bool gm = false;  // GM mode is a development tool
#endif
    inputField->setMaxLength(gm ? kMaxInputGM : kMaxInput);
    inputField->setText("");
    inputField->setVisible(true);
    tempLayer->addChild(inputField, kInputZOrder);

    sendButton = g_layoutChild<eng::ui::Button>(tempLayer, "btnSend");
    sendButton->setTag(kSendTag);
    sendButton->addTouchEventListener(this, toucheventselector(ChatTab::btnCallBack));

#ifdef VESK_DEV_BUILD
    // Has to follow the lookup of tempLayer and sendButton, since the tools are placed relative to
    // the button and added to that layer.
    if (gm) addGMTools();
#endif
    currentTab = chat::kWorld;
    return true;
}

void ChatTab::onEnter() {
    CommonTab::onEnter();
    // A delay of 0 leaves the opening of the first tab to the scheduler, after this enter call has
    // returned.
    scheduleOnce(schedule_selector(ChatTab::initTimerOnce), 0);
}

// A given partner wins over the stored tab. Without one, a stored value outside 1 to 4 falls back
// to the world tab: 3 stays 3, while 0 or 5 becomes 1.
int ChatTab::firstTab(const std::string& partner, int storedTab) {
    if (!partner.empty()) return chat::kPrivate;
    return storedTab < 1 || storedTab > chat::kPrivate ? chat::kWorld : storedTab;
}

void ChatTab::initTimerOnce(float) {
    const int tab = firstTab(partnerName, eng::UserDefault::getInstance()->getIntegerForKey(kTabKey, chat::kWorld));
    // Opens the tab through the touch handler, so that button state, label, list and currentTab
    // are set in one place.
    tabEndTouchEvent(getTabButton(tab), eng::ui::TOUCH_EVENT_ENDED);
}

// Switches to the tab whose number is the sender's tag. It also serves calls from code, which pass
// the tab button and an ended touch. A tag outside the four channels leaves the list empty and
// currentTab as it was.
void ChatTab::tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    for (int i = 1; i <= chat::kPrivate; ++i)
        if (eng::ui::Button* b = getTabButton(i)) b->setSelected(false);
    lineList->removeAllItems();
    if (tag >= chat::kWorld && tag <= chat::kPrivate) {
        getTabButton(tag)->setSelected(true);
        currentTab = tag;
        // The private case must be split off before the lookup: tag 4 would read index 3 of a
        // table that ends at 2. Tag 2 reads index 1, the country title.
        channelLabel->setString(tag == chat::kPrivate ? partnerName : g_getText(kChannelTitles[tag - 1]));
        // A copy: a row's touch handlers may not run while the history is walked, but the walk must
        // not depend on that.
        const std::deque<eng::VariantMap> history = *historyOf(tag);
        for (eng::VariantMap record : history) appendOneWord2Show(&record);
    }
    scrollToNewest();
}

// A line of another channel adds no row here; its tab reads the listener's queue when it is
// opened.
void ChatTab::onMessageSeverCallBack(eng::VariantMap* record) {
    if (record && eng::vInt(*record, "type") == currentTab) appendOneWord2Show(record);
}

void ChatTab::appendOneWord2Show(eng::VariantMap* record) {
    if (!record) return;
    const chatline::Handlers handlers{this, toucheventselector(ChatTab::chatHeadBtnCallBack),
                                      toucheventselector(ChatTab::nameBtnCallBack)};
    eng::ui::Layout* row = chatline::buildRow(chatline::Line::from(*record), UserInfo::getInstance()->name, handlers);
    // The oldest row goes before the new one comes, which holds the list at kMaxRows. A player
    // menu open on that row goes with it, as the menu is the row's child.
    if (lineList->getItemsCount() >= kMaxRows) lineList->removeItem(0);
    lineList->pushBackCustomItem(row);
    scrollToNewest();
}

void ChatTab::scrollToNewest() { lineList->scrollToBottom(kScrollSeconds, false); }

// Shared by the send button, the development tools and the four buttons of a player menu. The tag
// tells them apart, and for the menu actions the parent's tag is checked too, because the player's
// name is read from that parent.
void ChatTab::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    const int tag = button->getTag();
    if (tag == kSendTag) {
        send();
        return;
    }
#ifdef VESK_DEV_BUILD
    if (tag == kQuizTag) {
        openQuiz();
        return;
    }
    if (tag == kAccountsTag) {
        openAccounts();
        return;
    }
#endif
    if (tag < chatline::kActionDuel || tag > chatline::kActionFriend) return;
    eng::Node* menu = button->getParent();
    if (!menu || menu->getTag() != chatline::kMenuTag) return;
    const std::string name = chatline::menuName(menu);
    switch (tag) {
    case chatline::kActionDuel:
        sendRequest("compete.compare_challenge", {{"oppName", eng::Variant(name)}},
                    reply_selector(ChatTab::challengeServerCallBack));
        break;
    case chatline::kActionCard: {
        eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
        UserTab* card = UserTab::create(name);
        if (!scene || !card) break;
        card->isNested = true;
        scene->addChild(card, kCardZOrder);
        break;
    }
    case chatline::kActionPrivate:
        // Reuses the row's name button, whose title and tag carry the partner's name and id, so
        // this action and a touch on the name follow the same path. A row without that button does
        // nothing.
        if (eng::Node* row = menu->getParent())
            if (eng::Node* nameButton = row->getChildByName(chatline::kNameButtonName))
                nameBtnCallBack(nameButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    case chatline::kActionFriend:
        sendRequest("buddy.add", {{"buddy_name", eng::Variant(name)}}, reply_selector(ChatTab::buddyAddCallback));
        break;
    }
}

// Takes the text through three steps: the rule chooses a route, the listener tries to deliver, and
// the final outcome decides about pop-up, world time and input field. The text as typed stays in
// messageText because commands need it unfiltered.
void ChatTab::send() {
    UserInfo* user = UserInfo::getInstance();
    messageText = inputField->getText();
#ifdef VESK_DEV_BUILD
    // A typed account list holds passwords: it never goes out as a chat line, whatever the tab.
    if (chatcmd::match(messageText) == chatcmd::kAccountList &&
        !(currentTab == chat::kPrivate && partnerId < 0)) return;
#endif
    chat::SendInput in;
    in.channel = currentTab;
    in.text = messageText;
    in.rank = user->rank;
    in.countryId = user->country_id;
    in.armyGroupId = user->army_group_id;
    in.partnerId = partnerId;
    in.secondsSinceWorldLine = g_secondsSince(user->lastWorldChatTime);
    chat::SendOutcome out = chat::sendRule(in);
#ifdef VESK_DEV_BUILD
    const bool gmNow = eng::UserDefault::getInstance()->getBoolForKey("is_GM", false);
    // Sending an empty field is the way to stop the resending in this mode. It has to happen here,
    // because the refusal of empty text returns before the later stop.
    if (gmNow && messageText.empty()) stopResend();
#endif

    MyListener* listener = MyListener::getInstance();
    switch (out.route) {
    case chat::SendOutcome::Route::Room:
        // The outcome is replaced by the one after delivery, so a line that was not taken meets
        // the code below as an ordinary refusal with its input kept.
        out = chat::afterDelivery(out, listener->sendPublicMessage(out.text, out.room));
        break;
    case chat::SendOutcome::Route::User:
        out = chat::afterDelivery(out, listener->sendPrivateMessage(out.text, out.userId));
        break;
    // Commands are matched on the text as typed: the word filter would eat spaces and "&" of a list.
    case chat::SendOutcome::Route::PrivateCommand: privateCommandCheck(messageText); break;
    case chat::SendOutcome::Route::None: break;
    }
    // afterDelivery clears this flag for a world line that was not taken, so a failed try does not
    // start the pause again.
    if (out.movesWorldTime) user->lastWorldChatTime = g_serverTime_sec;
    if (!out.refusal.empty()) g_addPopBox(g_getText(out.refusal), true);
    if (out.keepInput) return;  // stopped before the line went or was refused
#ifdef VESK_DEV_BUILD
    // Set when the timer, not a finger, pressed send. The filtered line is stored, the text stays
    // in the field for the next round, and the timer is restarted with a newly drawn wait.
    if (resendDue) {
        auto* store = eng::UserDefault::getInstance();
        store->setStringForKey("chat_time_send", out.text);
        store->flush();
        resendDue = false;
        unschedule(schedule_selector(ChatTab::timeSend));
        schedule(schedule_selector(ChatTab::timeSend), static_cast<float>(chatcmd::resendSeconds(chatcmd::drawRandom())));
        return;
    }
    // Reached by a line sent by hand, and by a rank refusal, which also gives up the input. Either
    // one ends the resending.
    if (gmNow) stopResend();
#endif
    inputField->setText("");
}

namespace chatcmd {

// The table index plus one is the command number, so the order must follow the chatcmd constants:
// a hit at index 0 returns 1. The null slot stands for the account list, which is matched by
// prefix and must be skipped before the dereference. An empty setting matches nothing, and outside
// development builds the result is 0 for any text.
int match(const std::string& typed) {
#ifdef VESK_DEV_BUILD
    const BuildSettings* b = BuildSettings::getInstance();
    const std::string* exact[] = {&b->chat_cmd_gm, &b->chat_cmd_local, &b->chat_cmd_clear_account, nullptr,
                                  &b->chat_cmd_pay_way, &b->chat_cmd_channel};
    for (int i = 0; i < 6; ++i) {
        if (i + 1 == kAccountList) {
            const std::string& prefix = b->chat_cmd_account_list;
            if (!prefix.empty() && typed.compare(0, prefix.size(), prefix) == 0) return kAccountList;
            continue;
        }
        if (!exact[i]->empty() && typed == *exact[i]) return i + 1;
    }
#else
    (void)typed;
#endif
    return 0;
}

// Drops the command and the two characters after it. With a command of 3 characters, a text of 10
// yields its last 5, and a text of 5 or fewer yields an empty list.
std::string accountListOf(const std::string& typed) {
    const size_t skip = BuildSettings::getInstance()->chat_cmd_account_list.size() + 2;
    return typed.size() > skip ? typed.substr(skip) : "";
}

} // namespace chatcmd

// Handles text typed in the private tab while no partner is chosen. Text that is no command gets a
// pop-up asking for a partner; a carried out command saves its settings and closes the window.
void ChatTab::privateCommandCheck(const std::string& typed) {
    const int command = chatcmd::match(typed);
    if (command == 0) {
        g_addPopBox(g_getText("chat_private_select"), true);
#ifdef VESK_DEV_BUILD
        if (eng::UserDefault::getInstance()->getBoolForKey("is_GM", false)) stopResend();
#endif
        return;
    }
    auto* store = eng::UserDefault::getInstance();
    const bool sdkLogin = g_getText("is_use_sdk_login") == "true";
    switch (command) {
    case chatcmd::kGM: store->setBoolForKey("is_GM", !store->getBoolForKey("is_GM", false)); break;
    case chatcmd::kLocal:
        gIsLocal = !gIsLocal;
        store->setBoolForKey("is_local", gIsLocal);
        break;
    case chatcmd::kClearAccount:
        store->setStringForKey("email_account", "");
        store->setStringForKey("password", "");
        break;
    case chatcmd::kAccountList: AccountList::store(chatcmd::accountListOf(typed)); break;
    case chatcmd::kPayWay: store->setBoolForKey("pay_other_way", !store->getBoolForKey("pay_other_way", false)); break;
    case chatcmd::kChannel:
        // Leaves before the flush and the close, so under SDK login this command changes nothing
        // and the window stays open.
        if (sdkLogin) return;
        store->setStringForKey("channel_switch", "5867983");
        break;
    default: return;
    }
    store->flush();
    btnCloseCallBack(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    // Comes last because the changed channel has to be flushed before the application is told to
    // end.
    if (command == chatcmd::kChannel) g_endApplication();
}

// Searches the rows instead of keeping a pointer, which would dangle once a row is removed with
// its menu. rowOut is written only when a menu is found.
eng::Node* ChatTab::openMenu(eng::Node** rowOut) const {
    for (eng::ui::Widget* row : lineList->getItems()) {
        if (eng::Node* menu = row->getChildByTag(chatline::kMenuTag)) {
            if (rowOut) *rowOut = row;
            return menu;
        }
    }
    return nullptr;
}

// Keeps at most one menu open in the list: whatever is open is removed first. A touch on another
// sender's head then goes on to open a new menu there, so switching takes a single touch.
void ChatTab::chatHeadBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* head = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !head || !head->getParent()) return;
    eng::Node* headRow = head->getParent();
    eng::Node* row = nullptr;
    if (eng::Node* menu = openMenu(&row)) {
        menu->removeFromParent();
        // Rows of one sender share their tag: a touch on any of their heads only closes.
        if (row->getTag() == headRow->getTag()) return;
    }
    const std::string name = chatline::headName(head);
    if (name == UserInfo::getInstance()->name) return;

    eng::Node* menu = chatline::buildMenu(name, this, toucheventselector(ChatTab::btnCallBack));
    // Head and menu are both children of the row, so the head's position can be used directly with
    // an offset.
    menu->setPosition(head->getPositionX() + kMenuDx, head->getPositionY() + kMenuDy);
    // The local z-order given to addChild ranks the menu only within its row; the global one lifts
    // it above the neighbouring rows it overlaps.
    menu->setGlobalZOrder(chatline::kMenuGlobalZOrder);
    headRow->addChild(menu, chatline::kMenuZOrder, chatline::kMenuTag);
    menu->setScale(kMenuStartScale);
    menu->runAction(eng::ScaleTo::create(kMenuOpenSeconds, 1.0f));
}

// Makes the touched name the private partner, with the id taken from the button's tag and the name
// from its title.
void ChatTab::nameBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* button = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !button) return;
    const std::string& title = button->getTitleText();
    UserInfo* user = UserInfo::getInstance();
    // The title carries the country in brackets: the player's own name is refused in either form.
    if (title == user->name || title == chatline::bracketedName(user->country_id, user->name)) {
        g_addPopBox(g_getText("chat_private_err1"), true);
        return;
    }
    partnerId = button->getTag();
    // The title is a reference into the button, so it must be copied before the tab switch below,
    // which clears the list and with it the row holding that button.
    partnerName = title;
    // In the private tab the label is enough: its list shows the whole private queue, not just one
    // partner's lines, and needs no rebuild.
    if (currentTab == chat::kPrivate) channelLabel->setString(partnerName);
    else tabEndTouchEvent(getTabButton(chat::kPrivate), eng::ui::TOUCH_EVENT_ENDED);
}

bool ChatTab::buddyAddCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "buddy.add");
    if (!params) return false;
    // The default success text appears only when the reply brought no message of its own to show.
    if (!showReplyMessage(*params)) g_addPopBox(g_getText("add_success_no_name"), true);
    return true;
}

bool ChatTab::challengeServerCallBack(eng::VariantMap* reply) { return PersonInfo::duelReply(reply); }

#ifdef VESK_DEV_BUILD

namespace chatcmd {

namespace {
std::function<unsigned()>& randomSource() {
    static std::function<unsigned()> source;
    return source;
}
// Turns a missing child and a child without text into an empty string; GetText returns null for
// the latter, which a std::string must not be built from.
std::string childText(const tinyxml2::XMLElement* e, const char* name) {
    const tinyxml2::XMLElement* c = e->FirstChildElement(name);
    return c && c->GetText() ? c->GetText() : "";
}
} // namespace

void setRandomSource(std::function<unsigned()> source) { randomSource() = std::move(source); }

// A source set through setRandomSource takes precedence, which makes the waits predictable;
// setting an empty function brings back the seeded engine.
unsigned drawRandom() {
    if (randomSource()) return randomSource()();
    static std::mt19937 engine{std::random_device{}()};
    return static_cast<unsigned>(engine());
}

// Maps any draw to 60 to 299 seconds: 0 gives 60, 239 gives 299 and 240 gives 60 again.
int resendSeconds(unsigned d) { return static_cast<int>(d % 240u) + 60; }

// Makes one entry of each child element of the root, in file order and whatever the element is
// called. Empty or unparsable input yields an empty list and a log line.
std::vector<eng::VariantMap> readQuiz(const std::string& xml) {
    std::vector<eng::VariantMap> out;
    tinyxml2::XMLDocument doc;
    if (xml.empty() || doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        eng::log("quiz: no question list");
        return out;
    }
    for (const tinyxml2::XMLElement* q = doc.RootElement()->FirstChildElement(); q; q = q->NextSiblingElement()) {
        out.push_back({{"id", eng::Variant(childText(q, "id"))},
                       {"question", eng::Variant(childText(q, "question"))},
                       {"answer", eng::Variant(childText(q, "answer"))}});
    }
    return out;
}

} // namespace chatcmd

void ChatTab::addGMTools() {
    const eng::Vec2 send = sendButton->getPosition();
    resendBox = eng::ui::CheckBox::create("new/gui/selected01.png", "new/gui/selected02.png", "new/gui/selected02.png",
                                          "new/gui/selected01.png", "new/gui/selected02.png");
    resendBox->setName("resendBox");
    resendBox->setPosition(eng::Vec2(send.x + 200, send.y));
    resendBox->setSelected(false);
    resendBox->addEventListenerCheckBox(this, checkboxselectedeventselector(ChatTab::selectEventCallBack));
    tempLayer->addChild(resendBox);
    const std::pair<int, float> buttons[] = {{kQuizTag, 80}, {kAccountsTag, 130}};
    for (const auto& b : buttons) {
        auto* button = eng::ui::Button::create("new/public/jia.png");
        button->setName(b.first == kQuizTag ? "btnQuiz" : "btnAccounts");
        button->setPressedActionEnabled(true);
        button->setTag(b.first);
        button->setPosition(eng::Vec2(send.x + b.second, send.y));
        button->addTouchEventListener(this, toucheventselector(ChatTab::btnCallBack));
        tempLayer->addChild(button);
    }
}

// Ticking the box stores the typed text, or fetches the stored line if the field is empty, and
// starts the timer. Unticking stops the timer and clears the field.
void ChatTab::selectEventCallBack(eng::Ref*, eng::ui::CheckBoxEventType type) {
    auto* store = eng::UserDefault::getInstance();
    if (type == eng::ui::CHECKBOX_STATE_EVENT_SELECTED) {
        if (!inputField->getText().empty()) {
            store->setStringForKey("chat_time_send", inputField->getText());
            store->flush();
        } else {
            const std::string line = store->getStringForKey("chat_time_send", "");
            if (!line.empty()) inputField->setText(line);
        }
        schedule(schedule_selector(ChatTab::timeSend), kFirstResendSeconds);
        return;
    }
    unschedule(schedule_selector(ChatTab::timeSend));
    inputField->setText("");
}

void ChatTab::timeSend(float) {
    // Must be set before the simulated press, because send() looks at it to tell a timed line from
    // one sent by hand.
    resendDue = true;
    btnCallBack(sendButton, eng::ui::TOUCH_EVENT_ENDED);
}

// Unlike unticking by hand, this leaves the input text alone. The box exists only if the tools
// were added, hence the null check.
void ChatTab::stopResend() {
    unschedule(schedule_selector(ChatTab::timeSend));
    if (resendBox) resendBox->setSelected(false);
}

void ChatTab::openQuiz() {
    quizEntries.clear();
    auto* files = eng::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename("new/plist/question.xml");
    quizEntries = chatcmd::readQuiz(path.empty() ? std::string() : files->getDataFromFile(path));
    std::map<int, std::string> items;
    // Keyed by the id from the file: of two questions with the same id the later text stays, and
    // an id that is not a number becomes 0.
    for (const eng::VariantMap& q : quizEntries) items[std::atoi(eng::vString(q, "id").c_str())] = eng::vString(q, "question");
    ChooseBox* chooser = ChooseBox::create();
    if (!chooser) return;
    chooser->setParams(this, callfuncN_selector(ChatTab::chooseBoxCallBack), g_getText("sel_question_answer"), items, 1);
    addChild(chooser, kChooserZOrder);
}

void ChatTab::chooseBoxCallBack(eng::Node* chosen) {
    const int id = chosen ? chosen->getTag() : 0;
    // The id serves as a position, so id 3 picks entry 2. This holds as long as the file numbers
    // its questions from 1 in order.
    if (id < 1 || static_cast<size_t>(id) > quizEntries.size()) return;
    inputField->setText(eng::vString(quizEntries[static_cast<size_t>(id) - 1], "answer"));
    // Without this a running timer would send the chosen answer by itself.
    stopResend();
}

void ChatTab::openAccounts() {
    const std::vector<AccountList::Entry> accounts = AccountList::parse(AccountList::stored());
    if (accounts.empty()) {
        g_addPopBox("pls set accounts first!", true);
        return;
    }
    const std::string current = eng::UserDefault::getInstance()->getStringForKey("email_account", "");
    std::map<int, std::string> items;
    int preselected = 1;
    for (size_t i = 0; i < accounts.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        items[n] = accounts[i].email;
        // Starts the chooser on the account in use; if the stored address is not in the list, the
        // first entry stays preselected.
        if (accounts[i].email == current) preselected = n;
    }
    ChooseBox* chooser = ChooseBox::create();
    if (!chooser) return;
    chooser->setParams(this, callfuncN_selector(ChatTab::accountChooseBoxCallBack), "pls select an account", items,
                       preselected);
    addChild(chooser, kChooserZOrder);
}

// Parses the stored list again instead of keeping the one the chooser was built from. The number
// is a position counted from 1, so the list must not change while the chooser is open.
void ChatTab::accountChooseBoxCallBack(eng::Node* chosen) {
    const std::vector<AccountList::Entry> accounts = AccountList::parse(AccountList::stored());
    const int n = chosen ? chosen->getTag() : 0;
    if (n < 1 || static_cast<size_t>(n) > accounts.size()) return;
    const AccountList::Entry& account = accounts[static_cast<size_t>(n) - 1];
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey("email_account", account.email);
    store->setStringForKey("password", account.password);  // a protected key: kept encrypted
    store->flush();
    // The new account is flushed before the logout, so that a login that follows finds it stored.
    PluginChannel::getInstance()->gameLogout();
}

#endif
