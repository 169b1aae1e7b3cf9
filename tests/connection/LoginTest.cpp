// The login user name from the stored accounts, the guest account, and what the player sees when
// a connection fails, is lost, is closed by the client or is refused at login.
#include <fstream>
#include <set>
#include <sstream>

#include "ConnectionFixture.h"
#include "platform/base/Log.h"

namespace conntest {
namespace {

// Both bounds are inclusive. An empty string passes, so the two callers below check the length
// first.
bool allIn(const std::string& s, char lo, char hi) {
    for (char c : s)
        if (c < lo || c > hi) return false;
    return true;
}
// A guest account is the nine characters "isandroid" followed by 15 lower-case letters, 24 in all.
// The length is tested first because substr(9) throws on a string shorter than nine characters.
bool isGuestAccount(const std::string& a) {
    return a.size() == 24 && a.compare(0, 9, "isandroid") == 0 && allIn(a.substr(9), 'a', 'z');
}
// Seven digits from 0 to 8. A password holding a 9 fails: the generator is expected to draw from
// nine digits, not ten.
bool isGuestPassword(const std::string& p) { return p.size() == 7 && allIn(p, '0', '8'); }

// Adds to the connection fixture what these tests share: the key-value store the login name is
// built from, a port that refuses connections, and a wait for the moment a lost connection has
// been fully reported.
class LoginTest : public ConnectionTest {
protected:
    eng::UserDefault* store() { return eng::UserDefault::getInstance(); }
    // Returns the raw text on disk, not what the getters give back, so a test can tell whether a
    // value was written readably. The flush comes first because pending values might not be in the
    // file yet.
    std::string storeFileText() {
        store()->flush();
        std::ifstream in(store()->getStoreFilePath());
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    // A port nothing listens on.
    int closedPort() {
        // The probe lives only inside this function. Its port is read while it still exists, and
        // the server is gone once the number reaches the caller.
        ts::LoopbackServer probe;
        return probe.port();
    }
    // Waits for the connection's end to be reported; the pop-up shows at once.
    void waitForLoss() {
        // Being disconnected is not enough: the event that reports it may still be queued. The
        // wait therefore also asks for an empty event queue and for the overlay to be gone. A
        // timeout ends only this helper, and the calling test goes on to its own checks.
        ASSERT_TRUE(pumpUntil([&] {
            auto* s = MyListener::getInstance()->getServer();
            return s && !s->isConnected() && s->getSmartFox()->getQueuedEventCount() == 0 && !hasWaitingLayer();
        }));
    }
};

struct NameCase {
    const char* name;
    const char* email;
    const char* password;
    const char* guest;
    const char* guestPassword;
    // Stored under "server5_account_bind", so it counts for the server with serial 5.
    bool bound;
    // The expected login name, its parts joined by commas.
    const char* want;
};

TEST_F(LoginTest, LoginNameFormsFromTheStoredAccounts) {
    const NameCase cases[] = {
        {"web and guest, not bound", "a@b.c", "pw1", "isandroidabc", "1234567", false, "a@b.c,pw1,isandroidabc,1234567"},
        {"web and guest, bound on this server", "a@b.c", "pw1", "isandroidabc", "1234567", true, "a@b.c,pw1"},
        {"web account only", "a@b.c", "pw1", "", "", false, "a@b.c,pw1"},
        {"channel account, guest stored too", "77@000255.trd", "", "isandroidabc", "1234567", false,
         "77@000255.trd,,000255"},
        {"guest only", "", "", "isandroidabc", "1234567", false, "isandroidabc,1234567"},
    };
    // Has to match the 5 in the binding key written below, and has to be set before the login name
    // is built.
    g_serverSerial = 5;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row writes all the keys again, because the store keeps the values of the row
        // before.
        store()->setStringForKey("email_account", c.email);
        store()->setProtectedStringForKey("password", c.password);
        store()->setStringForKey("tmp_account", c.guest);
        store()->setProtectedStringForKey("tmp_password", c.guestPassword);
        store()->setBoolForKey("server5_account_bind", c.bound);
        store()->setStringForKey("channel_id", "000255");
        connectAndLogin();
        EXPECT_EQ(lastLoginName(), c.want);
    }
}

TEST_F(LoginTest, BindingFlagBelongsToOneServer) {
    store()->setStringForKey("email_account", "a@b.c");
    store()->setProtectedStringForKey("password", "pw1");
    store()->setStringForKey("tmp_account", "isandroidabc");
    store()->setProtectedStringForKey("tmp_password", "1234567");
    store()->setBoolForKey("server5_account_bind", true);
    // The flag was stored for server 5 and the login goes to server 6, so the guest pair is still
    // appended as for an unbound account.
    g_serverSerial = 6;
    connectAndLogin();
    EXPECT_EQ(lastLoginName(), "a@b.c,pw1,isandroidabc,1234567");
}

// Nothing is stored before the first login, so the client has to make up a guest pair, send it
// marked as new and keep it for the second login.
TEST_F(LoginTest, FirstStartMakesAndStoresAGuestAccount) {
    connectAndLogin();
    std::string name = lastLoginName();
    // 24 for the account, 1 for the comma, 7 for the password and 6 for ",isNew", 38 in all. The
    // substr calls below rely on this length, hence the assertion.
    ASSERT_EQ(name.size(), 24u + 1 + 7 + 6) << name;
    // The comma sits at index 24, so the password covers indexes 25 to 31.
    const std::string account = name.substr(0, 24), password = name.substr(25, 7);
    EXPECT_TRUE(isGuestAccount(account)) << name;
    EXPECT_TRUE(isGuestPassword(password)) << name;
    // Joins the comma at index 24 to the tail from index 32, which checks both separators and the
    // marker in one comparison.
    EXPECT_EQ(name.substr(24, 1) + name.substr(32), ",,isNew");
    EXPECT_EQ(store()->getStringForKey("tmp_account"), account);
    EXPECT_EQ(store()->getProtectedStringForKey("tmp_password"), password);
    std::string file = storeFileText();
    EXPECT_NE(file.find(account), std::string::npos);
    // The account name may be readable in the file, but the password must not be, although the
    // protected getter above returns it.
    EXPECT_EQ(file.find(password), std::string::npos) << "guest password stored in clear";

    // The second login takes the stored pair, so the name is the same but without the ",isNew"
    // marker.
    connectAndLogin();
    EXPECT_EQ(lastLoginName(), account + "," + password);
}

TEST_F(LoginTest, GuestAccountsAreDrawnAnewEachTime) {
    std::set<std::string> accounts, passwords;
    for (int i = 0; i < 50; ++i) {
        std::string a = MyListener::makeGuestAccount();
        std::string p = MyListener::makeGuestPassword();
        ASSERT_TRUE(isGuestAccount(a)) << a;
        ASSERT_TRUE(isGuestPassword(p)) << p;
        accounts.insert(a);
        passwords.insert(p);
    }
    // Fifteen free letters make a repeat among 50 even draws practically impossible, so all 50
    // must differ. Seven digits out of nine give only 9^7 = 4,782,969 passwords, so the next check
    // tolerates up to four repeats.
    EXPECT_EQ(accounts.size(), 50u);
    EXPECT_GT(passwords.size(), 45u);
}

TEST_F(LoginTest, LoginSendsTheBuildPasswordAndTheStoredZone) {
    // The loopback server refuses a wrong zone password (error 3) and another zone (error 1).
    connectAndLogin();
    // One user on the server's own list shows that both the zone and its password were accepted.
    EXPECT_TRUE(server->waitUntil([&] { return server->loggedInUsers().size() == 1; }));
    EXPECT_TRUE(popups().empty());
}

TEST_F(LoginTest, DebugLogNeverHoldsCredentials) {
    store()->setStringForKey("email_account", "who@where.cn");
    store()->setProtectedStringForKey("password", "s3cretPw");
    store()->setStringForKey("tmp_account", "isandroidqwertyuiopasdfg");
    store()->setProtectedStringForKey("tmp_password", "8765432");
    // The capture starts after the store has been filled, so it holds what connecting and logging
    // in write to the log.
    eng::LogCapture log;
    connectAndLogin();
    // Asserted before the log is searched: had the credentials not been part of this login, their
    // absence from the log would prove nothing.
    ASSERT_EQ(lastLoginName(), "who@where.cn,s3cretPw,isandroidqwertyuiopasdfg,8765432");
    const std::string password = BuildSettings::getInstance()->game_login_password;
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.find("s3cretPw"), std::string::npos) << line;
        EXPECT_EQ(line.find("8765432"), std::string::npos) << line;
        EXPECT_EQ(line.find("who@where.cn"), std::string::npos) << line;
        // With an empty password the search text would be just two quotes, which can turn up in an
        // ordinary line. The quotes around a real password keep a common word from matching by
        // chance.
        if (!password.empty()) {
            EXPECT_EQ(line.find("\"" + password + "\""), std::string::npos) << line;
        }
    }
}

