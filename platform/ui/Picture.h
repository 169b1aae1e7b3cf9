#pragma once
// What a widget shows: a picture file or a named sprite frame, with its own size resolved.
// A picture that cannot be found stays named (so dumps and the renderer know what was asked for) with
// a zero size; the widget keeps whatever size it was given.
#include <functional>
#include <string>

#include "platform/engine/Types.h"

namespace eng {
namespace ui {

enum class TextureResType { LOCAL, PLIST };
constexpr TextureResType UI_TEX_TYPE_LOCAL = TextureResType::LOCAL;
constexpr TextureResType UI_TEX_TYPE_PLIST = TextureResType::PLIST;

struct Picture {
    std::string name;                        // file name or frame name as given; empty = none
    TextureResType type = TextureResType::LOCAL;
    std::string fullPath;                    // the picture file found ("" when missing)
    Rect rect;                               // region of the file (a sprite frame's place in its sheet)
    bool rotated = false;                    // sprite frame stored turned in its sheet
    Size size;                               // the picture's own size in points; ZERO when missing

    bool empty() const { return name.empty(); }
    bool found() const { return !fullPath.empty(); }
    bool operator==(const Picture& o) const { return name == o.name && type == o.type; }
    bool operator!=(const Picture& o) const { return !(*this == o); }
};

// Resolves a picture; logs one line when a named picture cannot be found.
Picture loadPicture(const std::string& name, TextureResType type = TextureResType::LOCAL);

// The size of a PNG file (read from its header); false when the file is missing or not a PNG.
bool readPngSize(const std::string& fullPath, Size* out);

// How sprite frames are found: the engine's sprite-frame cache unless replaced (tests). False when absent.
struct FrameInfo {
    std::string textureFile; // full path of the sheet's picture
    Rect rect;
    bool rotated = false;
    Size originalSize;
};
using FrameResolver = std::function<bool(const std::string& frameName, FrameInfo* out)>;
void setFrameResolver(FrameResolver resolver);

// Forgets cached picture sizes (after files changed on disk).
void purgePictureCache();
// Forgets the cached size of one picture file (its full path), after that file was rewritten.
void forgetPicture(const std::string& fullPath);

} // namespace ui
} // namespace eng
