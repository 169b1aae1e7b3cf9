#pragma once
// Small helpers for pixel checks.
#include <functional>
#include <string>

#include "platform/render/Raster.h"

namespace rtest {

using eng::render::Image;
using eng::render::IntRect;
using eng::render::RGBA;

// Bounding box of the pixels for which `pick` holds (empty when none).
inline IntRect boundsOf(const Image& img, const std::function<bool(RGBA)>& pick) {
    int x0 = img.width(), y0 = img.height(), x1 = -1, y1 = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (pick(img.pixel(x, y))) {
                if (x < x0) x0 = x;
                if (x > x1) x1 = x;
                if (y < y0) y0 = y;
                if (y > y1) y1 = y;
            }
    if (x1 < 0) return IntRect{};
    return IntRect{x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

inline bool isColour(RGBA p, RGBA want, int tol = 2) {
    auto near = [tol](int a, int b) { return a - b <= tol && b - a <= tol; };
    return near(p.r, want.r) && near(p.g, want.g) && near(p.b, want.b) && near(p.a, want.a);
}

inline std::function<bool(RGBA)> colour(RGBA want, int tol = 2) {
    return [want, tol](RGBA p) { return isColour(p, want, tol); };
}

// Any pixel that is not the cleared black.
inline bool lit(RGBA p) { return p.r > 40 || p.g > 40 || p.b > 40; }

inline std::string describe(IntRect r) {
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.w) + "x" + std::to_string(r.h);
}

} // namespace rtest
