/*
 * Draws in software on top of pixman and libpng, with transforms, premultiplied pictures, clip
 * regions and masks as its parts. A Painter works in one of three modes, set by its constructor:
 * it composites into an Image, opens pixels of a Mask, or folds the arguments of its calls into a
 * running hash without drawing. To draw, it bounds the transformed shape by a device box, finds
 * the covered pixels by mapping their centres back through the inverse transform, cuts them with
 * the clip and passes the region to pixman. Pictures carry serial numbers, so a hash can stand for
 * their contents.
 */
#include "platform/render/Raster.h"

#include <png.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

namespace eng {
namespace render {

// ---- Affine ----

Affine Affine::operator*(const Affine& o) const {
    // The product applies `o` first and this transform second, with x' = a*x + c*y + tx and y' =
    // b*x + d*y + ty. A scale by 2 times a move by (3, 0) therefore ends with tx = 6.
    Affine r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
}

bool Affine::invert(Affine* out) const {
    double det = static_cast<double>(a) * d - static_cast<double>(b) * c;
    // A flattened shape has no inverse. The limit is absolute, so an even scale below about 1e-6
    // counts as flat too. The output is then the identity, which is no inverse: go by the returned
    // false.
    if (std::fabs(det) < 1e-12) {
        *out = Affine();
        return false;
    }
    double id = 1.0 / det;
    Affine r;
    r.a = static_cast<float>(d * id);
    r.b = static_cast<float>(-b * id);
    r.c = static_cast<float>(-c * id);
    r.d = static_cast<float>(a * id);
    // The move is undone through the inverted linear part: with a = d = 2 and tx = 6, id is 0.25
    // and the new tx is -12 * 0.25 = -3.
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * id);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * id);
    *out = r;
    return true;
}

// The square root of the area factor: scales of 4 and 9 give 6. The absolute value is for mirrored
// transforms, whose determinant is negative.
float Affine::averageScale() const { return std::sqrt(std::fabs(determinant())); }

// ---- Image ----

namespace {
// Serials start at 1 and are unique within the process. Relaxed order is enough, because just the
// number has to be unique and no other memory is published with it.
uint64_t nextSerial() {
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// 64-bit FNV-1a, eight bytes a step where it can.
constexpr uint64_t kFoldStart = 14695981039346656037ull;
// Passing the last result back in as `h` chains calls. Words are cut from the start of each call,
// so the same bytes folded in other portions can give another value: keep the portions the same on
// both sides of a comparison.
uint64_t foldBytes(uint64_t h, const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    for (; n >= 8; n -= 8, p += 8) {
        uint64_t w;
        // Copied rather than read through a cast pointer, since `p` need not be aligned for a
        // 64-bit word.
        std::memcpy(&w, p, 8);
        h = (h ^ w) * 1099511628211ull;
    }
    for (; n > 0; --n, ++p) h = (h ^ *p) * 1099511628211ull;
    return h;
}
} // namespace

void Image::touch() { serial_ = nextSerial(); }

// Negative sizes become 0 and give an empty picture. The byte count is multiplied in size_t, so a
// large picture does not overflow an int on the way.
Image::Image(int width, int height, RGBA fillColour)
    : w_(std::max(0, width)), h_(std::max(0, height)), px_(static_cast<size_t>(w_) * h_ * 4), serial_(nextSerial()) {
    if (fillColour.a != 0) fill(fillColour); // zeros are there already
}

// pixman's view points into px_, so a copy gets its own view and a move takes the view with the memory.
Image::Image(const Image& o) : w_(o.w_), h_(o.h_), px_(o.px_), serial_(nextSerial()) {}
Image::Image(Image&& o) noexcept : w_(o.w_), h_(o.h_), px_(std::move(o.px_)), pix_(o.pix_), serial_(o.serial_) {
    // Without this both destructors would release the same view. The new picture keeps the serial,
    // as its pixels are the same ones; the emptied source gets a fresh one.
    o.pix_ = nullptr;
    o.w_ = o.h_ = 0;
    o.serial_ = nextSerial();
}
Image& Image::operator=(const Image& o) {
    // Copies first and then moves the copy in, so this picture stays as it was if the copy fails
    // for lack of memory. The result has a new serial although its pixels equal those of `o`.
    if (this != &o) *this = Image(o);
    return *this;
}
Image& Image::operator=(Image&& o) noexcept {
    if (this != &o) {
        if (pix_) pixman_image_unref(pix_);
        w_ = o.w_;
        h_ = o.h_;
        px_ = std::move(o.px_);
        pix_ = o.pix_;
        serial_ = o.serial_;
        o.pix_ = nullptr;
        o.w_ = o.h_ = 0;
        o.serial_ = nextSerial();
    }
    return *this;
}
Image::~Image() {
    if (pix_) pixman_image_unref(pix_);
}

pixman_image_t* Image::pixman() const {
    // The view is made on first use and kept. It borrows the memory of px_ and does not own it, so
    // px_ must not be reallocated while the view lives. An empty picture gives null.
    if (!pix_ && !empty())
        pix_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, w_, h_,
                                        reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(px_.data())), w_ * 4);
    return pix_;
}

