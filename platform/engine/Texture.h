#pragma once
// Textures (headless: a picture's file and pixel size) and the texture cache.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>

#include "platform/engine/Ref.h"
#include "platform/engine/Types.h"

namespace eng {

class Texture2D : public Ref {
public:
    // Reads the picture's size from the file data (PNG, JPEG; other kinds are kept with size 0 x 0).
    static Texture2D* createWithData(const std::string& key, const std::string& bytes);
    const std::string& getPath() const { return path_; }
    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSize() const { return Size(static_cast<float>(width_), static_cast<float>(height_)); }
    size_t getDataSize() const { return dataSize_; }

    // Switch of the engine; kept for the game's loading code.
    static void setPVRImagesHavePremultipliedAlpha(bool on);
    static bool getPVRImagesHavePremultipliedAlpha();

    // Pixel size of a picture from its bytes; false for unknown or broken data.
    static bool readImageSize(const std::string& bytes, int* w, int* h);

private:
    Texture2D() = default;
    std::string path_;
    int width_ = 0, height_ = 0;
    size_t dataSize_ = 0;
};

// Key of the encrypted texture archives, in four 32-bit parts.
class TextureArchiveKey {
public:
    static void setKeyPart(int index, unsigned value);
    static void setKey(unsigned k0, unsigned k1, unsigned k2, unsigned k3);
    static unsigned getKeyPart(int index);
    static bool isKeySet();
};

// Pictures by key (the name as given). Asynchronous loads read the file on a worker thread and call back
// on the main thread, always: with the texture, or with nullptr when the picture could not be loaded.
class TextureCache {
public:
    static TextureCache* getInstance();

    Texture2D* addImage(const std::string& path);
    void addImageAsync(const std::string& path, std::function<void(Texture2D*)> callback);
    // Bound to a target: the callback is dropped when the target is gone by then (a screen's pending
    // loads end with the screen). The member form gets the texture (or nullptr) as its argument.
    void addImageAsync(const std::string& path, Ref* target, std::function<void(Texture2D*)> callback);
    void addImageAsync(const std::string& path, Ref* target, SEL_CallFuncO selector);
    // Drops the callbacks of loads of `path` still under way.
    void unbindImageAsync(const std::string& path);
    void unbindAllImageAsync();
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTexture(Texture2D* texture);
    void removeTextureForKey(const std::string& key);
    void removeAllTextures();
    void removeUnusedTextures();
    size_t getTextureCount() const { return textures_.size(); }
    size_t pendingAsyncLoads() const { return pending_; }
    // On: an asynchronous load completes at the earliest in the frame after the one that asked for it,
    // as on a device where decoding takes frames (the client program; off by default, so tests that only
    // pump the main-thread queue see their loads complete).
    void setDeliverAfterFrame(bool on) { deliverAfterFrame_ = on; }
    std::string getCachedTextureInfo() const;

private:
    TextureCache() = default;
    struct Job {
        std::string key;
        std::string fullPath;
        uint64_t generation;
    };
    void worker();
    void finish(uint64_t gen, uint64_t askedFrame, const std::string& path,
                const std::function<void(Texture2D*)>& callback, Texture2D* texture);

    std::unordered_map<std::string, Texture2D*> textures_; // retained
    size_t pending_ = 0;
    uint64_t generation_ = 0; // bumped by unbindAllImageAsync: older callbacks are dropped
    bool deliverAfterFrame_ = false;

    std::mutex mu_;
    std::condition_variable cv_;
    std::deque<Job> jobs_;
    std::thread thread_;
    std::unordered_map<uint64_t, std::function<void(Texture2D*)>> callbacks_;
    std::unordered_map<uint64_t, std::string> callbackPaths_;
    uint64_t nextJob_ = 0;
};

} // namespace eng
