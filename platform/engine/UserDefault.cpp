/*
 * Keeps settings in a map that is read from a plist file on first use and written back as a whole.
 * Setters change memory only; the change reaches the disk with flush. Strings under protected keys
 * are encrypted with AES-256-GCM and sit in the same map as prefixed base64 text, while the random
 * key lives in a file of its own beside the store. Even getters may load or change the map and
 * nothing here locks, so calls from several threads must be serialised by the caller.
 */
#include "platform/engine/UserDefault.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/base/Plist.h"
#include "platform/engine/Director.h"

namespace eng {

namespace {
const char kStoreFile[] = "UserDefault.xml";
const char kKeyFile[] = "UserDefault.key";
// Marks an encrypted value and tells it from clear text. sizeof(kPrefix) - 1 is 5, leaving out the
// terminating zero.
const char kPrefix[] = "enc1:";
// Sizes in bytes of the AES-256 key, the GCM nonce and the GCM tag. They fix the layout of stored
// values, so changing one makes existing values unreadable.
constexpr size_t kKeyLen = 32, kIvLen = 12, kTagLen = 16;

std::string b64encode(const std::string& in) {
    // Four characters for each started group of three bytes, plus one for the zero that
    // EVP_EncodeBlock appends: 29 bytes need 40 + 1. The resize below cuts that zero off.
    std::string out(4 * ((in.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                            reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    out.resize(static_cast<size_t>(n));
    return out;
}

bool b64decode(const std::string& in, std::string* out) {
    if (in.size() % 4 != 0) return false;
    std::string buf(in.size() / 4 * 3 + 1, '\0');
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(&buf[0]),
                            reinterpret_cast<const unsigned char*>(in.data()), static_cast<int>(in.size()));
    if (n < 0) return false;
    // EVP_DecodeBlock counts padding as data. For 29 bytes the text has 40 characters with one
    // "=", so it returns 30 and one byte must go; otherwise the tag at the end of a blob would be
    // shifted.
    size_t pad = 0;
    if (!in.empty() && in.back() == '=') pad++;
    if (in.size() > 1 && in[in.size() - 2] == '=') pad++;
    buf.resize(static_cast<size_t>(n) - pad);
    *out = buf;
    return true;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Lets unique_ptr free the cipher context on every early return of encrypt and decrypt.
struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
} // namespace

// Names whose strings are encrypted from the start; addProtectedKey adds more, and destroyInstance
// keeps the set.
UserDefault::UserDefault() : protectedKeys_{"password", "tmp_password"} {}

UserDefault* UserDefault::getInstance() {
    static UserDefault* instance = [] {
        auto* u = new UserDefault(); // never destroyed: reachable at exit
        Director::addResetHook([] { UserDefault::destroyInstance(); });
        return u;
    }();
    return instance;
}

// Resets the state but not the object, so pointers from getInstance stay valid. Changes not
// flushed are lost, and the next access loads again from the writable path of that time.
void UserDefault::destroyInstance() {
    UserDefault* u = getInstance();
    u->loaded_ = false;
    u->values_.clear();
    u->key_.clear();
    u->dir_.clear();
    u->written_.clear();
}

// Once loaded, the directory stays the one found by load, even if the writable path changes later.
// The name is appended directly, so the path has to end in a separator.
std::string UserDefault::getStoreFilePath() const {
    return (dir_.empty() ? FileUtils::getInstance()->getWritablePath() : dir_) + kStoreFile;
}

std::string UserDefault::getKeyFilePath() const {
    return (dir_.empty() ? FileUtils::getInstance()->getWritablePath() : dir_) + kKeyFile;
}

void UserDefault::load() {
    if (loaded_) return;
    // Set before reading, so a missing or broken file is tried once and not on each access.
    loaded_ = true;
    dir_ = FileUtils::getInstance()->getWritablePath();
    values_.clear();
    std::string xml = readAll(getStoreFilePath());
    // A missing file is normal on a first start and is not logged.
    if (xml.empty()) return;
    Variant root;
    std::string err;
    if (!parsePlist(xml, root, &err) || root.getType() != Variant::Type::MAP) {
        eng::log("UserDefault: store file unreadable, starting empty (%s)", err.c_str());
        return;
    }
    values_ = root.asMap();
}

// Loads first, so getters need not. Use the pointer before the next change to the map, which may
// replace or erase the entry.
const Variant* UserDefault::find(const std::string& key) {
    load();
    return vfind(values_, key);
}

bool UserDefault::hasKey(const std::string& key) { return find(key) != nullptr; }

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    if (isProtectedKey(key)) return getProtectedStringForKey(key, def);
    const Variant* v = find(key);
    return v ? v->asString() : def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    const Variant* v = find(key);
    return v ? v->asInt() : def;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    const Variant* v = find(key);
    return v ? v->asBool() : def;
}

float UserDefault::getFloatForKey(const std::string& key, float def) {
    const Variant* v = find(key);
    return v ? v->asFloat() : def;
}

double UserDefault::getDoubleForKey(const std::string& key, double def) {
    const Variant* v = find(key);
    return v ? v->asDouble() : def;
}

void UserDefault::setStringForKey(const std::string& key, const std::string& value) {
    if (isProtectedKey(key)) {
        setProtectedStringForKey(key, value);
        return;
    }
    load();
    values_[key] = Variant(value);
}

void UserDefault::setIntegerForKey(const std::string& key, int value) {
    load();
    values_[key] = Variant(value);
}

void UserDefault::setBoolForKey(const std::string& key, bool value) {
    load();
    values_[key] = Variant(value);
}

void UserDefault::setFloatForKey(const std::string& key, float value) {
    load();
    // Widening a float to double is exact, so nothing is lost in this step.
    values_[key] = Variant(static_cast<double>(value));
}

void UserDefault::setDoubleForKey(const std::string& key, double value) {
    load();
    values_[key] = Variant(value);
}

void UserDefault::deleteValueForKey(const std::string& key) {
    load();
    values_.erase(key);
}

// Returns the text as held in the map, so for an encrypted value this is the prefixed base64 form
// and not the secret.
std::string UserDefault::getRawStoredText(const std::string& key) {
    const Variant* v = find(key);
    return v ? v->asString() : "";
}

std::string UserDefault::getRawStoreText() {
    load();
    return writePlist(Variant(values_));
}

bool UserDefault::flush() {
    std::string xml = getRawStoreText();
    std::string path = getStoreFilePath();
    std::error_code ec;
    // Skips the write when nothing changed since the last successful one. The file is checked too,
    // so a deleted store is written again; on an error exists gives false through ec and the write
    // goes ahead.
    if (!written_.empty() && xml == written_ && std::filesystem::exists(path, ec)) return true;
    // Written beside the store and then renamed over it, so a failure halfway leaves the old store
    // in place. The inner block closes the file before the rename.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            eng::log("UserDefault: cannot write %s", tmp.c_str());
            return false;
        }
        out << xml;
        if (!out.flush()) return false;
    }
    if (std::rename(tmp.c_str(), path.c_str()) != 0) {
        eng::log("UserDefault: cannot replace %s", path.c_str());
        return false;
    }
    // Remembered only after the rename, so a failed flush is tried in full next time.
    written_ = std::move(xml);
    return true;
}

void UserDefault::addProtectedKey(const std::string& key) { protectedKeys_.insert(key); }

// With create false a missing key is a failure: decrypt asks this way because a new key could not
// open old values. Encrypt passes true.
bool UserDefault::loadKey(bool create) {
    if (key_.size() == kKeyLen) return true;
    // Fixes dir_ first, so the key file ends up beside the store.
    load();
    std::string path = getKeyFilePath();
    std::string k = readAll(path);
    // A file of any other length counts as no key.
    if (k.size() == kKeyLen) {
        key_ = k;
        return true;
    }
    if (!create) return false;
    std::string fresh(kKeyLen, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(&fresh[0]), static_cast<int>(kKeyLen)) != 1) {
        eng::log("UserDefault: no secure random source");
        return false;
    }
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(fresh.data(), static_cast<std::streamsize>(fresh.size()));
        if (!out.flush()) return false;
    }
    // Done under the temporary name; after the rename there would be a moment when the key file
    // had its default permissions.
    chmod(tmp.c_str(), S_IRUSR | S_IWUSR);
    if (std::rename(tmp.c_str(), path.c_str()) != 0) return false;
    // Kept only once the file is in place. Otherwise values could be encrypted with a key that is
    // gone at the next start.
    key_ = fresh;
    return true;
}

