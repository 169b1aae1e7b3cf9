/*
 * Looks up a picture by name and works out its file, its size and the part of the file it takes.
 * Names of sprite frames go to a resolver or to the sprite frame cache; file names are resolved to
 * a path, whose size comes from a quick look at the PNG header or else from a general reader.
 * Sizes found for files are kept by full path and shared by later calls.
 */
#include "platform/ui/Picture.h"

#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"

namespace eng {
namespace ui {

namespace {
// Created at first use, so code that runs during static initialization can already call it.
FrameResolver& frameResolver() {
    static FrameResolver r;
    return r;
}
std::unordered_map<std::string, Size>& sizeCache() {
    static std::unordered_map<std::string, Size> c;
    return c;
}
} // namespace

void setFrameResolver(FrameResolver resolver) { frameResolver() = std::move(resolver); }

void purgePictureCache() { sizeCache().clear(); }

// A kept size is not checked against the file, so a picture rewritten on disk needs this call.
void forgetPicture(const std::string& fullPath) { sizeCache().erase(fullPath); }

bool readPngSize(const std::string& fullPath, Size* out) {
    auto it = sizeCache().find(fullPath);
    if (it != sizeCache().end()) {
        *out = it->second;
        return true;
    }
    FILE* f = std::fopen(fullPath.c_str(), "rb");
    if (!f) return false;
    unsigned char h[24];
    size_t n = std::fread(h, 1, sizeof h, f);
    std::fclose(f);
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // A PNG file starts with 8 signature bytes, then the header chunk's length and, at 12, its
    // name; width and height follow at 16 and 20, high byte first: 00 00 01 2C is 300.
    if (n < 24 || std::memcmp(h, sig, 8) != 0 || std::memcmp(h + 12, "IHDR", 4) != 0) return false;
    auto be32 = [&](int o) {
        return (uint32_t(h[o]) << 24) | (uint32_t(h[o + 1]) << 16) | (uint32_t(h[o + 2]) << 8) | uint32_t(h[o + 3]);
    };
    uint32_t w = be32(16), hh = be32(20);
    if (w == 0 || hh == 0 || w > 65535 || hh > 65535) return false;
    *out = Size(float(w), float(hh));
    sizeCache()[fullPath] = *out;
    return true;
}

Picture loadPicture(const std::string& name, TextureResType type) {
    Picture p;
    p.name = name;
    p.type = type;
    if (name.empty()) return p;
    if (type == TextureResType::PLIST) {
        FrameInfo fi;
        bool found = false;
        // A resolver that is set replaces the cache: a frame it does not find is not looked up
        // there.
        if (frameResolver()) {
            found = frameResolver()(name, &fi);
        } else if (SpriteFrame* f = SpriteFrameCache::getInstance()->getSpriteFrameByName(name)) {
            fi.textureFile = FileUtils::getInstance()->fullPathForFilename(f->getTextureFileName());
            fi.rect = f->getRect();
            fi.rotated = f->isRotated();
            fi.originalSize = f->getOriginalSize().width > 0 ? f->getOriginalSize() : f->getRect().size;
            found = true;
        }
        if (found) {
            p.fullPath = fi.textureFile;
            p.rect = fi.rect;
            p.rotated = fi.rotated;
            p.size = fi.originalSize;
        } else {
            eng::log("picture: no sprite frame \"%s\"", name.c_str());
        }
        return p;
    }
    std::string full = FileUtils::getInstance()->fullPathForFilename(name);
    Size s;
    if (full.empty()) {
        eng::log("picture: file \"%s\" not found", name.c_str());
        return p;
    }
    p.fullPath = full;
    if (!readPngSize(full, &s)) {
        int w = 0, h = 0;
        if (!Texture2D::readImageSize(FileUtils::getInstance()->getDataFromFile(full), &w, &h) || w <= 0 || h <= 0) {
            eng::log("picture: size of \"%s\" unknown (not a readable picture)", name.c_str());
            return p;
        }
        s = Size(float(w), float(h));
        // Kept so that readPngSize answers for this path next time, though its header check failed
        // now.
        sizeCache()[full] = s;
    }
    p.size = s;
    p.rect = Rect(0, 0, s.width, s.height);
    return p;
}

} // namespace ui
} // namespace eng