TEST_F(LoginTest, RefusedConnectionOffersReconnect) {
    MyListener::getInstance()->connect(server->host(), closedPort());
    // The overlay is up as soon as connect() returns, before the outcome is known. waitForLoss()
    // then needs the failure to take it down.
    EXPECT_TRUE(hasWaitingLayer());
    waitForLoss();
    auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("sfs_reconnect_ask"));
    EXPECT_FALSE(boxes[0]->isAutoClose);
    // A box with a closing callback carries no tag, so a later plain pop-up does not find and
    // replace it.
    EXPECT_EQ(boxes[0]->getTag(), eng::Node::INVALID_TAG);

    // Closing it connects again to the stored server, which is up.
    driver->frame();
    // Counted before the tap, so that only a login made after it can satisfy the wait below.
    size_t logins = loginCount();
    driver->tapAt(eng::Vec2(320, 568));
    EXPECT_TRUE(popups().empty());
    ASSERT_TRUE(pumpUntil([&] { return loginCount() > logins; }));
}

// The manual flag works for one loss. disconnect() sets it, the report of that loss stays silent
// and clears it, and the next failure shows the reconnect question again.
TEST_F(LoginTest, ClientRequestedDisconnectIsSilentOnce) {
    connectAndLogin();
    MyListener* l = MyListener::getInstance();
    l->disconnect();
    EXPECT_TRUE(gDisconnectMannual);
    waitForLoss();
    EXPECT_TRUE(popups().empty());
    EXPECT_FALSE(gDisconnectMannual);

    l->connect(server->host(), closedPort());
    waitForLoss();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->label->getString(), g_getText("sfs_reconnect_ask"));
}

