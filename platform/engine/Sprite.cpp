/*
 * Reads sprite sheets into named frames and builds sprites from picture files, textures or those
 * frames. The cache owns one reference to each frame and remembers which names came from which
 * sheet, so a sheet can be dropped as a whole. A frame stores its picture's path and loads the
 * texture when first asked, which happens when a sprite takes the frame. The sprite setters keep
 * texture, file name, source rectangle and content size in step, so changes should go through
 * them.
 */
#include "platform/engine/Sprite.h"

#include <cstdlib>
#include <sstream>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"

namespace eng {

// ---- SpriteFrame ----

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect) {
    // The original size equals the rectangle and the offset is zero, so the frame counts as
    // untrimmed.
    return create(file, rect, false, Vec2::ZERO, rect.size);
}

SpriteFrame* SpriteFrame::create(const std::string& file, const Rect& rect, bool rotated, const Vec2& offset,
                                 const Size& originalSize) {
    // The result is autoreleased: whoever keeps it must retain it, as addSpriteFrame does.
    auto* f = new SpriteFrame();
    f->textureFile_ = file;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    f->originalSize_ = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect) {
    SpriteFrame* f = create(texture ? texture->getPath() : "", rect);
    // Setting the texture here means getTexture() returns this object and never asks the texture
    // cache. A null texture leaves the path empty too, and getTexture() then returns null.
    f->texture_.reset(texture);
    return f;
}

Texture2D* SpriteFrame::getTexture() {
    // Adding a sheet does not load its picture; the first call here does. If loading fails,
    // texture_ stays null and the next call tries again.
    if (!texture_ && !textureFile_.empty()) texture_.reset(TextureCache::getInstance()->addImage(textureFile_));
    return texture_.get();
}

SpriteFrame* SpriteFrame::clone() const {
    SpriteFrame* f = create(textureFile_, rect_, rotated_, offset_, originalSize_);
    // The texture object is shared, not copied. If it has not been loaded yet, the clone loads it
    // through the path when needed.
    f->texture_ = texture_;
    f->name_ = name_;
    return f;
}

// ---- SpriteFrameCache ----

SpriteFrameCache* SpriteFrameCache::getInstance() {
    // The reset hook is registered inside the initialiser, so exactly once. A reset empties the
    // cache but keeps the instance, and pointers to it stay valid.
    static SpriteFrameCache* instance = [] {
        auto* c = new SpriteFrameCache(); // never destroyed: reachable at exit
        Director::addResetHook([] { SpriteFrameCache::getInstance()->removeSpriteFrames(); });
        return c;
    }();
    return instance;
}

