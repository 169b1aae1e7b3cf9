/*
 * Holds each picture as a key, a byte count and a pixel size read from the file header; no pixels
 * are decoded. A cache shares these objects by the name they were asked for, with one reference of
 * its own on each. A synchronous load does all its work in the call, while an asynchronous one
 * goes through a queue to a single worker thread that only reads bytes, then back to the main
 * thread, where the texture is made and the callback run. The mutex covers the queue and the
 * callback maps; the texture map has no lock and belongs to the main thread.
 */
#include "platform/engine/Texture.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/engine/Scheduler.h"

namespace eng {

namespace {
bool g_pvrPremultiplied = false;
unsigned g_archiveKey[4] = {0, 0, 0, 0};
// Kept apart from the values, since getKeyPart gives 0 for an unset part too and so cannot tell
// whether it was set.
bool g_archiveKeySet[4] = {false, false, false, false};

// Big-endian, so bytes 00 00 01 00 give 256. The casts come before the shifts because a promoted
// signed int could overflow at << 24.
uint32_t be32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t be16(const unsigned char* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

// Gives an empty string for an unreadable file as well as for an empty one; createWithData turns
// both into nullptr.
std::string readAll(const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace

// The outputs count only when the result is true: the JPEG branch stores them before testing for
// zero, so createWithData clears them after a failure.
bool Texture2D::readImageSize(const std::string& bytes, int* w, int* h) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 24 bytes reach just past the size fields: 8 of signature, 4 of chunk length, 4 of "IHDR",
    // then width at 16 and height at 20.
    if (n >= 24 && std::equal(kPng, kPng + 8, p) && std::string(bytes, 12, 4) == "IHDR") {
        uint32_t ww = be32(p + 16), hh = be32(p + 20);
        // A side of 32768 still passes, 32769 does not; the limit also keeps the casts to int from
        // going negative.
        if (ww == 0 || hh == 0 || ww > 1u << 15 || hh > 1u << 15) return false;
        *w = static_cast<int>(ww);
        *h = static_cast<int>(hh);
        return true;
    }
    if (n >= 4 && p[0] == 0xFF && p[1] == 0xD8) { // JPEG: walk the markers to a frame header
        size_t i = 2;
        // Covers the furthest read below, the second byte of the width at i + 8.
        while (i + 9 < n) {
            if (p[i] != 0xFF) return false;
            unsigned char m = p[i + 1];
            // These markers stand alone with no length field, so reading one would take the next
            // marker's bytes for a length.
            if (m == 0xD8 || m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
                i += 2;
                continue;
            }
            // The length counts its own two bytes, so a smaller value is broken data.
            uint16_t len = be16(p + i + 2);
            if (len < 2) return false;
            // C0 to CF are frame headers except C4, C8 and CC. After marker, length and one
            // precision byte come the height at i + 5 and the width at i + 7.
            if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
                *h = be16(p + i + 5);
                *w = be16(p + i + 7);
                return *w > 0 && *h > 0;
            }
            // The marker's two bytes are not part of len: from i = 2 with len = 16 the next marker
            // is at 20.
            i += 2 + len;
        }
    }
    return false;
}

// The result is autoreleased, so whoever keeps it must retain it. Null means there were no bytes;
// an unknown format still gives a texture.
Texture2D* Texture2D::createWithData(const std::string& key, const std::string& bytes) {
    if (bytes.empty()) return nullptr;
    auto* t = new Texture2D();
    t->path_ = key;
    t->dataSize_ = bytes.size();
    if (!readImageSize(bytes, &t->width_, &t->height_)) {
        t->width_ = t->height_ = 0; // compressed archives and others: no size headless
    }
    t->autorelease();
    return t;
}

void Texture2D::setPVRImagesHavePremultipliedAlpha(bool on) { g_pvrPremultiplied = on; }
bool Texture2D::getPVRImagesHavePremultipliedAlpha() { return g_pvrPremultiplied; }

// Parts may arrive in any order; an index outside 0 to 3 is ignored.
void TextureArchiveKey::setKeyPart(int index, unsigned value) {
    if (index < 0 || index > 3) return;
    g_archiveKey[index] = value;
    g_archiveKeySet[index] = true;
}

void TextureArchiveKey::setKey(unsigned k0, unsigned k1, unsigned k2, unsigned k3) {
    setKeyPart(0, k0);
    setKeyPart(1, k1);
    setKeyPart(2, k2);
    setKeyPart(3, k3);
}

unsigned TextureArchiveKey::getKeyPart(int index) { return index >= 0 && index < 4 ? g_archiveKey[index] : 0; }

bool TextureArchiveKey::isKeySet() {
    return g_archiveKeySet[0] && g_archiveKeySet[1] && g_archiveKeySet[2] && g_archiveKeySet[3];
}

// ---- cache ----

TextureCache* TextureCache::getInstance() {
    static TextureCache* instance = [] {
        auto* c = new TextureCache(); // never destroyed: reachable at exit
        // Runs inside the one-time initialiser, so the hook is added once. Callbacks are dropped
        // before the textures are released.
        Director::addResetHook([] {
            TextureCache::getInstance()->unbindAllImageAsync();
            TextureCache::getInstance()->removeAllTextures();
        });
        return c;
    }();
    return instance;
}

// The key is the name as given, not the resolved path, so two names for one file make two entries.
// Failures are not remembered, and the next call tries the disk again.
Texture2D* TextureCache::addImage(const std::string& path) {
    if (path.empty()) return nullptr;
    if (Texture2D* t = getTextureForKey(path)) return t;
    std::string full = FileUtils::getInstance()->fullPathForFilename(path);
    if (full.empty()) return nullptr;
    Texture2D* t = Texture2D::createWithData(path, readAll(full));
    if (!t) return nullptr;
    // The cache's own reference, given back by the remove methods.
    t->retain();
    textures_[path] = t;
    return t;
}

void TextureCache::addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback) {
    const uint64_t gen = generation_;
    const uint64_t askedFrame = Director::getInstance()->getTotalFrames();
    ++pending_;
    auto deliver = [this, gen, askedFrame, path, callback](Texture2D* t) {
        finish(gen, askedFrame, path, callback, t);
    };
    // A hit is delivered through the main-thread queue as well. The texture is looked up again at
    // delivery because it may have been removed by then.
    if (getTextureForKey(path)) {
        Scheduler::getInstance()->performFunctionInMainThread([deliver, path, this] {
            deliver(getTextureForKey(path));
        });
        return;
    }
    // An empty or unresolved name still becomes a job, with no full path, so that its callback
    // gets nullptr by the usual route.
    std::string full = path.empty() ? "" : FileUtils::getInstance()->fullPathForFilename(path);
    // Held until the callback and the job are both stored, so the worker cannot take a job whose
    // callback is not registered yet.
    std::lock_guard<std::mutex> lock(mu_);
    const uint64_t id = nextJob_++;
    callbacks_[id] = [deliver](Texture2D* t) { deliver(t); };
    callbackPaths_[id] = path;
    jobs_.push_back(Job{path, full, id});
    if (!thread_.joinable()) thread_ = std::thread([this] { worker(); });
    cv_.notify_one();
}

void TextureCache::finish(uint64_t gen, uint64_t askedFrame, const std::string& path,
                          const std::function<void(Texture2D*)>& callback, Texture2D* texture) {
    // pending_ is left alone here, as unbindAllImageAsync has already set it to 0.
    if (gen != generation_) return; // dropped by unbindAllImageAsync or a reset
    // Asked in frame 10 and ready in frame 10, the load is queued again and delivered once the
    // count has moved on. The second pass looks the texture up by key, since the pointer may be
    // stale by then.
    if (deliverAfterFrame_ && Director::getInstance()->getTotalFrames() == askedFrame) {
        // Ready within the frame that asked: hand it over in the next one.
        Scheduler::getInstance()->performFunctionInMainThread([this, gen, askedFrame, path, callback] {
            finish(gen, askedFrame, path, callback, getTextureForKey(path));
        });
        return;
    }
    // Lowered before the callback, which then sees a count without its own load and may start new
    // ones.
    if (pending_ > 0) --pending_;
    if (callback) callback(texture);
}

void TextureCache::worker() {
    for (;;) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mu_);
            cv_.wait(lock, [this] { return !jobs_.empty(); });
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Read outside the lock, so a slow disk does not block addImageAsync. The bytes are shared
        // so that copying the queued function does not copy the file.
        auto bytes = std::make_shared<std::string>(job.fullPath.empty() ? std::string() : readAll(job.fullPath));
        // This field carries the load's id from nextJob_, not the generation_ counter that finish
        // compares.
        const uint64_t id = job.generation;
        const std::string key = job.key;
        Scheduler::getInstance()->performFunctionInMainThread([this, id, key, bytes] {
            std::function<void(Texture2D*)> cb;
            {
                // The callback is moved out under the lock but called after it is released: it may
                // call addImageAsync, which takes the same mutex.
                std::lock_guard<std::mutex> lock(mu_);
                auto it = callbacks_.find(id);
                callbackPaths_.erase(id);
                if (it == callbacks_.end()) return;
                cb = std::move(it->second);
                callbacks_.erase(it);
            }
            // Two loads of one name can be under way together; the second finds the first one's
            // texture instead of overwriting a retained entry.
            Texture2D* t = getTextureForKey(key);
            if (!t) {
                t = Texture2D::createWithData(key, *bytes);
                if (t) {
                    t->retain();
                    textures_[key] = t;
                } else {
                    eng::log("TextureCache: could not load %s", key.c_str());
                }
            }
            cb(t);
        });
    }
}