// Once the connection is lost, disconnect() has no loss left to announce, so it must leave the
// manual flag clear.
TEST_F(LoginTest, LogoutFromALostConnectionDoesNotSilenceTheNextFailure) {
    connectAndLogin();
    ASSERT_TRUE(server->closeAbruptly(userId));
    waitForLoss();
    ASSERT_EQ(popups().size(), 1u);  // "sfs_kick"
    // Takes the first box away, so that the single box counted below can only come from the
    // refused connection.
    popups()[0]->removeFromParent();

    MyListener::getInstance()->disconnect();  // nothing to disconnect
    EXPECT_FALSE(gDisconnectMannual);
    MyListener::getInstance()->connect(server->host(), closedPort());
    waitForLoss();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->label->getString(), g_getText("sfs_reconnect_ask"));
}

TEST_F(LoginTest, EveryConnectClearsTheManualFlag) {
    connectAndLogin();
    MyListener::getInstance()->disconnect();
    EXPECT_TRUE(gDisconnectMannual);
    // Connecting again before the old client reported anything: a failure of the new attempt shows.
    MyListener::getInstance()->connect(server->host(), closedPort());
    // Checked before any further frame runs, so it is connect() itself that clears the flag and
    // not the report of the earlier disconnect.
    EXPECT_FALSE(gDisconnectMannual);
    waitForLoss();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->label->getString(), g_getText("sfs_reconnect_ask"));
}