namespace {
// Numbers of "{{x,y},{w,h}}" / "{x,y}" in order.
std::vector<float> numbers(const std::string& s) {
    std::vector<float> out;
    const char* p = s.c_str();
    while (*p) {
        if ((*p >= '0' && *p <= '9') || *p == '-' || *p == '+' || *p == '.') {
            char* end = nullptr;
            float v = std::strtof(p, &end);
            // A lone sign or dot is not a number and strtof consumes nothing; without the step
            // forward the loop would never end.
            if (end == p) {
                ++p;
                continue;
            }
            out.push_back(v);
            p = end;
        } else {
            ++p;
        }
    }
    return out;
}

Rect rectFrom(const std::string& s) {
    auto n = numbers(s);
    // Missing or short text gives a zero rectangle instead of a partly filled one; numbers past
    // the fourth are ignored.
    return n.size() >= 4 ? Rect(n[0], n[1], n[2], n[3]) : Rect::ZERO;
}
Vec2 vecFrom(const std::string& s) {
    auto n = numbers(s);
    return n.size() >= 2 ? Vec2(n[0], n[1]) : Vec2::ZERO;
}
Size sizeFrom(const std::string& s) {
    auto n = numbers(s);
    return n.size() >= 2 ? Size(n[0], n[1]) : Size::ZERO;
}

// The trailing slash is kept, so a file name can be appended directly: "ui/a.plist" gives "ui/",
// and a path without a slash gives an empty string.
std::string dirOf(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? "" : path.substr(0, pos + 1);
}
} // namespace

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist) {
    return addSpriteFramesWithFile(plist, "");
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFileIn) {
    // A loaded sheet is not read again, so a second call with a different texture file changes
    // nothing.
    if (isSpriteFramesWithFileLoaded(plist)) return true;
    if (!FileUtils::getInstance()->isFileExist(plist)) {
        eng::log("SpriteFrameCache: no sheet %s", plist.c_str());
        return false;
    }
    VariantMap root = FileUtils::getInstance()->getValueMapFromFile(plist);
    const Variant* framesV = vfind(root, "frames");
    if (!framesV || framesV->getType() != Variant::Type::MAP) {
        eng::log("SpriteFrameCache: %s has no frames", plist.c_str());
        return false;
    }
    const VariantMap& meta = vMap(root, "metadata");
    const int format = vInt(meta, "format", 0);
    std::string textureFile = textureFileIn;
    // The picture is chosen in this order: the caller's path as given, the two metadata names
    // taken relative to the sheet's folder, then the sheet's own path with its extension replaced,
    // so "ui/a.plist" gives "ui/a.png".
    if (textureFile.empty()) {
        std::string named = vString(meta, "realTextureFileName");
        if (named.empty()) named = vString(meta, "textureFileName");
        if (!named.empty()) {
            textureFile = dirOf(plist) + named;
        } else {
            textureFile = plist;
            auto dot = textureFile.find_last_of('.');
            if (dot != std::string::npos) textureFile.erase(dot);
            textureFile += ".png";
        }
    }
    // Creating this entry is what marks the sheet as loaded, even if it holds no frames. The
    // failures above return before it, so those sheets can be tried again.
    auto& names = framesOfFile_[plist];
    for (const auto& kv : framesV->asMap()) {
        if (kv.second.getType() != Variant::Type::MAP) continue;
        const VariantMap& f = kv.second.asMap();
        Rect rect;
        Vec2 offset;
        Size original;
        bool rotated = false;
        // The format decides the field names and types: 0 has separate numeric fields and no
        // rotation flag, 3 has its own names for brace strings, and any other value takes the last
        // branch.
        if (format == 0) {
            rect = Rect(static_cast<float>(vDouble(f, "x")), static_cast<float>(vDouble(f, "y")),
                        static_cast<float>(vDouble(f, "width")), static_cast<float>(vDouble(f, "height")));
            offset = Vec2(static_cast<float>(vDouble(f, "offsetX")), static_cast<float>(vDouble(f, "offsetY")));
            original = Size(static_cast<float>(vDouble(f, "originalWidth")),
                            static_cast<float>(vDouble(f, "originalHeight")));
        } else if (format == 3) {
            rect = rectFrom(vString(f, "textureRect"));
            offset = vecFrom(vString(f, "spriteOffset"));
            original = sizeFrom(vString(f, "spriteSourceSize"));
            rotated = vBool(f, "textureRotated");
        } else {
            rect = rectFrom(vString(f, "frame"));
            offset = vecFrom(vString(f, "offset"));
            original = sizeFrom(vString(f, "sourceSize"));
            rotated = vBool(f, "rotated");
        }
        // A sheet without a usable source size gets the rectangle's size; otherwise a sprite using
        // the frame would have an empty content size.
        if (original.width <= 0 || original.height <= 0) original = rect.size;
        SpriteFrame* frame = SpriteFrame::create(textureFile, rect, rotated, offset, original);
        addSpriteFrame(frame, kv.first);
        names.push_back(kv.first);
    }
    return true;
}

bool SpriteFrameCache::isSpriteFramesWithFileLoaded(const std::string& plist) const {
    return framesOfFile_.count(plist) > 0;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // Retain comes before the release of the old entry: when the same frame is added again under
    // its name, releasing first could destroy it.
    frame->retain();
    frame->setName(name);
    auto it = frames_.find(name);
    if (it != frames_.end()) {
        it->second->release();
        it->second = frame;
    } else {
        frames_[name] = frame;
    }
}

// The pointer is borrowed from the cache, so a caller that keeps it beyond a removal needs its own
// reference.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // Only the cache's reference is given up; a sprite showing the frame holds its own and is not
    // affected.
    it->second->release();
    frames_.erase(it);
}

void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plist) {
    auto it = framesOfFile_.find(plist);
    if (it == framesOfFile_.end()) return;
    for (const auto& n : it->second) removeSpriteFrameByName(n);
    // Forgetting the sheet lets a later addSpriteFramesWithFile() read it again.
    framesOfFile_.erase(it);
}