RGBA Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return RGBA(0, 0, 0, 0);
    const uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    uint8_t a = p[kA];
    if (a == 0) return RGBA(0, 0, 0, 0);
    if (a == 255) return RGBA(p[kR], p[kG], p[kB], 255);
    // Back from premultiplied to straight colour, rounded: a stored 64 at alpha 128 gives (64 *
    // 255 + 64) / 128 = 128. The limit of 255 matters when a stored colour byte is larger than its
    // alpha.
    auto un = [a](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + a / 2) / a)); };
    return RGBA(un(p[kR]), un(p[kG]), un(p[kB]), a);
}

namespace {
// Packs a straight colour as the native 32-bit word of PIXMAN_a8r8g8b8, alpha in the top byte,
// each colour scaled by alpha with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
uint32_t premultipliedWord(RGBA c) {
    auto pm = [&](uint8_t v) { return static_cast<uint32_t>((v * c.a + 127) / 255); };
    return static_cast<uint32_t>(c.a) << 24 | pm(c.r) << 16 | pm(c.g) << 8 | pm(c.b);
}
} // namespace

void Image::setPixel(int x, int y, RGBA c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    // The new serial makes later recordings of this picture differ from those made before the
    // change. A write outside the picture has already returned and leaves the serial alone.
    touch();
    uint32_t word = premultipliedWord(c);
    std::memcpy(&px_[(static_cast<size_t>(y) * w_ + x) * 4], &word, 4);
}

void Image::fill(RGBA c) {
    if (px_.empty()) return;
    touch();
    uint32_t word = premultipliedWord(c);
    uint32_t* p = reinterpret_cast<uint32_t*>(px_.data());
    std::fill(p, p + px_.size() / 4, word);
}

// ---- PNG ----

namespace {

// Shared second half of both loaders. It expects a png_image whose header has been read and frees
// it on each way out; `out` is assigned on success alone.
bool finishRead(png_image& pi, Image* out, std::string* error) {
    if (PNG_IMAGE_FAILED(pi)) {
        if (error) *error = pi.message;
        png_image_free(&pi);
        return false;
    }
    // Tested on the header's numbers before the buffer is allocated: at the limit of 16384 by
    // 16384 the RGBA bytes already take 1 GiB.
    if (pi.width == 0 || pi.height == 0 || pi.width > 16384 || pi.height > 16384) {
        if (error) *error = "picture size out of range";
        png_image_free(&pi);
        return false;
    }
    // Asks libpng to convert whatever the file holds to 8-bit straight RGBA, so a single layout
    // has to be premultiplied below.
    pi.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> buf(PNG_IMAGE_SIZE(pi));
    int ok = png_image_finish_read(&pi, nullptr, buf.data(), 0, nullptr);
    if (!ok) {
        if (error) *error = pi.message;
        png_image_free(&pi);
        return false;
    }
    Image img(static_cast<int>(pi.width), static_cast<int>(pi.height));
    uint8_t* d = img.data();
    for (size_t i = 0; i < buf.size(); i += 4) {
        uint32_t word = premultipliedWord(RGBA(buf[i], buf[i + 1], buf[i + 2], buf[i + 3]));
        std::memcpy(d + i, &word, 4);
    }
    png_image_free(&pi);
    *out = std::move(img);
    return true;
}

} // namespace

bool loadPng(const std::string& path, Image* out, std::string* error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    // The simplified libpng interface wants the struct zeroed and its version filled in before the
    // read begins.
    pi.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&pi, path.c_str())) {
        if (error) *error = pi.message;
        png_image_free(&pi);
        return false;
    }
    return finishRead(pi, out, error);
}

bool loadPngFromMemory(const std::string& bytes, Image* out, std::string* error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    // Empty data never reaches libpng, so pi.message is still blank then and the error text is
    // supplied here.
    if (bytes.empty() || !png_image_begin_read_from_memory(&pi, bytes.data(), bytes.size())) {
        if (error) *error = bytes.empty() ? "no data" : pi.message;
        png_image_free(&pi);
        return false;
    }
    return finishRead(pi, out, error);
}

bool savePng(const Image& img, const std::string& path, std::string* error) {
    if (img.empty()) {
        if (error) *error = "empty picture";
        return false;
    }
    // PNG holds straight colour, so the pixels go through pixel() to undo the premultiplying.
    // Fully transparent ones are written as 0, 0, 0, 0 whatever colour they were set with.
    std::vector<uint8_t> straight(static_cast<size_t>(img.width()) * img.height() * 4);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            RGBA c = img.pixel(x, y);
            uint8_t* p = &straight[(static_cast<size_t>(y) * img.width() + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
    pi.version = PNG_IMAGE_VERSION;
    pi.width = static_cast<png_uint_32>(img.width());
    pi.height = static_cast<png_uint_32>(img.height());
    pi.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&pi, path.c_str(), 0, straight.data(), 0, nullptr)) {
        if (error) *error = pi.message;
        png_image_free(&pi);
        return false;
    }
    png_image_free(&pi);
    return true;
}

