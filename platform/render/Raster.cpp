#include "platform/render/Raster.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace render {

// ---- Affine ----

Affine Affine::operator*(const Affine& o) const {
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
    r.tx = static_cast<float>((static_cast<double>(c) * ty - static_cast<double>(d) * tx) * id);
    r.ty = static_cast<float>((static_cast<double>(b) * tx - static_cast<double>(a) * ty) * id);
    *out = r;
    return true;
}

float Affine::averageScale() const { return std::sqrt(std::fabs(determinant())); }

// ---- Image ----

Image::Image(int width, int height, RGBA fillColour)
    : w_(std::max(0, width)), h_(std::max(0, height)), px_(static_cast<size_t>(w_) * h_ * 4) {
    fill(fillColour);
}

RGBA Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return RGBA(0, 0, 0, 0);
    const uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    if (p[3] == 0) return RGBA(0, 0, 0, 0);
    if (p[3] == 255) return RGBA(p[0], p[1], p[2], 255);
    auto un = [&](uint8_t v) { return static_cast<uint8_t>(std::min(255, (v * 255 + p[3] / 2) / p[3])); };
    return RGBA(un(p[0]), un(p[1]), un(p[2]), p[3]);
}

void Image::setPixel(int x, int y, RGBA c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = static_cast<uint8_t>((c.r * c.a + 127) / 255);
    p[1] = static_cast<uint8_t>((c.g * c.a + 127) / 255);
    p[2] = static_cast<uint8_t>((c.b * c.a + 127) / 255);
    p[3] = c.a;
}

void Image::fill(RGBA c) {
    uint8_t pm[4] = {static_cast<uint8_t>((c.r * c.a + 127) / 255), static_cast<uint8_t>((c.g * c.a + 127) / 255),
                     static_cast<uint8_t>((c.b * c.a + 127) / 255), c.a};
    for (size_t i = 0; i < px_.size(); i += 4) std::memcpy(&px_[i], pm, 4);
}

// ---- PNG ----

namespace {

bool finishRead(png_image& pi, Image* out, std::string* error) {
    if (PNG_IMAGE_FAILED(pi)) {
        if (error) *error = pi.message;
        png_image_free(&pi);
        return false;
    }
    if (pi.width == 0 || pi.height == 0 || pi.width > 16384 || pi.height > 16384) {
        if (error) *error = "picture size out of range";
        png_image_free(&pi);
        return false;
    }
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
        unsigned a = buf[i + 3];
        d[i] = static_cast<uint8_t>((buf[i] * a + 127) / 255);
        d[i + 1] = static_cast<uint8_t>((buf[i + 1] * a + 127) / 255);
        d[i + 2] = static_cast<uint8_t>((buf[i + 2] * a + 127) / 255);
        d[i + 3] = static_cast<uint8_t>(a);
    }
    png_image_free(&pi);
    *out = std::move(img);
    return true;
}

} // namespace