// An empty result means failure; a success has at least the prefix, even for empty input.
std::string UserDefault::encrypt(const std::string& plain) {
    if (!loadKey(true)) return {};
    unsigned char iv[kIvLen];
    // GCM must not use the same IV twice with one key, so each call draws a new one and equal
    // texts give different results.
    if (RAND_bytes(iv, kIvLen) != 1) return {};
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> ct(plain.size() + 16);
    unsigned char tag[kTagLen];
    int len = 0, total = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(key_.data());
    // The order counts: the cipher is chosen first, then the IV length, and only then are key and
    // IV passed in.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLen, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_EncryptUpdate(ctx.get(), ct.data(), &len, reinterpret_cast<const unsigned char*>(plain.data()),
                          static_cast<int>(plain.size())) != 1)
        return {};
    total = len;
    if (EVP_EncryptFinal_ex(ctx.get(), ct.data() + total, &len) != 1) return {};
    total += len;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagLen, tag) != 1) return {};
    // Layout is IV, ciphertext, tag, and decrypt cuts it at the same places. "hello" makes 12 + 5
    // + 16 = 33 bytes, 44 characters in base64 and 49 with the prefix.
    std::string blob(reinterpret_cast<char*>(iv), kIvLen);
    blob.append(reinterpret_cast<char*>(ct.data()), static_cast<size_t>(total));
    blob.append(reinterpret_cast<char*>(tag), kTagLen);
    return kPrefix + b64encode(blob);
}