// ---- Region ----

Region::Region() { pixman_region32_init(&r_); }
Region::Region(IntRect r) {
    if (r.empty()) pixman_region32_init(&r_);
    else pixman_region32_init_rect(&r_, r.x, r.y, static_cast<unsigned>(r.w), static_cast<unsigned>(r.h));
}
Region::Region(const Region& o) {
    // pixman copies into a region that is already initialised, hence the init first. The
    // assignment below can copy straight over its existing region.
    pixman_region32_init(&r_);
    pixman_region32_copy(&r_, &o.r_);
}
Region& Region::operator=(const Region& o) {
    if (this != &o) pixman_region32_copy(&r_, &o.r_);
    return *this;
}
Region::~Region() { pixman_region32_fini(&r_); }

bool Region::empty() const { return !pixman_region32_not_empty(const_cast<pixman_region32_t*>(&r_)); }

IntRect Region::extents() const {
    if (empty()) return IntRect{};
    const pixman_box32_t* e = pixman_region32_extents(const_cast<pixman_region32_t*>(&r_));
    // pixman's x2 and y2 lie one past the last pixel, so plain differences give the size: a box
    // from (2, 3) to (5, 7) is 3 wide and 4 high.
    return IntRect{e->x1, e->y1, e->x2 - e->x1, e->y2 - e->y1};
}

bool Region::contains(int x, int y) const {
    return pixman_region32_contains_point(const_cast<pixman_region32_t*>(&r_), x, y, nullptr);
}

void Region::unite(const Region& o) { pixman_region32_union(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_)); }
void Region::intersect(const Region& o) {
    pixman_region32_intersect(&r_, &r_, const_cast<pixman_region32_t*>(&o.r_));
}

// Leaves `within` minus the old region; whatever lay outside `within` is gone afterwards. A
// negative size counts as 0.
void Region::invertWithin(IntRect within) {
    pixman_box32_t b{within.x, within.y, within.x + std::max(0, within.w), within.y + std::max(0, within.h)};
    pixman_region32_t out;
    pixman_region32_init(&out);
    pixman_region32_inverse(&out, &r_, &b);
    pixman_region32_copy(&r_, &out);
    pixman_region32_fini(&out);
}

namespace {

// Rows of runs (one box per run) to a region.
class RunBuilder {
public:
    // Runs are half open, x1 being the first pixel after the run. Empty or reversed ones are
    // dropped here, so callers can pass the ends they found without testing them.
    void add(int x0, int x1, int y) {
        if (x1 > x0) boxes_.push_back(pixman_box32_t{x0, y, x1, y + 1});
    }
    // With no runs the default empty region is returned. Initialising `r` a second time leaks
    // nothing, since an empty region owns no allocated memory.
    Region build() {
        Region r;
        if (!boxes_.empty())
            pixman_region32_init_rects(r.get(), boxes_.data(), static_cast<int>(boxes_.size()));
        return r;
    }

private:
    std::vector<pixman_box32_t> boxes_;
};

// Writes `v` wherever the region covers the w by h array and leaves the other bytes as they are.
// Boxes are cut to the array first, so a region may reach beyond it.
void paintBytes(const Region& r, int w, int h, std::vector<uint8_t>& bytes, uint8_t v) {
    int n = 0;
    const pixman_box32_t* b = pixman_region32_rectangles(const_cast<pixman_region32_t*>(r.get()), &n);
    for (int i = 0; i < n; ++i) {
        int x0 = std::max(0, b[i].x1), x1 = std::min(w, b[i].x2);
        for (int y = std::max(0, b[i].y1); y < std::min(h, b[i].y2); ++y)
            if (x1 > x0) std::memset(&bytes[static_cast<size_t>(y) * w + x0], v, static_cast<size_t>(x1 - x0));
    }
}

} // namespace

// ---- Mask ----

Mask::Mask(int width, int height, uint8_t fillValue) : w_(std::max(0, width)), h_(std::max(0, height)) {
    // A mask is held either as a region of fully open pixels or as one coverage byte per pixel.
    // Fully shut (0) and fully open (255) fit the compact region form; a value between them needs
    // bytes.
    if (fillValue == 255) region_ = Region(IntRect{0, 0, w_, h_});
    else if (fillValue != 0 && w_ > 0 && h_ > 0) bytes_.assign(static_cast<size_t>(w_) * h_, fillValue);
}

// The position must lie inside the mask, as the byte form indexes with it directly.
uint8_t Mask::at(int x, int y) const {
    if (isRegion()) return region_.contains(x, y) ? 255 : 0;
    return bytes_[static_cast<size_t>(y) * w_ + x];
}