bool loadPng(const std::string& path, Image* out, std::string* error) {
    png_image pi;
    std::memset(&pi, 0, sizeof pi);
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

// ---- Mask ----

Mask::Mask(int width, int height, uint8_t fillValue)
    : w_(std::max(0, width)), h_(std::max(0, height)), m_(static_cast<size_t>(w_) * h_, fillValue) {}

void Mask::intersect(const Mask& o) {
    if (o.w_ != w_ || o.h_ != h_) return;
    boundsKnown_ = false;
    for (size_t i = 0; i < m_.size(); ++i) m_[i] = std::min(m_[i], o.m_[i]);
}

void Mask::invert() {
    boundsKnown_ = false;
    for (auto& v : m_) v = static_cast<uint8_t>(255 - v);
}

IntRect Mask::bounds() const {
    if (boundsKnown_) return bounds_;
    boundsKnown_ = true;
    bounds_ = IntRect{};
    int x0 = w_, y0 = h_, x1 = -1, y1 = -1;
    for (int y = 0; y < h_; ++y) {
        const uint8_t* r = &m_[static_cast<size_t>(y) * w_];
        for (int x = 0; x < w_; ++x)
            if (r[x]) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    }
    if (x1 >= 0) bounds_ = IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    return bounds_;
}

// ---- Painter ----

Painter::Painter(Image* target) : image_(target) {}
Painter::Painter(Mask* target, float alphaThreshold) : mask_(target), threshold_(alphaThreshold) {}

int Painter::width() const { return image_ ? image_->width() : mask_ ? mask_->width() : 0; }
int Painter::height() const { return image_ ? image_->height() : mask_ ? mask_->height() : 0; }

bool Painter::deviceBox(const Affine& xf, float x, float y, float w, float h, IntRect* box) const {
    float xs[4], ys[4];
    xf.apply(x, y, &xs[0], &ys[0]);
    xf.apply(x + w, y, &xs[1], &ys[1]);
    xf.apply(x, y + h, &xs[2], &ys[2]);
    xf.apply(x + w, y + h, &xs[3], &ys[3]);
    float minx = *std::min_element(xs, xs + 4), maxx = *std::max_element(xs, xs + 4);
    float miny = *std::min_element(ys, ys + 4), maxy = *std::max_element(ys, ys + 4);
    if (!std::isfinite(minx) || !std::isfinite(maxx) || !std::isfinite(miny) || !std::isfinite(maxy)) return false;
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

void Painter::plot(int x, int y, float r, float g, float b, float a) {
    if (clip_ && clip_->at(x, y) == 0) return;
    if (mask_) {
        if ((threshold_ >= 1.f || a > threshold_) && mask_->at(x, y) != 255) mask_->set(x, y, 255);
        return;
    }
    if (a <= 0.f) return;
    uint8_t* p = image_->row(y) + x * 4;
    float k = blend_ == Blend::Add ? 1.f : 1.f - a;
    auto mix = [k](uint8_t dst, float src) {
        float v = src * 255.f + dst * k;
        return static_cast<uint8_t>(std::min(255.f, std::max(0.f, v + 0.5f)));
    };
    p[0] = mix(p[0], r);
    p[1] = mix(p[1], g);
    p[2] = mix(p[2], b);
    p[3] = mix(p[3], a);
}

void Painter::fillRect(const Affine& xf, float x, float y, float w, float h, RGBA c, float opacity) {
    if (w <= 0.f || h <= 0.f) return;
    Affine inv;
    if (!xf.invert(&inv)) return;
    IntRect box;
    if (!deviceBox(xf, x, y, w, h, &box)) return;
    float a = c.a / 255.f * std::min(1.f, std::max(0.f, opacity));
    float r = c.r / 255.f * a, g = c.g / 255.f * a, b = c.b / 255.f * a;
    for (int py = box.y; py < box.y + box.h; ++py)
        for (int px = box.x; px < box.x + box.w; ++px) {
            float lx, ly;
            inv.apply(px + 0.5f, py + 0.5f, &lx, &ly);
            if (lx >= x && lx < x + w && ly >= y && ly < y + h) plot(px, py, r, g, b, a);
        }
}

void Painter::strokeRect(const Affine& xf, float x, float y, float w, float h, float t, RGBA c, float opacity) {
    t = std::min(t, std::min(w, h) / 2.f);
    if (t <= 0.f) return;
    fillRect(xf, x, y, w, t, c, opacity);
    fillRect(xf, x, y + h - t, w, t, c, opacity);
    fillRect(xf, x, y + t, t, h - 2 * t, c, opacity);
    fillRect(xf, x + w - t, y + t, t, h - 2 * t, c, opacity);
}

void Painter::drawImage(const Affine& xf, const Image& img, IntRect src, RGBA tint, float opacity) {
    // Keep the region inside the picture.
    int sx0 = std::max(0, src.x), sy0 = std::max(0, src.y);
    int sx1 = std::min(img.width(), src.x + src.w), sy1 = std::min(img.height(), src.y + src.h);
    if (sx1 <= sx0 || sy1 <= sy0) return;
    Affine inv;
    if (!xf.invert(&inv)) return;
    IntRect box;
    if (!deviceBox(xf, static_cast<float>(sx0), static_cast<float>(sy0), static_cast<float>(sx1 - sx0),
                   static_cast<float>(sy1 - sy0), &box))
        return;
    float op = std::min(1.f, std::max(0.f, opacity)) * tint.a / 255.f;
    float tr = tint.r / 255.f, tg = tint.g / 255.f, tb = tint.b / 255.f;
    // Sample positions are clamped to the centres of the region's edge pixels, so a sheet's neighbours
    // never bleed in.
    float cx0 = sx0 + 0.5f, cx1 = sx1 - 0.5f, cy0 = sy0 + 0.5f, cy1 = sy1 - 0.5f;
    for (int py = box.y; py < box.y + box.h; ++py)
        for (int px = box.x; px < box.x + box.w; ++px) {
            float u, v;
            inv.apply(px + 0.5f, py + 0.5f, &u, &v);
            if (!(u >= sx0 && u < sx1 && v >= sy0 && v < sy1)) continue;
            float fu = std::min(cx1, std::max(cx0, u)) - 0.5f;
            float fv = std::min(cy1, std::max(cy0, v)) - 0.5f;
            int iu = static_cast<int>(std::floor(fu)), iv = static_cast<int>(std::floor(fv));
            float du = fu - iu, dv = fv - iv;
            int iu1 = std::min(iu + 1, sx1 - 1), iv1 = std::min(iv + 1, sy1 - 1);
            const uint8_t* p00 = img.row(iv) + iu * 4;
            const uint8_t* p10 = img.row(iv) + iu1 * 4;
            const uint8_t* p01 = img.row(iv1) + iu * 4;
            const uint8_t* p11 = img.row(iv1) + iu1 * 4;
            float w00 = (1 - du) * (1 - dv), w10 = du * (1 - dv), w01 = (1 - du) * dv, w11 = du * dv;
            float s[4];
            for (int k = 0; k < 4; ++k) s[k] = (p00[k] * w00 + p10[k] * w10 + p01[k] * w01 + p11[k] * w11) / 255.f;
            plot(px, py, s[0] * tr * op, s[1] * tg * op, s[2] * tb * op, s[3] * op);
        }
}

} // namespace render
} // namespace eng