// The caller must have checked the prefix, because it is cut off here unseen.
bool UserDefault::decrypt(const std::string& stored, std::string* plain) {
    std::string blob;
    // The minimum of 28 bytes keeps the subtraction for ctLen from wrapping around.
    if (!b64decode(stored.substr(sizeof(kPrefix) - 1), &blob) || blob.size() < kIvLen + kTagLen) return false;
    if (!loadKey(false)) return false;
    const auto* iv = reinterpret_cast<const unsigned char*>(blob.data());
    const auto* ct = iv + kIvLen;
    const size_t ctLen = blob.size() - kIvLen - kTagLen;
    std::string tag = blob.substr(blob.size() - kTagLen);
    std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
    std::vector<unsigned char> out(ctLen + 16);
    int len = 0, total = 0;
    const auto* key = reinterpret_cast<const unsigned char*>(key_.data());
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kIvLen, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out.data(), &len, ct, static_cast<int>(ctLen)) != 1)
        return false;
    total = len;
    // The tag has to be set before the final call, which checks it. The output is copied to plain
    // only after that check, so the caller gets no unverified text.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagLen, &tag[0]) != 1) return false;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + total, &len) != 1) return false; // tampered or wrong key
    total += len;
    plain->assign(reinterpret_cast<char*>(out.data()), static_cast<size_t>(total));
    return true;
}

void UserDefault::setProtectedStringForKey(const std::string& key, const std::string& value) {
    load();
    if (value.empty()) {
        values_[key] = Variant(std::string()); // nothing to hide; keeps "is there a password" checks simple
        return;
    }
    // The same secret again keeps its stored form (a fresh one would differ by its random IV).
    std::string plain;
    auto held = values_.find(key);
    if (held != values_.end() && held->second.getType() == Variant::Type::STRING) {
        const std::string stored = held->second.asString();
        // Leaving the entry alone also keeps the store text unchanged, so flush has nothing to
        // write.
        if (stored.compare(0, sizeof(kPrefix) - 1, kPrefix) == 0 && decrypt(stored, &plain) && plain == value) return;
    }
    std::string enc = encrypt(value);
    if (enc.empty()) {
        eng::log("UserDefault: could not protect \"%s\"; not stored", key.c_str());
        // A value that cannot be encrypted is not kept in clear; the entry goes, along with any
        // earlier value.
        values_.erase(key);
        return;
    }
    values_[key] = Variant(enc);
}

std::string UserDefault::getProtectedStringForKey(const std::string& key, const std::string& def) {
    const Variant* v = find(key);
    if (!v) return def;
    // Copied because the branch for clear text replaces the entry that v points to.
    std::string stored = v->asString();
    // A stored empty string is a real value and is returned as such, not replaced by def.
    if (stored.empty()) return stored;
    // Text shorter than the prefix compares unequal too, so "abc" counts as clear and decrypt gets
    // at least five characters.
    if (stored.compare(0, sizeof(kPrefix) - 1, kPrefix) != 0) {
        // Written in clear by an older build: keep the player's value, protect it from now on.
        setProtectedStringForKey(key, stored);
        // Saved at once, so the clear text does not wait in the file for the next flush.
        flush();
        return stored;
    }
    std::string plain;
    if (!decrypt(stored, &plain)) {
        eng::log("UserDefault: protected value \"%s\" cannot be read", key.c_str());
        return def;
    }
    return plain;
}

} // namespace eng
