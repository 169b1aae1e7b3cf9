#pragma once
// Raster core on pixman: an RGBA picture, affine transforms, filled rectangles, picture blits and clips.
//
// Every drawing call takes a transform from its own space to device pixels (x right, y down, pixel (i, j)
// covers [i, i+1) x [j, j+1)). A pixel is drawn when its centre falls inside the shape; pictures are sampled
// bilinearly at that centre. Colours are kept premultiplied by alpha inside; PNG files are straight alpha.
#include <pixman.h>

#include <cstdint>
#include <string>
#include <vector>

namespace eng {
namespace render {

// x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static Affine translate(float x, float y) { return {1.f, 0.f, 0.f, 1.f, x, y}; }
    static Affine scale(float sx, float sy) { return {sx, 0.f, 0.f, sy, 0.f, 0.f}; }
    void apply(float x, float y, float* ox, float* oy) const {
        *ox = a * x + c * y + tx;
        *oy = b * x + d * y + ty;
    }
    // (this * o)(p) == this(o(p)).
    Affine operator*(const Affine& o) const;
    float determinant() const { return a * d - b * c; }
    // False (and identity) when the transform squashes everything to a line or a point.
    bool invert(Affine* out) const;
    // How many device pixels one unit of this space spans (geometric mean of the two axes).
    float averageScale() const;
};

// Straight (non-premultiplied) colour, as pictures and widgets give it.
struct RGBA {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr RGBA() = default;
    constexpr RGBA(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_ = 255) : r(r_), g(g_), b(b_), a(a_) {}
    bool operator==(const RGBA& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const RGBA& o) const { return !(*this == o); }
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// A picture in memory, premultiplied ARGB: one native-endian 32-bit word per pixel, alpha in the top
// byte, then red, green, blue (pixman's a8r8g8b8, the format its fast paths take); rows packed, row 0
// at the top. kR..kA are the byte offsets of the channels inside a pixel.
class Image {
public:
    Image() = default;
    Image(int width, int height, RGBA fill = RGBA(0, 0, 0, 0));
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    static constexpr int kA = 0, kR = 1, kG = 2, kB = 3;
#else
    static constexpr int kB = 0, kG = 1, kR = 2, kA = 3;
#endif
    Image(const Image& o);
    Image(Image&& o) noexcept;
    Image& operator=(const Image& o);
    Image& operator=(Image&& o) noexcept;
    ~Image();

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    // Straight colour of a pixel; transparent black outside.
    RGBA pixel(int x, int y) const;
    void setPixel(int x, int y, RGBA c);
    void fill(RGBA c);
    uint8_t* data() {
        touch();
        return px_.data();
    }
    const uint8_t* data() const { return px_.data(); }
    const uint8_t* row(int y) const { return px_.data() + static_cast<size_t>(y) * w_ * 4; }
    uint8_t* row(int y) {
        touch();
        return px_.data() + static_cast<size_t>(y) * w_ * 4;
    }
    // Names these pixels: a new number for every picture made and each time its pixels may have been
    // changed (a move takes the number with the pixels). Equal numbers, equal pixels.
    uint64_t serial() const { return serial_; }
    // The pixels are about to change behind the picture's back (through pixman()).
    void touch();
    // The pixels seen by pixman (sharing this picture's memory), made on first use and kept with the
    // picture; nullptr when empty.
    pixman_image_t* pixman() const;

private:
    int w_ = 0, h_ = 0;
    std::vector<uint8_t> px_;
    mutable pixman_image_t* pix_ = nullptr;
    uint64_t serial_ = 0;
};

// A set of whole device pixels as rectangles.
class Region {
public:
    Region();
    explicit Region(IntRect r);
    Region(const Region& o);
    Region& operator=(const Region& o);
    ~Region();
    bool empty() const;
    IntRect extents() const;
    bool contains(int x, int y) const;
    void unite(const Region& o);
    void intersect(const Region& o);
    // The pixels of `within` not in this region.
    void invertWithin(IntRect within);
    pixman_region32_t* get() { return &r_; }
    const pixman_region32_t* get() const { return &r_; }

private:
    pixman_region32_t r_;
};

// Reads a PNG file (any colour type) into premultiplied RGBA; false with *error set on failure.
bool loadPng(const std::string& path, Image* out, std::string* error = nullptr);
bool loadPngFromMemory(const std::string& bytes, Image* out, std::string* error = nullptr);
// Writes straight-alpha RGBA; false when the file cannot be written.
bool savePng(const Image& img, const std::string& path, std::string* error = nullptr);

// Where drawing may reach: one coverage byte per device pixel (0 = cut off, 255 = drawn). A mask made
// of rectangles (the usual stencil) stays a pixman region; one byte per pixel is kept only once a
// pixel is set one by one.
class Mask {
public:
    Mask() = default;
    Mask(int width, int height, uint8_t fill);
    int width() const { return w_; }
    int height() const { return h_; }
    uint8_t at(int x, int y) const;
    void set(int x, int y, uint8_t v);
    // Opens the pixels of `r` (cut to the mask).
    void open(const Region& r);
    void intersect(const Mask& o);
    void invert();
    // Bounding box of the pixels left open (empty when nothing is); kept until the mask changes.
    IntRect bounds() const;
    // True while the mask is rectangles only.
    bool isRegion() const { return bytes_.empty(); }
    // The open pixels as a region (kept until the mask changes).
    const Region& region() const;
    // A number of the open pixels: equal masks give equal numbers.
    uint64_t fingerprint() const;

private:
    void toBytes();
    int w_ = 0, h_ = 0;
    Region region_;                // the mask while isRegion()
    std::vector<uint8_t> bytes_;   // the mask otherwise
    mutable Region openCache_;
    mutable bool openKnown_ = false;
    mutable IntRect bounds_;
    mutable bool boundsKnown_ = false;
};


// Draws into an Image (colour) or into a Mask (stencil: every drawn pixel opens the mask), through an
// optional clip mask of the same size.
class Painter {
public:
    // How a drawn colour meets what is there: over it, or added to it (light: fire, glow).
    enum class Blend { Over, Add };