void TextureCache::addImageAsync(const std::string& path, Ref* target, std::function<void(Texture2D*)> callback) {
    if (!target) {
        addImageAsync(path, std::move(callback));
        return;
    }
    // The load does not keep the target alive. If the target is gone, the texture is still cached
    // and only the callback is skipped.
    WeakRef<Ref> weak(target);
    addImageAsync(path, [weak, callback](Texture2D* t) {
        if (Ref* alive = weak.get()) {
            // Holds the target through the call, in case the callback drops its last other
            // reference.
            RefPtr<Ref> keep(alive);
            if (callback) callback(t);
        }
    });
}

void TextureCache::addImageAsync(const std::string& path, Ref* target, SEL_CallFuncO selector) {
    addImageAsync(path, target, [target, selector](Texture2D* t) {
        if (selector) (target->*selector)(t);
    });
}

// The worker may still read the file; its main-thread step then finds no callback and stops before
// finish, so pending_ is lowered here.
void TextureCache::unbindImageAsync(const std::string& path) {
    std::lock_guard<std::mutex> lock(mu_);
    for (auto it = callbackPaths_.begin(); it != callbackPaths_.end();) {
        if (it->second == path) {
            callbacks_.erase(it->first);
            if (pending_ > 0) --pending_;
            it = callbackPaths_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::unbindAllImageAsync() {
    // The new generation stops deliveries that have already left callbacks_ or never entered it,
    // such as cache hits; clearing the maps stops the rest.
    ++generation_;
    pending_ = 0;
    std::lock_guard<std::mutex> lock(mu_);
    callbacks_.clear();
    callbackPaths_.clear();
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = textures_.find(key);
    return it == textures_.end() ? nullptr : it->second;
}

// Searches by pointer because the caller need not know the key; a texture that is not cached is
// left untouched.
void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second == texture) {
            texture->release();
            textures_.erase(it);
            return;
        }
    }
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = textures_.find(key);
    if (it == textures_.end()) return;
    it->second->release();
    textures_.erase(it);
}

void TextureCache::removeAllTextures() {
    // Gives up only the cache's references. Other holders keep their object, and a later addImage
    // of that name makes a new one.
    for (auto& kv : textures_) kv.second->release();
    textures_.clear();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        // A count of 1 is the cache's own reference, so nobody else holds the texture.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::string TextureCache::getCachedTextureInfo() const {
    std::ostringstream os;
    for (auto& kv : textures_)
        os << "\"" << kv.first << "\" " << kv.second->getPixelsWide() << "x" << kv.second->getPixelsHigh() << "\n";
    os << "TextureCache: " << textures_.size() << " textures";
    return os.str();
}

} // namespace eng