// Switches to the byte form with the same coverage, 255 inside the region and 0 outside. No method
// here switches back, so callers avoid it where the region form will do.
void Mask::toBytes() {
    if (!isRegion() || w_ <= 0 || h_ <= 0) return;
    bytes_.assign(static_cast<size_t>(w_) * h_, 0);
    paintBytes(region_, w_, h_, bytes_, 255);
    region_ = Region();
}

void Mask::set(int x, int y, uint8_t v) {
    // A write that changes nothing returns before the switch to bytes, so the mask keeps its
    // region form and its cached results.
    if (isRegion() && at(x, y) == v) return;
    toBytes();
    bytes_[static_cast<size_t>(y) * w_ + x] = v;
    boundsKnown_ = openKnown_ = false;
}

void Mask::open(const Region& r) {
    if (r.empty()) return;
    boundsKnown_ = openKnown_ = false;
    // Cut to the mask's rectangle before it is added, so that the region form never extends past
    // the mask and extents() can serve as the bounds.
    Region in = r;
    in.intersect(Region(IntRect{0, 0, w_, h_}));
    if (isRegion()) region_.unite(in);
    else paintBytes(in, w_, h_, bytes_, 255);
}

void Mask::intersect(const Mask& o) {
    // Masks of different sizes have no common pixels to compare; this one is then left unchanged.
    if (o.w_ != w_ || o.h_ != h_) return;
    boundsKnown_ = openKnown_ = false;
    if (isRegion() && o.isRegion()) {
        region_.intersect(o.region_);
        return;
    }
    // With bytes on either side the smaller coverage wins at each pixel: 100 against 255 stays
    // 100, and against 0 it becomes 0.
    toBytes();
    if (o.isRegion()) {
        std::vector<uint8_t> other(bytes_.size(), 0);
        paintBytes(o.region_, w_, h_, other, 255);
        for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = std::min(bytes_[i], other[i]);
    } else {
        for (size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = std::min(bytes_[i], o.bytes_[i]);
    }
}

// The region form takes the complement inside the mask's rectangle; the byte form mirrors the
// value, so 55 becomes 200.
void Mask::invert() {
    boundsKnown_ = openKnown_ = false;
    if (isRegion()) region_.invertWithin(IntRect{0, 0, w_, h_});
    else
        for (auto& v : bytes_) v = static_cast<uint8_t>(255 - v);
}

IntRect Mask::bounds() const {
    // The result is cached, so each method that changes coverage has to clear boundsKnown_, and
    // openKnown_ for region() likewise.
    if (boundsKnown_) return bounds_;
    boundsKnown_ = true;
    if (isRegion()) return bounds_ = region_.extents();
    bounds_ = IntRect{};
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    for (int y = 0; y < h_; ++y) {
        const uint8_t* r = &bytes_[static_cast<size_t>(y) * w_];
        for (int x = 0; x < w_; ++x)
            if (r[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    // x1 is still -1 when no byte was above 0, which leaves the empty rectangle. The ends are
    // inclusive here, hence the + 1: a single open pixel at x = 4 gives width 1.
    if (x1 >= 0) bounds_ = IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return bounds_;
}

// The size goes in first, so that the same 16 bytes seen as 2 by 8 and as 4 by 4 differ. The hash
// follows the form held: equal coverage kept as a region and as bytes gives different values,
// which costs a match but does not confuse two masks.
uint64_t Mask::fingerprint() const {
    uint64_t h = kFoldStart;
    const int size[2] = {w_, h_};
    h = foldBytes(h, size, sizeof size);
    if (!isRegion()) return foldBytes(h, bytes_.data(), bytes_.size());
    int n = 0;
    const pixman_box32_t* boxes = pixman_region32_rectangles(const_cast<pixman_region32_t*>(region_.get()), &n);
    return foldBytes(h, boxes, sizeof(pixman_box32_t) * static_cast<size_t>(std::max(0, n)));
}

const Region& Mask::region() const {
    // The reference points into this mask, either at the region itself or at a cache that is
    // rebuilt after a change, so do not hold it across changes.
    if (isRegion()) return region_;
    if (!openKnown_) {
        // Stencil coverage is all or nothing, so the open pixels clip exactly as runs.
        RunBuilder runs;
        for (int y = 0; y < h_; ++y) {
            const uint8_t* r = &bytes_[static_cast<size_t>(y) * w_];
            // Skips shut pixels, then open ones. Coverage 0 1 1 0 1 gives the runs 1 to 3 and 4 to
            // 5; shut pixels at the end of a row give an empty run, which add() drops.
            for (int x = 0; x < w_;) {
                while (x < w_ && !r[x]) ++x;
                int s = x;
                while (x < w_ && r[x]) ++x;
                runs.add(s, x, y);
            }
        }
        openCache_ = runs.build();
        openKnown_ = true;
    }
    return openCache_;
}

// ---- Painter ----

namespace {

// NaN comes out as 0, because std::max keeps its first argument when the comparison fails.
float clamp01(float v) { return std::min(1.f, std::max(0.f, v)); }
uint8_t toByte(float v) { return static_cast<uint8_t>(std::lround(clamp01(v) * 255.f)); }

// Takes over the one reference that a pixman create call returns and drops it at the end of the
// scope. Copying is barred because two owners would release it twice; null is allowed.
struct PixmanRef {
    pixman_image_t* p = nullptr;
    explicit PixmanRef(pixman_image_t* i = nullptr) : p(i) {}
    PixmanRef(const PixmanRef&) = delete;
    PixmanRef& operator=(const PixmanRef&) = delete;
    ~PixmanRef() {
        if (p) pixman_image_unref(p);
    }
};

// A solid colour from premultiplied bytes (pixman keeps 16 bits and reads back the high byte).
pixman_image_t* solid(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // 257 spreads a byte evenly over 16 bits: 255 becomes 65535, and 128 becomes 0x8080, whose
    // high byte is 128 again.
    pixman_color_t c{static_cast<uint16_t>(r * 257), static_cast<uint16_t>(g * 257), static_cast<uint16_t>(b * 257),
                     static_cast<uint16_t>(a * 257)};
    return pixman_image_create_solid_fill(&c);
}

// `sdx`, `sdy`: where the source stands against the destination when it has no transform of its own.
void composite(pixman_image_t* dst, pixman_op_t op, pixman_image_t* src, pixman_image_t* mask, const Region& where,
               int sdx = 0, int sdy = 0) {
    // The composited rectangle is merely the extents; the clip gives the shape its outline. Source
    // coordinates start from device coordinates, so a transform on the source has to map device
    // pixels to picture pixels. The clip is removed at the end because the destination view is
    // kept by its image for later draws.
    IntRect e = where.extents();
    pixman_image_set_clip_region32(dst, const_cast<pixman_region32_t*>(where.get()));
    pixman_image_composite32(op, src, mask, dst, e.x + sdx, e.y + sdy, e.x, e.y, e.x, e.y, e.w, e.h);
    pixman_image_set_clip_region32(dst, nullptr);
}

} // namespace

// The serial is renewed once here for everything this painter will draw; the drawing calls do not
// renew it.
Painter::Painter(Image* target) : image_(target) {
    if (image_) image_->touch();
}
Painter::Painter(Mask* target, float alphaThreshold) : mask_(target), threshold_(alphaThreshold) {}
Painter::Painter(uint64_t* record, int width, int height) : record_(record), recordW_(width), recordH_(height) {}

int Painter::width() const { return record_ ? recordW_ : image_ ? image_->width() : mask_ ? mask_->width() : 0; }
int Painter::height() const { return record_ ? recordH_ : image_ ? image_->height() : mask_ ? mask_->height() : 0; }

void Painter::fold(const void* bytes, size_t n) { *record_ = foldBytes(*record_, bytes, n); }

// Folds the clip's contents rather than its address, together with the blend mode. The print is
// reused while the pointer stays the same, so a clip must not change while it is set on a
// recording painter.
void Painter::foldClip() {
    // Clips live through a whole pass, so one is read once however many calls it holds.
    if (clip_ && clip_ != clipFolded_) {
        clipFolded_ = clip_;
        clipPrint_ = clip_->fingerprint();
    }
    const uint64_t c[2] = {clip_ ? clipPrint_ : 0, static_cast<uint64_t>(blend_)};
    fold(c, sizeof c);
}

// Finds the whole-pixel box around the transformed rectangle, cut to the target and to the clip's
// bounds. False means there is nothing to draw, and `box` is then left untouched.
bool Painter::deviceBox(const Affine& xf, float x, float y, float w, float h, IntRect* box) const {
    float xs[4], ys[4];
    xf.apply(x, y, &xs[0], &ys[0]);
    xf.apply(x + w, y, &xs[1], &ys[1]);
    xf.apply(x, y + h, &xs[2], &ys[2]);
    xf.apply(x + w, y + h, &xs[3], &ys[3]);
    float minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
    float miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
    if (!std::isfinite(minx) || !std::isfinite(maxx) || !std::isfinite(miny) || !std::isfinite(maxy)) return false;
    // floor and ceil take in partly covered pixels, so edges at 2.3 and 5.1 give pixels 2 to 6,
    // the end not included. The box is a search range; coverage() decides by pixel centres.
    int x0 = std::max(0, static_cast<int>(std::floor(std::max(minx, -1.f))));
    int y0 = std::max(0, static_cast<int>(std::floor(std::max(miny, -1.f))));
    int x1 = std::min(width(), static_cast<int>(std::ceil(std::min(maxx, 1e8f))));
    int y1 = std::min(height(), static_cast<int>(std::ceil(std::min(maxy, 1e8f))));
    if (clip_) {
        IntRect cb = clip_->bounds();
        if (cb.empty()) return false;
        x0 = std::max(x0, cb.x);
        y0 = std::max(y0, cb.y);
        x1 = std::min(x1, cb.x + cb.w);
        y1 = std::min(y1, cb.y + cb.h);
    }
    if (x1 <= x0 || y1 <= y0) return false;
    *box = IntRect{x0, y0, x1 - x0, y1 - y0};
    return true;
}

namespace {

// First p in [lo, hi) for which `pred` is false, `pred` being true and then false along the range.
template <class Pred>
int firstFalse(int lo, int hi, Pred pred) {
    // Binary search: everything below `lo` is known to pass and everything from `hi` on to fail.
    // If the whole range passes, the original `hi` comes back.
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        if (pred(mid)) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

// Narrows [*s, *e) to the p where minV <= f(p) < maxV; f rises (slope >= 0) or falls along p. f is
// evaluated as the pixel test does, so the ends found are the pixels that test would keep.
template <class F>
void keepWithin(int lo, int hi, F f, float slope, float minV, float maxV, int* s, int* e) {
    // `a` is the first pixel inside the limits and `b` the first one past them; a falling f meets
    // maxV first, so the tests change places. With f(p) = p + 0.5 and limits 2 and 4 the result is
    // pixels 2 and 3. A slope of 0 gives the whole range or nothing.
    int a, b;
    if (slope >= 0.f) {
        a = firstFalse(lo, hi, [&](int p) { return f(p) < minV; });
        b = firstFalse(lo, hi, [&](int p) { return f(p) < maxV; });
    } else {
        a = firstFalse(lo, hi, [&](int p) { return !(f(p) < maxV); });
        b = firstFalse(lo, hi, [&](int p) { return f(p) >= minV; });
    }
    *s = std::max(*s, a);
    *e = std::min(*e, b);
}

} // namespace

// `inv` has to be the inverse of `xf`, and `box` the one deviceBox() found for the same rectangle.
// A shape that meets no pixel centre gives an empty region: one from 2.6 to 3.4 lies between the
// centres 2.5 and 3.5.
Region Painter::coverage(const Affine& xf, const Affine& inv, float x, float y, float w, float h, IntRect box) const {
    // A pixel is in when its centre maps inside; along a row (or a column) each edge's test changes
    // once, so the runs are found by searching, not by testing every pixel.
    const int x0 = box.x, x1 = box.x + box.w, y0 = box.y, y1 = box.y + box.h;
    Region out;
    if (xf.b == 0.f && xf.c == 0.f && inv.b == 0.f && inv.c == 0.f) {
        // Upright: the columns and the rows inside are found apart.
        const float cy = y0 + 0.5f, cx = x0 + 0.5f;
        int cs = x0, ce = x1, rs = y0, re = y1;
        keepWithin(
            x0, x1, [&](int px) { return inv.a * (px + 0.5f) + inv.c * cy + inv.tx; }, inv.a, x, x + w, &cs, &ce);
        keepWithin(
            y0, y1, [&](int py) { return inv.b * cx + inv.d * (py + 0.5f) + inv.ty; }, inv.d, y, y + h, &rs, &re);
        if (ce > cs && re > rs) out = Region(IntRect{cs, rs, ce - cs, re - rs});
    } else {
        // Turned or sheared: one run per row (the quad is convex).
        RunBuilder runs;
        // Each row starts with the full width of the box and is narrowed twice, by the shape's x
        // limits and then by its y limits, since both coordinates change along a turned row.
        for (int py = y0; py < y1; ++py) {
            const float cy = py + 0.5f;
            int s = x0, e = x1;
            keepWithin(
                x0, x1, [&](int px) { return inv.a * (px + 0.5f) + inv.c * cy + inv.tx; }, inv.a, x, x + w, &s, &e);
            keepWithin(
                x0, x1, [&](int px) { return inv.b * (px + 0.5f) + inv.d * cy + inv.ty; }, inv.b, y, y + h, &s, &e);
            runs.add(s, e, py);
        }
        out = runs.build();
    }
    // The clip enters as a region, so a partly covered clip pixel counts as fully open.
    if (clip_ && !out.empty()) out.intersect(clip_->region());
    return out;
}

void Painter::plotMask(int x, int y, float a) {
    if (clip_ && clip_->at(x, y) == 0) return;
    // A threshold of 1 or more lets each tested pixel through; below that the alpha has to be
    // strictly greater. Pixels already open are not written again, which spares the mask's caches.
    if ((threshold_ >= 1.f || a > threshold_) && mask_->at(x, y) != 255) mask_->set(x, y, 255);
}

void Painter::fillRect(const Affine& xf, float x, float y, float w, float h, RGBA c, float opacity) {
    if (w <= 0.f || h <= 0.f) return;
    if (record_) {
        // Recording happens before the culling below, so a rectangle outside the target still
        // counts. The leading 1 marks a fillRect where drawImage folds a 2.
        const float args[] = {1.f, xf.a, xf.b, xf.c, xf.d, xf.tx, xf.ty, x, y, w, h, opacity};
        fold(args, sizeof args);
        fold(&c, sizeof c);
        foldClip();
        return;
    }
    Affine inv;
    if (!xf.invert(&inv)) return;
    IntRect box;
    if (!deviceBox(xf, x, y, w, h, &box)) return;
    float a = c.a / 255.f * clamp01(opacity);
    // The alpha is the same all over the rectangle, so it opens the mask as a whole or not at all.
    if (mask_) {
        if (threshold_ >= 1.f || a > threshold_) mask_->open(coverage(xf, inv, x, y, w, h, box));
        return;
    }
    if (a <= 0.f) return;
    Region where = coverage(xf, inv, x, y, w, h, box);
    if (where.empty()) return;
    // pixman expects premultiplied colour: full red at alpha 0.5 becomes red 128 and alpha 128.
    PixmanRef src(solid(toByte(c.r / 255.f * a), toByte(c.g / 255.f * a), toByte(c.b / 255.f * a), toByte(a)));
    composite(image_->pixman(), blend_ == Blend::Add ? PIXMAN_OP_ADD : PIXMAN_OP_OVER, src.p, nullptr, where);
}

void Painter::strokeRect(const Affine& xf, float x, float y, float w, float h, float t, RGBA c, float opacity) {
    // The border is at most half the shorter side. The side strips fit between the top and bottom
    // ones, so that corners are not painted twice, which would show in a translucent colour. For
    // 10 by 6 with t = 4, t becomes 3 and the side strips have height 0, which fillRect skips.
    t = std::min(t, std::min(w, h) / 2.f);
    if (t <= 0.f) return;
    fillRect(xf, x, y, w, t, c, opacity);
    fillRect(xf, x, y + h - t, w, t, c, opacity);
    fillRect(xf, x, y + t, t, h - 2 * t, c, opacity);
    fillRect(xf, x + w - t, y + t, t, h - 2 * t, c, opacity);
}

void Painter::drawImage(const Affine& xf, const Image& img, IntRect src, RGBA tint, float opacity) {
    if (record_) {
        const float args[] = {2.f, xf.a, xf.b, xf.c, xf.d, xf.tx, xf.ty, opacity};
        fold(args, sizeof args);
        // The serial stands for the pixels, so a picture changed since the last recording folds
        // differently without its bytes being read.
        const uint64_t pic = img.serial();
        fold(&pic, sizeof pic);
        const int area[] = {img.width(), img.height(), src.x, src.y, src.w, src.h};
        fold(area, sizeof area);
        fold(&tint, sizeof tint);
        foldClip();
        return;
    }
    // Keep the region inside the picture.
    int sx0 = std::max(0, src.x), sy0 = std::max(0, src.y);
    // `xf` places the picture's own pixel coordinates, not the region's corner, so cutting the
    // region does not shift what remains.
    int sx1 = std::min(img.width(), src.x + src.w), sy1 = std::min(img.height(), src.y + src.h);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    Affine inv;
    if (!xf.invert(&inv)) return;
    IntRect box;
    float fx = static_cast<float>(sx0), fy = static_cast<float>(sy0);
    float fw = static_cast<float>(sx1 - sx0), fh = static_cast<float>(sy1 - sy0);
    if (!deviceBox(xf, fx, fy, fw, fh, &box)) return;
    float op = clamp01(opacity) * tint.a / 255.f;
    if (mask_) {
        // With such a threshold the picture's alpha is not looked at: its whole rectangle opens
        // the mask.
        if (threshold_ >= 1.f) {
            mask_->open(coverage(xf, inv, fx, fy, fw, fh, box));
            return;
        }
        // Only pixels whose drawn alpha passes open the mask: sampled one by one, as drawn.
        float cx0 = sx0 + 0.5f, cx1 = sx1 - 0.5f, cy0 = sy0 + 0.5f, cy1 = sy1 - 0.5f;
        for (int py = box.y; py < box.y + box.h; ++py)
            for (int px = box.x; px < box.x + box.w; ++px) {
                float u, v;
                inv.apply(px + 0.5f, py + 0.5f, &u, &v);
                if (!(u >= sx0 && u < sx1 && v >= sy0 && v < sy1)) continue;
                // Held between the first and last texel centres, then shifted by half so that
                // whole numbers fall on centres, to match the padded bilinear filter used for
                // drawing. Inside the region u = 3.25 gives 2.75: one quarter of texel 2 and three
                // quarters of texel 3.
                float fu = std::min(cx1, std::max(cx0, u)) - 0.5f;
                float fv = std::min(cy1, std::max(cy0, v)) - 0.5f;
                int iu = static_cast<int>(std::floor(fu)), iv = static_cast<int>(std::floor(fv));
                float du = fu - iu, dv = fv - iv;
                // At the last column or row the neighbour is the texel itself, so sampling stays
                // inside the region.
                int iu1 = std::min(iu + 1, sx1 - 1), iv1 = std::min(iv + 1, sy1 - 1);
                float s = (img.row(iv)[iu * 4 + Image::kA] * (1 - du) * (1 - dv) +
                           img.row(iv)[iu1 * 4 + Image::kA] * du * (1 - dv) +
                           img.row(iv1)[iu * 4 + Image::kA] * (1 - du) * dv +
                           img.row(iv1)[iu1 * 4 + Image::kA] * du * dv) /
                          255.f;
                plotMask(px, py, s * op);
            }
        return;
    }
    if (op <= 0.f) return;
    Region where = coverage(xf, inv, fx, fy, fw, fh, box);
    if (where.empty()) return;

    // The region on its own, edges padded, so that a sheet's neighbours never bleed in.
    bool whole = sx0 == 0 && sy0 == 0 && sx1 == img.width() && sy1 == img.height();
    // A partial region gets a temporary view on the same memory, starting at its first pixel and
    // stepping by the full picture's row length. It is released when the function ends, after the
    // last composite.
    PixmanRef part(whole ? nullptr
                         : pixman_image_create_bits(
                               PIXMAN_a8r8g8b8, sx1 - sx0, sy1 - sy0,
                               reinterpret_cast<uint32_t*>(const_cast<uint8_t*>(img.row(sy0) + sx0 * 4)),
                               img.width() * 4));
    pixman_image_t* pic = whole ? img.pixman() : part.p;
    if (!pic) return;
    pixman_transform_t t;
    pixman_transform_init_identity(&t);
    t.matrix[0][0] = pixman_double_to_fixed(inv.a);
    t.matrix[0][1] = pixman_double_to_fixed(inv.c);
    // The view's origin is the region's corner, so that corner is subtracted from the picture
    // coordinates. pixman's matrix leads from destination to source, which is why the inverse is
    // used.
    t.matrix[0][2] = pixman_double_to_fixed(static_cast<double>(inv.tx) - sx0);
    t.matrix[1][0] = pixman_double_to_fixed(inv.b);
    t.matrix[1][1] = pixman_double_to_fixed(inv.d);
    t.matrix[1][2] = pixman_double_to_fixed(static_cast<double>(inv.ty) - sy0);
    // A whole-pixel move samples texel centres exactly: no filtering to do, and no transform either, so
    // pixman takes its plain copy and add paths.
    bool moveOnly = t.matrix[0][0] == pixman_fixed_1 && t.matrix[1][1] == pixman_fixed_1 && t.matrix[0][1] == 0 &&
                    t.matrix[1][0] == 0 && pixman_fixed_frac(t.matrix[0][2]) == 0 &&
                    pixman_fixed_frac(t.matrix[1][2]) == 0;
    int sdx = 0, sdy = 0;
    // For a whole picture moved by (10, 5) the inverse gives sdx = -10 and sdy = -5, so device
    // column 12 reads picture column 2.
    if (moveOnly) {
        sdx = pixman_fixed_to_int(t.matrix[0][2]);
        sdy = pixman_fixed_to_int(t.matrix[1][2]);
        pixman_image_set_transform(pic, nullptr);
    } else {
        pixman_image_set_transform(pic, &t);
    }
    // Filter and repeat stay on a picture's kept view after the call, so both are set each time
    // rather than assumed.
    pixman_image_set_filter(pic, moveOnly ? PIXMAN_FILTER_NEAREST : PIXMAN_FILTER_BILINEAR, nullptr, 0);
    pixman_image_set_repeat(pic, PIXMAN_REPEAT_PAD);

    pixman_image_t* dst = image_->pixman();
    uint8_t a8 = toByte(op);
    bool white = tint.r == 255 && tint.g == 255 && tint.b == 255;
    // Tint times fade, one factor per channel.
    auto tintMask = [&]() {
        pixman_image_t* m = solid(toByte(tint.r / 255.f * op), toByte(tint.g / 255.f * op),
                                  toByte(tint.b / 255.f * op), a8);
        // Makes each channel of the mask scale its own channel of the picture; otherwise the
        // mask's alpha alone would be applied and the tint lost.
        pixman_image_set_component_alpha(m, 1);
        return m;
    };
    if (blend_ == Blend::Add) {
        PixmanRef m(white && a8 == 255 ? nullptr : tintMask());
        composite(dst, PIXMAN_OP_ADD, pic, m.p, where, sdx, sdy);
    } else if (white) {
        // Without component alpha just the mask's alpha counts, so black serves as well as another
        // colour.
        PixmanRef m(a8 == 255 ? nullptr : solid(0, 0, 0, a8));
        composite(dst, PIXMAN_OP_OVER, pic, m.p, where, sdx, sdy);
    } else {
        // A tint darkens the colour but not the cover: take away what the picture covers, then add its
        // tinted light.
        PixmanRef cover(solid(0, 0, 0, a8));
        // Leaves destination * (1 - picture alpha * fade). A single OVER with the tint mask would
        // weaken the cover per channel as well, so a tint without red would let the background's
        // red through.
        composite(dst, PIXMAN_OP_OUT_REVERSE, pic, cover.p, where, sdx, sdy);
        PixmanRef m(tintMask());
        composite(dst, PIXMAN_OP_ADD, pic, m.p, where, sdx, sdy);
    }
    // The kept view outlives this call, so it goes back without this call's transform.
    pixman_image_set_transform(pic, nullptr);
}

} // namespace render
} // namespace eng
