#pragma once
// The chat window: four channels on four tabs (world, country, army group, private), each showing
// the recent lines the listener keeps and the new ones as they come. The main menu and the battle
// screens open it without a partner on the running scene (z-order and tag 109); the friends list
// opens it on the private tab with a friend as partner. A typed line goes to the channel's room or
// to the partner under the channel's rules; a touch on a line's head opens that player's menu
// (private chat, player card, add friend, duel), a touch on the name makes them the partner. It
// remembers its tab under "chat_tab_idx" when it goes.
#include <functional>
#include <string>
#include <vector>

#include "messaging/ChatSendRule.h"
#include "platform/base/Variant.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Scale9Sprite.h"
#include "platform/ui/Text.h"
#include "ui/CommonTab.h"

// The development build's chat commands, typed on the private tab without a partner. Their words
// come from the build settings; a missing word switches its command off. A default build has none.
namespace chatcmd {
enum Command { kNone = 0, kGM = 1, kLocal = 2, kClearAccount = 3, kAccountList = 4, kPayWay = 5, kChannel = 6 };
// The command the text as typed is, or kNone.
int match(const std::string& typed);
// The list typed after the account-list word: from two characters after it on.
std::string accountListOf(const std::string& typed);

#ifdef VESK_DEV_BUILD
// GM tools. The quiz entries of a question file ({"id", "question", "answer"}, in file order); a
// question without one of the children has it empty.
std::vector<eng::VariantMap> readQuiz(const std::string& xml);
// The resend interval after a resent line, from one draw of the random source: 60 to 299 s.
int resendSeconds(unsigned draw);
// The random source of the resend timer; an empty one restores the default.
void setRandomSource(std::function<unsigned()> source);
unsigned drawRandom();
#endif
} // namespace chatcmd

class ChatTab : public CommonTab, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kSendTag = 0;
    static constexpr int kMaxRows = 20;
    static constexpr int kMaxInput = 50;
    static constexpr int kMaxInputGM = 1000;
    static constexpr float kScrollSeconds = 0.2f;
    static constexpr int kCardZOrder = 110;
    static constexpr int kQuizTag = 9;
    static constexpr int kAccountsTag = 10;
    static constexpr int kChooserZOrder = 1000;
    static constexpr float kFirstResendSeconds = 0.5f;

    // partnerName "" and partnerId -1 for none (the private tab then waits for a name touch).
    static ChatTab* create(const std::string& partnerName, int partnerId);
    ~ChatTab() override;

    void tabEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) override;
    virtual bool init(const std::string& partnerName, int partnerId);
    using CommonTab::init;
    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}
    void onEnter() override;

    // A new line from the listener, already in its history; shown when it is of the open channel.
    void onMessageSeverCallBack(eng::VariantMap* record);
    // The send button (tag 0) and the player menu's actions (tags 1 to 4).
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // Opens the first tab: the private one with a partner, else the stored one.
    void initTimerOnce(float delay);
    // The row of one line at the end of the list; the oldest goes when there are 20.
    void appendOneWord2Show(eng::VariantMap* record);
    // A head: closes the open menu, or opens this player's.
    void chatHeadBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // A name: that player becomes the private partner.
    void nameBtnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool buddyAddCallback(eng::VariantMap* reply);
    bool challengeServerCallBack(eng::VariantMap* reply);
#ifdef VESK_DEV_BUILD
    // GM tools: the resend box, its timer, the quiz and the account picker's choices.
    void selectEventCallBack(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void timeSend(float delay);
    void chooseBoxCallBack(eng::Node* chosen);
    void accountChooseBoxCallBack(eng::Node* chosen);
    eng::ui::CheckBox* resendBox = nullptr;
    std::vector<eng::VariantMap> quizEntries;
#endif

    // The tab the window opens first for that partner and stored tab (0 when none is stored).
    static int firstTab(const std::string& partnerName, int storedTab);

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* lineList = nullptr;
    eng::ui::Text* channelLabel = nullptr;
    eng::ui::EditBox* inputField = nullptr;
    eng::ui::Scale9Sprite* inputBackground = nullptr;
    eng::ui::Button* sendButton = nullptr;
    std::string partnerName;
    int partnerId = -1;
    bool resendDue = false;
    std::string messageText;

    std::string getTypeName() const override { return "ChatTab"; }

protected:
    ChatTab() = default;

private:
    void send();
#ifdef VESK_DEV_BUILD
    void addGMTools();
    void stopResend();
    void openQuiz();
    void openAccounts();
#endif
    // The private channel without a partner: runs a command of the development build, or asks
    // for a partner.
    void privateCommandCheck(const std::string& text);
    void scrollToNewest();
    // The player menu open in the list, and its row; nullptr when none.
    eng::Node* openMenu(eng::Node** row = nullptr) const;
};
