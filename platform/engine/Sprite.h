#pragma once
// Sprites and sprite frames.
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/engine/Texture.h"

namespace eng {

// A rectangle of a texture, as listed in a sheet plist.
class SpriteFrame : public Ref {
public:
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect);
    static SpriteFrame* create(const std::string& textureFile, const Rect& rect, bool rotated, const Vec2& offset,
                               const Size& originalSize);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect);
    const std::string& getTextureFileName() const { return textureFile_; }
    // The texture, loaded on first use; nullptr when its file is missing.
    Texture2D* getTexture();
    const Rect& getRect() const { return rect_; }
    bool isRotated() const { return rotated_; }
    const Vec2& getOffset() const { return offset_; }
    const Size& getOriginalSize() const { return originalSize_; }
    SpriteFrame* clone() const;
    const std::string& getName() const { return name_; }
    void setName(const std::string& n) { name_ = n; }

private:
    SpriteFrame() = default;
    std::string textureFile_;
    std::string name_;
    RefPtr<Texture2D> texture_;
    Rect rect_;
    bool rotated_ = false;
    Vec2 offset_;
    Size originalSize_;
};

class SpriteFrameCache {
public:
    static SpriteFrameCache* getInstance();

    // Loads every frame of a sheet plist (formats 0-3); the texture is the plist's "metadata" texture
    // file, else the plist's name with ".png". False when the file is missing or not a sheet.
    bool addSpriteFramesWithFile(const std::string& plist);
    bool addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile);
    bool isSpriteFramesWithFileLoaded(const std::string& plist) const;
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    SpriteFrame* getSpriteFrameByName(const std::string& name) const;
    void removeSpriteFrameByName(const std::string& name);
    void removeSpriteFramesFromFile(const std::string& plist);
    void removeSpriteFrames();
    void removeUnusedSpriteFrames();
    size_t getFrameCount() const { return frames_.size(); }

private:
    SpriteFrameCache() = default;
    std::unordered_map<std::string, SpriteFrame*> frames_; // retained
    std::unordered_map<std::string, std::vector<std::string>> framesOfFile_;
};

class Sprite : public Node {
public:
    // An empty sprite: no picture, zero size (an action host or container).
    static Sprite* create();
    // From a picture file. A missing file gives an empty sprite that remembers the name (and a log line),
    // so a screen still builds without its pictures.
    static Sprite* create(const std::string& filename);
    static Sprite* create(const std::string& filename, const Rect& rect);
    static Sprite* createWithTexture(Texture2D* texture);
    static Sprite* createWithTexture(Texture2D* texture, const Rect& rect);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    // nullptr when the frame is not in the cache.
    static Sprite* createWithSpriteFrameName(const std::string& name);

    bool init() override;
    bool initWithFile(const std::string& filename);
    bool initWithTexture(Texture2D* texture, const Rect& rect);
    bool initWithSpriteFrame(SpriteFrame* frame);

    void setTexture(const std::string& filename);
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return texture_.get(); }
    // The picture this sprite shows, as it was asked for (file name or frame's texture file).
    const std::string& getFileName() const { return file_; }
    void setTextureRect(const Rect& rect);
    const Rect& getTextureRect() const { return rect_; }
    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& name);
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    bool isFrameDisplayed(SpriteFrame* frame) const { return frame_.get() == frame; }
    void setFlippedX(bool f) { flippedX_ = f; }
    void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    std::string getTypeName() const override { return "Sprite"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return Sprite::create(); }
    void copyPropertiesFrom(const Node& other) override;

    RefPtr<Texture2D> texture_;
    RefPtr<SpriteFrame> frame_;
    std::string file_;
    std::string frameName_;
    Rect rect_;
    bool flippedX_ = false, flippedY_ = false;
};

} // namespace eng
