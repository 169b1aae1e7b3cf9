#pragma once
// Whether a guide overlay's hole lies on the widget it names, as the screen is drawn: a player
// follows the highlight, not the code behind it.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/engine/Node.h"
#include "ui/ClippingGuide.h"

namespace testsupport {

// The hole's centre in window points.
inline eng::Vec2 holeCentre(const ClippingGuide& guide) { return guide.convertToWorldSpace(guide.guidePoint); }

// The node's content box in window points.
inline eng::Rect windowBox(const eng::Node& node) {
    const eng::Size s = node.getContentSize();
    const eng::Vec2 a = node.convertToWorldSpace(eng::Vec2::ZERO), b = node.convertToWorldSpace(eng::Vec2(s.width, s.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

inline ::testing::AssertionResult holeOn(const ClippingGuide* guide, const eng::Node* widget) {
    if (!guide) return ::testing::AssertionFailure() << "no overlay";
    if (!widget) return ::testing::AssertionFailure() << "no widget for overlay " << guide->step;
    const eng::Vec2 c = holeCentre(*guide);
    const eng::Rect r = windowBox(*widget);
    if (r.containsPoint(c)) return ::testing::AssertionSuccess();
    std::ostringstream out;
    out << "overlay " << guide->step << ": hole (" << c.x << ", " << c.y << ") off the widget at (" << r.getMinX()
        << ", " << r.getMinY() << ") to (" << r.getMaxX() << ", " << r.getMaxY() << ")";
    return ::testing::AssertionFailure() << out.str();
}

}  // namespace testsupport
