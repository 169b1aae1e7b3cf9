// Web accounts on the login screen: the input rules, every action's form body and its reply cases,
// the deletion steps, and no password in clear in the settings file.
#include "tests/login/LoginFixture.h"

namespace logintest {
namespace {

// After the at-sign the cases accept one to three dots and refuse none or four, and the last dot
// needs a character behind it. The first character may be a letter or digit but not "_" or ".". A
// second at-sign, a space, a comma and a byte outside ASCII are refused.
TEST(LoginRules, EmailRule) {
    struct Case {
        const char* text;
        bool valid;
    } const cases[] = {
        {"a@b.c", true},
        {"a@bc", false},
        {"a@b.", false},
        {"ab@c", false},
        {"a.b.c@d.e", true},  // dots before the at-sign are not counted
        {"a@b.c.d.e", true},
        {"a@b.c.d.e.f", false},
        {"a@b@c.d", false},
        {"_a@b.c", false},
        {".a@b.c", false},
        {"9_x-y@b.cn", true},
        {"a\xc3\xa9@b.c", false},
        {"a b@c.d", false},
        {"", false},
        {"x@y.c,", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LoginLayer2::isValidEmail(c.text), c.valid) << c.text;
}

// The length must be 6 to 16, both ends included: 5 and 17 fail. Spaces are not trimmed, so six of
// them pass. A comma fails at a length that would otherwise do, as "abc,def" with 7 shows.
TEST(LoginRules, PasswordRule) {
    struct Case {
        std::string text;
        bool valid;
    } const cases[] = {
        {"12345", false},
        {"123456", true},
        {std::string(16, 'x'), true},
        {std::string(17, 'x'), false},
        {"      ", true},
        // The game-server login name joins its fields with ",".
        {"abc,def", false},
        {",,,,,,", false},
    };
    for (const Case& c : cases) EXPECT_EQ(LoginLayer2::isJudgedPassword(c.text), c.valid) << c.text;
}

// Each test begins on the open login screen with a server list scripted and consent given. It
// scripts the reply of an action, presses the button, and then compares the form body sent, the
// popup, the visible panel and the stored account.
class WebAccountTest : public LoginTest {
protected:
    void SetUp() override {
        LoginTest::SetUp();
        scriptDefaultList();
        // Consent and the server list are in place before openLogin(), so that the buttons are not
        // held back by the consent check.
        store()->setStringForKey("if_approve_policy", "1");
        layer = openLogin();
        ASSERT_TRUE(layer);
    }
    // Sets the answer of one account action until the next call for the same action replaces it. A
    // status other than 200 is sent as plain text, like the "down" of the transport failure.
    void reply(const std::string& action, const std::string& json, int status = 200) {
        web.on("POST", "/VeskManager/gameUserManager!" + action,
               HttpTestServer::Reply{status, json, status == 200 ? "application/json" : "text/plain", 0});
    }
    // Returns the requests of one action in order, those that got a failing reply included.
    std::vector<HttpTestServer::Request> sent(const std::string& action) {
        return requestsTo("/VeskManager/gameUserManager!" + action);
    }
    // Shows the panel directly, without the account button, which refuses when an account is
    // stored. A failed ASSERT here leaves only this helper, not the test that called it.
    void toLoginPanel() {
        layer->showLayer(LoginLayer2::kPanelLogin);
        ASSERT_TRUE(layer->loginPanel->isVisible());
    }
    // Set by SetUp() for each test; a null here ends the test before its body runs.
    LoginLayer2* layer = nullptr;
};

// The reply cases every action shares: refusal, a reply without "res", a transport failure. None
// stores anything and the panel stays.
struct ReplyCase {
    const char* name;
    const char* body;
    int status;
    const char* pop;  // text key, or the server's message when it starts with "="
};
// The tests run these in turn ahead of the successful reply, so they also show that the same panel
// can be used again after each failure.
const ReplyCase kFailures[] = {
    {"refused", R"({"res":1,"message":"no such account"})", 200, "=no such account"},
    {"without res", R"({"message":"odd"})", 200, "data_error"},
    {"transport failure", "down", 503, "http_reconnect_ask"},
};

TEST_F(WebAccountTest, LoginFromTheAccountButton) {
    ASSERT_TRUE(tap("layer1/btnAccount"));
    ASSERT_TRUE(layer->loginPanel->isVisible());
    ASSERT_TRUE(type("imgLogin/editLoginMail", "kim@mail.example"));
    ASSERT_TRUE(type("imgLogin/editLoginPassword", "se cret&=1"));
    // One star for each of the ten characters, the space included.
    EXPECT_EQ(layer->loginPasswordBox->getDisplayedText(), "**********");

    // The boxes are filled once: a failure must leave their text alone, as the successful press
    // below sends the same values.
    for (const ReplyCase& f : kFailures) {
        SCOPED_TRACE(f.name);
        reply("login", f.body, f.status);
        ASSERT_TRUE(tap("imgLogin/btnLogin"));
        // "=no such account" is compared without its "=", as the server's own words. The other
        // entries are text keys and are looked up first.
        EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
        // Tests for the key itself, so even an empty value written by a failed login would be
        // noticed.
        EXPECT_FALSE(store()->hasKey("email_account"));
        EXPECT_TRUE(layer->loginPanel->isVisible());
        dismissPopups();
    }

    reply("login", R"({"res":0})");
    ASSERT_TRUE(tap("imgLogin/btnLogin"));
    auto got = sent("login");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().method, "POST");
    // Form encoding: "@" becomes %40, "." %2E, "&" %26, "=" %3D and a space "+". Without it the
    // "&" and "=" in this password would split the field.
    EXPECT_EQ(got.back().body, "email=kim%40mail%2Eexample&password=se+cret%26%3D1");
    EXPECT_EQ(store()->getStringForKey("email_account"), "kim@mail.example");
    EXPECT_EQ(store()->getStringForKey("password"), "se cret&=1");
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(layer->btnAccount->getTitleText(), "kim@mail.example");
    // Looks for the password as typed and for the start of its encoded form.
    expectNoClearPassword({"se cret&=1", "se+cret"});

    // A stored account: the account button refuses a second one.
    ASSERT_TRUE(tap("layer1/btnAccount"));
    EXPECT_EQ(popText(), g_getText("account_limit_err"));
    dismissPopups();

    // "enter" logs in with the stored account.
    ASSERT_TRUE(tap("layer1/btnEnter"));
    ASSERT_TRUE(waitForGameLogin());
    auto attempts = gameLogins();
    ASSERT_EQ(attempts.size(), 1u);
    // The game login name is the e-mail, a comma and the password in one string, which is why the
    // password rule refuses commas.
    EXPECT_EQ(attempts[0].userName, "kim@mail.example,se cret&=1");
    // Checked again because the game login has run since the last look.
    expectNoClearPassword({"se cret&=1"});
}

TEST_F(WebAccountTest, InputChecksComeBeforeAnyRequest) {
    // One row of input: the panel to show, the boxes to fill, the button to press and the text key
    // of the expected popup.
    struct Case {
        const char* name;
        int panel;
        std::vector<std::pair<const char*, std::string>> boxes;
        const char* button;
        const char* pop;
    };
    // The expected popups also fix the order of the checks. In "sign-up, long repeat" the repeat
    // is both too long and different, and the length error must win. "12,456" has six characters,
    // so only its comma is wrong. The deletion case must stop at the e-mail, before the first
    // question is asked.
    const Case cases[] = {
        {"login, bad e-mail", LoginLayer2::kPanelLogin, {{"imgLogin/editLoginMail", "kim"}, {"imgLogin/editLoginPassword", "123456"}}, "imgLogin/btnLogin", "login_input_err"},
        {"login, short password", LoginLayer2::kPanelLogin, {{"imgLogin/editLoginMail", "k@m.e"}, {"imgLogin/editLoginPassword", "12345"}}, "imgLogin/btnLogin", "sign_pass_err2"},
        {"login, comma", LoginLayer2::kPanelLogin, {{"imgLogin/editLoginMail", "k@m.e"}, {"imgLogin/editLoginPassword", "abc,def"}}, "imgLogin/btnLogin", "sign_pass_err2"},
        {"sign-up, comma", LoginLayer2::kPanelSign, {{"imgSign/editSignMail", "k@m.e"}, {"imgSign/editSignPassword", "abc,def"}, {"imgSign/editSignRepeat", "abc,def"}}, "imgSign/btnSure", "sign_pass_err2"},
        {"sign-up, long repeat", LoginLayer2::kPanelSign, {{"imgSign/editSignMail", "k@m.e"}, {"imgSign/editSignPassword", "123456"}, {"imgSign/editSignRepeat", std::string(17, '1')}}, "imgSign/btnSure", "sign_pass_err2"},
        {"sign-up, differ", LoginLayer2::kPanelSign, {{"imgSign/editSignMail", "k@m.e"}, {"imgSign/editSignPassword", "123456"}, {"imgSign/editSignRepeat", "1234567"}}, "imgSign/btnSure", "sign_pass_err"},
        {"deletion, bad e-mail", LoginLayer2::kPanelDelete, {{"imgSign/editSignMail", "k@m"}, {"imgSign/editSignPassword", "123456"}, {"imgSign/editSignRepeat", "123456"}}, "imgSign/btnSure", "login_input_err"},
        {"change, comma in new", LoginLayer2::kPanelAlter, {{"imgAlter/editAlterMail", "k@m.e"}, {"imgAlter/editAlterOld", "123456"}, {"imgAlter/editAlterNew", "12,456"}, {"imgAlter/editAlterRepeat", "12,456"}}, "imgAlter/btnConfirm", "sign_pass_err2"},
        {"change, differ", LoginLayer2::kPanelAlter, {{"imgAlter/editAlterMail", "k@m.e"}, {"imgAlter/editAlterOld", "123456"}, {"imgAlter/editAlterNew", "654321"}, {"imgAlter/editAlterRepeat", "654322"}}, "imgAlter/btnConfirm", "sign_pass_err"},
        {"reset, bad e-mail", LoginLayer2::kPanelForget, {{"imgForget/editForgetMail", "@m.e"}}, "imgForget/btnSure5", "forget_input_err"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        layer->showLayer(c.panel);
        for (const auto& box : c.boxes) ASSERT_TRUE(type(box.first, box.second)) << box.first;
        // Counts requests to all paths, so a request to some other action would show up too.
        size_t before = web.requestCount();
        ASSERT_TRUE(tap(c.button));
        EXPECT_EQ(popText(), g_getText(c.pop));
        EXPECT_EQ(web.requestCount(), before);
        // Clears the popup so that the next case reads its own.
        dismissPopups();
    }
}

TEST_F(WebAccountTest, SignUpGoesToTheMainPanelOrTheRealNamePanel) {
    // The stored channel_switch decides where a sign-up ends. The first two codes differ only in
    // their third character, yet one leads to the main panel and the other to the real-name panel.
    // The last one shows that a shorter code works as well.
    struct Case {
        const char* code;
        bool realName;
    } const cases[] = {{"1100101", false}, {"1120101", true}, {"113", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        store()->setStringForKey("channel_switch", c.code);
        toLoginPanel();
        ASSERT_TRUE(tap("imgLogin/btnSign"));
        ASSERT_TRUE(layer->signPanel->isVisible());
        // Sign-up and deletion share this panel; signMode tells them apart, -1 for sign-up and 0
        // or more for the steps of a deletion. The tip belongs to deletion and stays hidden here.
        EXPECT_EQ(layer->signMode, -1);
        EXPECT_FALSE(layer->signTip->isVisible());
        ASSERT_TRUE(type("imgSign/editSignMail", "new@mail.example"));
        ASSERT_TRUE(type("imgSign/editSignPassword", "pa$$word"));
        ASSERT_TRUE(type("imgSign/editSignRepeat", "pa$$word"));

        // Run under each code, since a failure must stay on the sign-up panel even where success
        // would lead on to the real name.
        for (const ReplyCase& f : kFailures) {
            SCOPED_TRACE(f.name);
            reply("register", f.body, f.status);
            ASSERT_TRUE(tap("imgSign/btnSure"));
            EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
            EXPECT_TRUE(layer->signPanel->isVisible());
            dismissPopups();
        }
        EXPECT_FALSE(store()->hasKey("email_account"));

        reply("register", R"({"res":0})");
        ASSERT_TRUE(tap("imgSign/btnSure"));
        // The code goes out unchanged as the last field, and each "$" is sent as %24.
        EXPECT_EQ(sent("register").back().body,
                  std::string("email=new%40mail%2Eexample&mac=adr&password=pa%24%24word&zfchannel=") + c.code);
        // The account is stored as soon as the sign-up succeeds, also when the real-name panel
        // still follows.
        EXPECT_EQ(store()->getStringForKey("email_account"), "new@mail.example");
        EXPECT_EQ(store()->getStringForKey("password"), "pa$$word");
        EXPECT_EQ(layer->realNamePanel->isVisible(), c.realName);
        EXPECT_EQ(layer->mainPanel->isVisible(), !c.realName);
        // With the real-name step still to come there is no success popup yet, and popText() is
        // empty.
        EXPECT_EQ(popText(), c.realName ? "" : g_getText("sign_input_succ"));
        expectNoClearPassword({"pa$$word", "pa%24%24word"});
        dismissPopups();
        // Removes the account so that the next code starts without one; otherwise the hasKey()
        // check after its failures would find this one.
        store()->deleteValueForKey("email_account");
        store()->deleteValueForKey("password");
    }
}

TEST_F(WebAccountTest, RealNameSignUpTakesTheLoginPanelsEmail) {
    toLoginPanel();
    // The real-name form sends the e-mail but takes it from this box, so it has to be filled
    // before the panel changes.
    ASSERT_TRUE(type("imgLogin/editLoginMail", "from@login.panel"));
    layer->showLayer(LoginLayer2::kPanelRealName);
    // Sent as the boxes stand, empty ones included.
    ASSERT_TRUE(type("imgIdenti/editIdCode", "110105"));
    for (const ReplyCase& f : kFailures) {
        SCOPED_TRACE(f.name);
        reply("realsign", f.body, f.status);
        ASSERT_TRUE(tap("imgIdenti/btnSureId"));
        EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
        EXPECT_TRUE(layer->realNamePanel->isVisible());
        dismissPopups();
    }
    reply("realsign", R"({"res":0})");
    ASSERT_TRUE(type("imgIdenti/editRealName", "Li Wei"));
    ASSERT_TRUE(tap("imgIdenti/btnSureId"));
    // The first request dates from the first failing round and shows that an empty name is still
    // sent as a field. The last one carries the name typed since, with its space as "+".
    EXPECT_EQ(sent("realsign").front().body, "email=from%40login%2Epanel&idcode=110105&realname=");
    EXPECT_EQ(sent("realsign").back().body, "email=from%40login%2Epanel&idcode=110105&realname=Li+Wei");
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(popText(), g_getText("sign_input_succ"));
}

TEST_F(WebAccountTest, DeletionTakesThreePresses) {
    // Stored directly, as if an earlier login had left it, so that the end of the test can show it
    // gone.
    store()->setStringForKey("email_account", "old@mail.example");
    store()->setStringForKey("password", "oldpass1");
    toLoginPanel();
    ASSERT_TRUE(tap("imgLogin/btnDelete"));
    ASSERT_TRUE(layer->signPanel->isVisible());
    // Counts the confirmed steps: 0 on arrival and 2 after both questions, when a press on the
    // button sends the request.
    EXPECT_EQ(layer->signMode, 0);
    EXPECT_TRUE(layer->signTip->isVisible());
    EXPECT_TRUE(layer->signWarn->isVisible());
    ASSERT_TRUE(type("imgSign/editSignMail", "old@mail.example"));
    ASSERT_TRUE(type("imgSign/editSignPassword", "oldpass1"));
    ASSERT_TRUE(type("imgSign/editSignRepeat", "oldpass1"));

    const char* asks[] = {"delusr_ask1", "delusr_ask2"};
    for (const char* ask : asks) {
        ASSERT_TRUE(tap("imgSign/btnSure"));
        EXPECT_EQ(popText(), g_getText(ask));
        // The question must stay until the player closes it and not vanish by itself.
        EXPECT_FALSE(plainPopup()->isAutoClose);
        // Neither of the first two presses may send anything.
        EXPECT_TRUE(sent("delusr").empty());
        dismissPopups();
    }
    EXPECT_EQ(layer->signMode, 2);
    for (const ReplyCase& f : kFailures) {
        SCOPED_TRACE(f.name);
        reply("delusr", f.body, f.status);
        ASSERT_TRUE(tap("imgSign/btnSure"));
        EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
        EXPECT_EQ(layer->signMode, 2);  // the next press sends again
        EXPECT_EQ(store()->getStringForKey("email_account"), "old@mail.example");
        dismissPopups();
    }
    reply("delusr", R"({"res":0})");
    ASSERT_TRUE(tap("imgSign/btnSure"));
    // Three failing presses and the successful one; the two questions add none.
    EXPECT_EQ(sent("delusr").size(), 4u);
    EXPECT_EQ(sent("delusr").back().body, "email=old%40mail%2Eexample&password=oldpass1");
    // An empty string is also what a missing key reads as, so this holds whether the values are
    // blanked or removed.
    EXPECT_EQ(store()->getStringForKey("email_account"), "");
    EXPECT_EQ(store()->getStringForKey("password"), "");
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(popText(), g_getText("delusr_succ"));

    // A new switch to the panel starts again.
    dismissPopups();
    toLoginPanel();
    ASSERT_TRUE(tap("imgLogin/btnDelete"));
    // It was 2 after the last deletion; starting there would skip both questions.
    EXPECT_EQ(layer->signMode, 0);
    expectNoClearPassword({"oldpass1"});
}

TEST_F(WebAccountTest, PasswordChangeStoresTheNewPassword) {
    store()->setStringForKey("email_account", "kim@mail.example");
    store()->setStringForKey("password", "oldpass1");
    toLoginPanel();
    // The account was stored after the screen opened, so the boxes must be filled when the panel
    // is shown and not just at creation.
    EXPECT_EQ(layer->loginEmailBox->getText(), "kim@mail.example");
    EXPECT_EQ(layer->loginPasswordBox->getText(), "oldpass1");
    ASSERT_TRUE(tap("imgLogin/btnAlter"));
    ASSERT_TRUE(layer->alterPanel->isVisible());
    // The e-mail is carried over, so only the three password boxes are typed into.
    EXPECT_EQ(layer->alterEmailBox->getText(), "kim@mail.example");
    ASSERT_TRUE(type("imgAlter/editAlterOld", "oldpass1"));
    ASSERT_TRUE(type("imgAlter/editAlterNew", "newpass2"));
    ASSERT_TRUE(type("imgAlter/editAlterRepeat", "newpass2"));
    for (const ReplyCase& f : kFailures) {
        SCOPED_TRACE(f.name);
        reply("modify", f.body, f.status);
        ASSERT_TRUE(tap("imgAlter/btnConfirm"));
        EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
        // A failed change must keep the old password, since the account on the server still has
        // it.
        EXPECT_EQ(store()->getStringForKey("password"), "oldpass1");
        dismissPopups();
    }
    reply("modify", R"({"res":0})");
    ASSERT_TRUE(tap("imgAlter/btnConfirm"));
    // The old password goes out as "password" and the new one as "newPassword"; swapping them
    // would ask for the opposite change.
    EXPECT_EQ(sent("modify").back().body, "email=kim%40mail%2Eexample&newPassword=newpass2&password=oldpass1");
    EXPECT_EQ(store()->getStringForKey("password"), "newpass2");
    EXPECT_TRUE(layer->mainPanel->isVisible());
    EXPECT_EQ(popText(), g_getText("modify_pass_succ"));
    // Both are searched for, because the old one was in the store before the new one replaced it.
    expectNoClearPassword({"oldpass1", "newpass2"});
    dismissPopups();

    // The next "enter" logs in with the new password.
    ASSERT_TRUE(tap("layer1/btnEnter"));
    ASSERT_TRUE(waitForGameLogin());
    auto attempts = gameLogins();
    ASSERT_FALSE(attempts.empty());
    // Shows that the game login reads the password stored by the change and not one kept from
    // before.
    EXPECT_EQ(attempts.back().userName, "kim@mail.example,newpass2");
}

// The reset sends only the e-mail. It ends on the login panel, where the other successful actions
// lead to the main panel, because the player has yet to log in.
TEST_F(WebAccountTest, PasswordResetReturnsToTheLoginPanel) {
    toLoginPanel();
    ASSERT_TRUE(tap("imgLogin/btnForget"));
    ASSERT_TRUE(layer->forgetPanel->isVisible());
    ASSERT_TRUE(type("imgForget/editForgetMail", "kim@mail.example"));
    for (const ReplyCase& f : kFailures) {
        SCOPED_TRACE(f.name);
        reply("forget", f.body, f.status);
        ASSERT_TRUE(tap("imgForget/btnSure5"));
        EXPECT_EQ(popText(), f.pop[0] == '=' ? std::string(f.pop + 1) : g_getText(f.pop));
        EXPECT_TRUE(layer->forgetPanel->isVisible());
        dismissPopups();
    }
    reply("forget", R"({"res":0})");
    ASSERT_TRUE(tap("imgForget/btnSure5"));
    EXPECT_EQ(sent("forget").back().body, "email=kim%40mail%2Eexample");
    EXPECT_TRUE(layer->loginPanel->isVisible());
    EXPECT_EQ(popText(), g_getText("forget_pass_succ"));
}

TEST_F(WebAccountTest, CancelButtonsGoBack) {
    // Each row names the panel to start on, its cancel button and the panel that must follow.
    // Sign-up, change and reset return to the login panel, while login and real name return to the
    // main one.
    struct Case {
        int from;
        const char* button;
        int to;
    } const cases[] = {
        {LoginLayer2::kPanelLogin, "imgLogin/btnCancel0", LoginLayer2::kPanelMain},
        {LoginLayer2::kPanelSign, "imgSign/btnCancel", LoginLayer2::kPanelLogin},
        {LoginLayer2::kPanelRealName, "imgIdenti/btnCancelId", LoginLayer2::kPanelMain},
        {LoginLayer2::kPanelAlter, "imgAlter/btnRemove", LoginLayer2::kPanelLogin},
        {LoginLayer2::kPanelForget, "imgForget/btnCancel5", LoginLayer2::kPanelLogin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        // Shows the panel directly, so a case does not depend on where the one before it ended.
        layer->showLayer(c.from);
        ASSERT_TRUE(tap(c.button));
        // Both panels are checked, so the test also fails if the wrong one stays visible beside
        // the right one.
        EXPECT_EQ(layer->mainPanel->isVisible(), c.to == LoginLayer2::kPanelMain);
        EXPECT_EQ(layer->loginPanel->isVisible(), c.to == LoginLayer2::kPanelLogin);
    }
}

TEST_F(WebAccountTest, AChannelAccountIsNotShownAsTheAccountTitle) {
    store()->setStringForKey("email_account", "u1@000066.trd");
    // The main panel is already open; showing it again makes the button take its title from the
    // store. For this address the title must fall back to the "create account" text.
    layer->showLayer(LoginLayer2::kPanelMain);
    EXPECT_EQ(layer->btnAccount->getTitleText(), g_getText("account_create"));
}

TEST_F(WebAccountTest, AccountButtonWaitsForConsent) {
    // Takes back the consent given in SetUp() after the screen has opened, so the button must look
    // at the stored value when it is pressed.
    store()->setStringForKey("if_approve_policy", "0");
    ASSERT_TRUE(tap("layer1/btnAccount"));
    EXPECT_EQ(popText(), g_getText("checked_approve_first"));
    EXPECT_FALSE(layer->loginPanel->isVisible());
}

} // namespace
} // namespace logintest
