#pragma once
// Key-value settings store, persisted to "UserDefault.xml" (a plist) in the writable folder on flush.
//
// Protected values (account passwords) are kept in the store only encrypted (AES-256-GCM) with a random
// key held in a separate key file next to it, so the store file never holds them in clear. Protected
// keys ("password" and "tmp_password" from the start, more with addProtectedKey) are protected on every
// set/get of a text; get/setProtectedStringForKey protect any key.
#include <set>
#include <string>

#include "platform/base/Variant.h"

namespace eng {

class UserDefault {
public:
    static UserDefault* getInstance();
    static void destroyInstance(); // forgets what is in memory (not flushed is lost)

    std::string getStringForKey(const std::string& key, const std::string& def = "");
    int getIntegerForKey(const std::string& key, int def = 0);
    bool getBoolForKey(const std::string& key, bool def = false);
    float getFloatForKey(const std::string& key, float def = 0.f);
    double getDoubleForKey(const std::string& key, double def = 0.0);
    void setStringForKey(const std::string& key, const std::string& value);
    void setIntegerForKey(const std::string& key, int value);
    void setBoolForKey(const std::string& key, bool value);
    void setFloatForKey(const std::string& key, float value);
    void setDoubleForKey(const std::string& key, double value);
    void deleteValueForKey(const std::string& key);
    bool hasKey(const std::string& key);
    // Writes the store file; false when it could not be written. Nothing is written when the store
    // holds what it last wrote and the file is still there: a run of changes costs one write.
    bool flush();

    void setProtectedStringForKey(const std::string& key, const std::string& value);
    // A value that cannot be decrypted gives `def` and a log line. A value stored in clear by an older
    // build is returned and stored protected from then on.
    std::string getProtectedStringForKey(const std::string& key, const std::string& def = "");
    void addProtectedKey(const std::string& key);
    bool isProtectedKey(const std::string& key) const { return protectedKeys_.count(key) > 0; }

    // What the store holds for `key` as it would be written (protected values stay encrypted); "" when
    // absent. For tests that check no password is kept in clear.
    std::string getRawStoredText(const std::string& key);
    // The whole store as it would be written by flush().
    std::string getRawStoreText();

    std::string getStoreFilePath() const;
    std::string getKeyFilePath() const;

private:
    UserDefault();
    void load();
    const Variant* find(const std::string& key);
    bool loadKey(bool create);
    std::string encrypt(const std::string& plain);
    bool decrypt(const std::string& stored, std::string* plain);

    bool loaded_ = false;
    std::string dir_;
    VariantMap values_;
    std::string key_; // 32 bytes once loaded
    std::set<std::string> protectedKeys_;
    std::string written_; // the text last written to the store file
};

} // namespace eng