TEST_F(LoginTest, ServerClosingTheConnectionOffersReconnectToTheWorld) {
    connectAndLogin();
    // Puts one hero into the cache so that emptying it can be seen. The record has 40 fields, as
    // heroRecord() in PlayerState.h makes them: id 11 first, status 20 at index 5, city 1001 at
    // index 6.
    DataCacheManager::getInstance()->writeHeros2Cache(
        "11,1,Guan,h1,1,20,1001,0,0,100,0,10,10,10,10,10,1,0,1,1,1,1,0,0,0,0,0,1,100,0,50,0,0,0,0,0,0,0,1,0");
    ASSERT_TRUE(server->closeAbruptly(userId));
    waitForLoss();
    auto boxes = popups();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0]->label->getString(), g_getText("sfs_kick"));
    EXPECT_FALSE(boxes[0]->isAutoClose);

    driver->frame();
    size_t logins = loginCount();
    driver->tapAt(eng::Vec2(320, 568));
    // The cache is already empty when the tap returns, before the new login arrives, so no hero of
    // the old session is left while reconnecting.
    EXPECT_TRUE(DataCacheManager::getInstance()->heroList.empty());
    ASSERT_TRUE(pumpUntil([&] { return loginCount() > logins; }));
}

TEST_F(LoginTest, KickWithAWarningShowsTheReasonOnce) {
    connectAndLogin();
    auto p = sfs::SFSObject::newInstance();
    p->putUtfString("server_warning", "Server maintenance at 03:00");
    push("join_zone", p);
    // The push stores the reason before the kick comes. The report of the loss then uses it as the
    // text and clears it.
    EXPECT_EQ(gServerKickReason, "Server maintenance at 03:00");
    ASSERT_TRUE(server->kick(userId, "maintenance"));
    waitForLoss();
    PopBox* box = plainPopup();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->label->getString(), "Server maintenance at 03:00");
    EXPECT_TRUE(box->isAutoClose);
    EXPECT_TRUE(gServerKickReason.empty());
    // 1.9 s and then 0.2 s more, 2.1 s in all, fall on either side of the two seconds a
    // self-closing pop-up stays.
    driver->advance(1.9);
    EXPECT_TRUE(plainPopup());
    driver->advance(0.2);
    EXPECT_FALSE(plainPopup());  // closes by itself; nothing follows
    EXPECT_TRUE(popups().empty());

    // The next loss has no reason left: the plain kick text with the reconnect offer.
    connectAndLogin();
    ASSERT_TRUE(server->closeAbruptly(userId));
    waitForLoss();
    ASSERT_EQ(popups().size(), 1u);
    EXPECT_EQ(popups()[0]->label->getString(), g_getText("sfs_kick"));
}

TEST_F(LoginTest, RefusedLoginRemovesTheOverlayAndSaysSo) {
    // Has to be set before connecting. The test calls connect() directly because no login is going
    // to succeed here.
    refuseLogins = true;
    refuseCode = 2;
    MyListener::getInstance()->connect(server->host(), server->port());
    EXPECT_TRUE(hasWaitingLayer());
    ASSERT_TRUE(pumpUntil([&] { return !hasWaitingLayer(); }));
    PopBox* box = plainPopup();
    ASSERT_TRUE(box);
    EXPECT_TRUE(box->isAutoClose);
    // Only asks that some text is shown; the wording for this code is not fixed by the test.
    EXPECT_FALSE(box->label->getString().empty());
}

} // namespace
} // namespace conntest
