// The network front: the object itself, its connection events and the login request.
#include "core/MyListener.h"

#include <openssl/rand.h>

#include <cstdio>
#include <random>

#include "SFS/QuaymarkServer.h"
#include "core/BuildSettings.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/UserDefault.h"
#include "ui/PopupFunctions.h"

MyListener* MyListener::getInstance() {
    // One per process, never destroyed.
    static MyListener* instance = [] {
        auto* l = new MyListener();
        l->registerCacheHook();
        return l;
    }();
    return instance;
}

void MyListener::registerCacheHook() {
    // Clearing the player's cache also empties the broadcasts and the invitations.
    DataCacheManager::getInstance()->addClearHook([] {
        MyListener* self = MyListener::getInstance();
        self->lampQueue.clear();
        self->inviteList.clear();
    });
}

MyListener::MyListener() = default;
MyListener::~MyListener() = default;

void MyListener::pushLimited(std::deque<VariantMap>& queue, const VariantMap& entry, size_t limit) {
    if (limit > 0) {
        while (queue.size() >= limit) queue.pop_front();
    }
    queue.push_back(entry);
}

void MyListener::resetForTests() {
    worldChatQueue.clear();
    countryChatQueue.clear();
    armyChatQueue.clear();
    privateChatQueue.clear();
    recentChatQueue.clear();
    lampQueue.clear();
    inviteList.clear();
    gServerKickReason.clear();
    resetChannel();
    // A test may have reset the cache with its hooks.
    registerCacheHook();
}

namespace {

// Uniform picks from the system's secure random source (rejection sampling, no modulo bias).
std::string secureRandomChars(const char* alphabet, unsigned alphabetSize, size_t count) {
    std::string out;
    const unsigned limit = 256 - 256 % alphabetSize;
    while (out.size() < count) {
        unsigned char buf[32];
        if (RAND_bytes(buf, sizeof buf) != 1) {
            // The kernel's source, through the standard library.
            eng::log("secure random source failed, using the system device");
            std::random_device dev;
            for (auto& b : buf) b = static_cast<unsigned char>(dev());
        }
        for (unsigned char b : buf) {
            if (b >= limit) continue;
            out.push_back(alphabet[b % alphabetSize]);
            if (out.size() == count) break;
        }
    }
    return out;
}

} // namespace

std::string MyListener::makeGuestAccount() {
    return "isandroid" + secureRandomChars("abcdefghijklmnopqrstuvwxyz", 26, 15);
}

std::string MyListener::makeGuestPassword() {
    // Digits 0 to 8: the form the server has always seen.
    return secureRandomChars("012345678", 9, 7);
}

std::string MyListener::buildLoginNameString() {
    UserInfo::getInstance();  // the chosen server's serial is read with the profile
    auto* store = eng::UserDefault::getInstance();
    const std::string email = store->getStringForKey("email_account");
    const std::string password = store->getProtectedStringForKey("password");
    std::string guest = store->getStringForKey("tmp_account");
    std::string guestPassword = store->getProtectedStringForKey("tmp_password");
    char bindKey[64];
    std::snprintf(bindKey, sizeof bindKey, "server%d_account_bind", g_serverSerial);
    const bool bound = store->getBoolForKey(bindKey, false);

    if (!email.empty() && !password.empty()) {
        if (!bound && !guest.empty()) return email + "," + password + "," + guest + "," + guestPassword;
        return email + "," + password;
    }
    if (!email.empty()) return email + ",," + store->getStringForKey("channel_id");
    if (!guest.empty()) return guest + "," + guestPassword;

    guest = makeGuestAccount();
    guestPassword = makeGuestPassword();
    store->setStringForKey("tmp_account", guest);
    store->setProtectedStringForKey("tmp_password", guestPassword);
    store->flush();
    eng::log("new guest account made");
    return guest + "," + guestPassword + ",isNew";
}

void MyListener::onSFSConnection() {
    // The user name carries passwords: it is never logged.
    const std::string userName = buildLoginNameString();
    const std::string zone = eng::UserDefault::getInstance()->getStringForKey("server_extension");
    sendLoginRequest(userName, BuildSettings::getInstance()->game_login_password, zone);
}

void MyListener::onSFSConnectionLost(const std::string& text, bool reconnect) {
    removeWaitingLayer();
    if (!text.empty()) {
        if (reconnect) g_addPopBox(text, this, callfuncN_selector(BaseListener::reConnect), 0, false);
        else g_addPopBox(text, true);
        return;
    }
    if (gDisconnectMannual) {
        gDisconnectMannual = false;
        return;
    }
    g_addPopBox(g_getText("sfs_reconnect_ask"), this, callfuncN_selector(BaseListener::reConnect), 0, false);
}

void MyListener::onSFSLogin() {}

void MyListener::onSFSLoginLost(const std::string& errorText) {
    // The connect's overlay would otherwise swallow the login screen's touches for ever.
    removeWaitingLayer();
    std::string text = errorText.empty() ? g_getText("sfs_login_error") : errorText;
    g_addPopBox(text, true);
}