void SpriteFrameCache::removeSpriteFrames() {
    for (auto& kv : frames_) kv.second->release();
    frames_.clear();
    framesOfFile_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 means the cache is the only owner left.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = frames_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Sprite ----

namespace {
// Shared body of the factories: the sprite is autoreleased only after initFn succeeds. On failure
// it is deleted and null returned; a failed allocation also ends there, as deleting null does
// nothing.
template <class F>
Sprite* make(F&& initFn) {
    auto* s = new (std::nothrow) Sprite();
    if (s && initFn(s)) {
        s->autorelease();
        return s;
    }
    delete s;
    return nullptr;
}
} // namespace

Sprite* Sprite::create() { return make([](Sprite* s) { return s->init(); }); }
Sprite* Sprite::create(const std::string& file) { return make([&](Sprite* s) { return s->initWithFile(file); }); }
Sprite* Sprite::create(const std::string& file, const Rect& rect) {
    return make([&](Sprite* s) {
        // initWithFile() sets the rectangle to the whole picture, so the requested one must be
        // applied afterwards. It is applied even when the picture is missing, which gives the
        // sprite the requested size.
        s->initWithFile(file);
        s->setTextureRect(rect);
        return true;
    });
}
Sprite* Sprite::createWithTexture(Texture2D* t) {
    return make([&](Sprite* s) { return s->initWithTexture(t, Rect(Vec2::ZERO, t ? t->getContentSize() : Size())); });
}
Sprite* Sprite::createWithTexture(Texture2D* t, const Rect& rect) {
    return make([&](Sprite* s) { return s->initWithTexture(t, rect); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* f) {
    if (!f) return nullptr;
    return make([&](Sprite* s) { return s->initWithSpriteFrame(f); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    if (!f) {
        eng::log("Sprite: no sprite frame %s", name.c_str());
        return nullptr;
    }
    Sprite* s = createWithSpriteFrame(f);
    // The name looked up replaces the frame's own name. They differ when one frame was added under
    // two names, since the frame carries only the last.
    if (s) s->frameName_ = name;
    return s;
}

bool Sprite::init() {
    anchorPoint_ = Vec2::ANCHOR_MIDDLE;
    return true;
}

// Succeeds even if the picture cannot be loaded: the sprite then has no texture and zero size, and
// setTexture() has logged the missing file.
bool Sprite::initWithFile(const std::string& file) {
    init();
    setTexture(file);
    return true;
}

bool Sprite::initWithTexture(Texture2D* t, const Rect& rect) {
    init();
    texture_.reset(t);
    file_ = t ? t->getPath() : "";
    setTextureRect(rect);
    return true;
}

bool Sprite::initWithSpriteFrame(SpriteFrame* f) {
    init();
    setSpriteFrame(f);
    return true;
}

void Sprite::setTexture(const std::string& file) {
    // The name is kept even when loading fails, which is how getDescriptionDetails() can report
    // the picture as missing. An empty name clears the picture and logs nothing.
    file_ = file;
    frame_.reset();
    frameName_.clear();
    Texture2D* t = file.empty() ? nullptr : TextureCache::getInstance()->addImage(file);
    if (!t && !file.empty()) eng::log("Sprite: missing picture %s", file.c_str());
    texture_.reset(t);
    // The rectangle returns to the whole picture, so a caller that wants only a part must call
    // setTextureRect() after this.
    setTextureRect(Rect(Vec2::ZERO, t ? t->getContentSize() : Size::ZERO));
}

void Sprite::setTexture(Texture2D* t) {
    texture_.reset(t);
    file_ = t ? t->getPath() : "";
    frame_.reset();
    setTextureRect(Rect(Vec2::ZERO, t ? t->getContentSize() : Size::ZERO));
}

void Sprite::setTextureRect(const Rect& rect) {
    rect_ = rect;
    setContentSize(rect.size);
}

void Sprite::setSpriteFrame(SpriteFrame* f) {
    // A null frame leaves the sprite as it is, so the overload taking a name keeps the current
    // picture when the name is unknown.
    if (!f) return;
    frame_.reset(f);
    frameName_ = f->getName();
    file_ = f->getTextureFileName();
    texture_.reset(f->getTexture());
    // Assigned directly, because setTextureRect() would make the content size that of the trimmed
    // area. A 30x40 rectangle cut from a 50x60 original gives a 50x60 sprite, so trimming does not
    // change its layout.
    rect_ = f->getRect();
    setContentSize(f->getOriginalSize());
}

void Sprite::setSpriteFrame(const std::string& name) {
    setSpriteFrame(SpriteFrameCache::getInstance()->getSpriteFrameByName(name));
}

std::string Sprite::getDescriptionDetails() const {
    std::ostringstream os;
    // The frame name is preferred over the file. A sprite whose picture did not load reads like
    // "file=a.png (missing)".
    if (!frameName_.empty()) os << "frame=" << frameName_;
    else if (!file_.empty()) os << "file=" << file_;
    if (!file_.empty() && !texture_) os << " (missing)";
    return os.str();
}

void Sprite::copyPropertiesFrom(const Node& other) {
    Node::copyPropertiesFrom(other);
    // The cast is unchecked, so other must be a Sprite. Texture and frame are shared with it, not
    // duplicated.
    auto* s = static_cast<const Sprite*>(&other);
    texture_ = s->texture_;
    frame_ = s->frame_;
    file_ = s->file_;
    frameName_ = s->frameName_;
    rect_ = s->rect_;
    flippedX_ = s->flippedX_;
    flippedY_ = s->flippedY_;
}

} // namespace eng