    explicit Painter(Image* target);
    // Stencil painting: with alphaThreshold >= 1 every pixel the shape covers opens the mask; below that only
    // pixels whose drawn alpha (0..1) is greater than the threshold do.
    Painter(Mask* target, float alphaThreshold);
    // Records instead of painting: each call folds what it would draw (its arguments, the pictures' serials,
    // the clip's open pixels, the blend) into *record, so the same calls give the same number and paint the
    // same pixels. For a `width` x `height` picture.
    Painter(uint64_t* record, int width, int height);

    void setClip(const Mask* clip) { clip_ = clip; }
    void setBlend(Blend b) { blend_ = b; }
    Blend blend() const { return blend_; }
    const Mask* clip() const { return clip_; }
    int width() const;
    int height() const;
    // The picture painted into; nullptr for stencil painting.
    const Image* target() const { return image_; }

    // The rectangle (x, y, w, h) of the space `xf` maps to device pixels, in colour `c` times `opacity`.
    void fillRect(const Affine& xf, float x, float y, float w, float h, RGBA c, float opacity = 1.f);
    // Region `src` of `img` (image pixels, y down), mapped by `xf` from image pixels to device pixels; tinted
    // by `tint` (multiplied per channel) and faded by `opacity`.
    void drawImage(const Affine& xf, const Image& img, IntRect src, RGBA tint = RGBA(), float opacity = 1.f);
    void drawImage(const Affine& xf, const Image& img, RGBA tint = RGBA(), float opacity = 1.f) {
        drawImage(xf, img, IntRect{0, 0, img.width(), img.height()}, tint, opacity);
    }
    // A frame of `thickness` (in the space of `xf`) just inside the rectangle.
    void strokeRect(const Affine& xf, float x, float y, float w, float h, float thickness, RGBA c,
                    float opacity = 1.f);

private:
    // Device pixel box that the quad (x,y,w,h) under xf can touch, clipped to the target and the clip.
    bool deviceBox(const Affine& xf, float x, float y, float w, float h, IntRect* box) const;
    // The pixels inside `box` whose centres the quad (x,y,w,h) under xf holds, within the clip.
    Region coverage(const Affine& xf, const Affine& inv, float x, float y, float w, float h, IntRect box) const;
    // Stencil painting, one pixel at a time.
    void plotMask(int x, int y, float a);
    void fold(const void* bytes, size_t n);
    void foldClip();

    uint64_t* record_ = nullptr;
    int recordW_ = 0, recordH_ = 0;
    const Mask* clipFolded_ = nullptr;
    uint64_t clipPrint_ = 0;
    Image* image_ = nullptr;
    Mask* mask_ = nullptr;
    float threshold_ = 1.f;
    const Mask* clip_ = nullptr;
    Blend blend_ = Blend::Over;
};

} // namespace render
} // namespace eng
