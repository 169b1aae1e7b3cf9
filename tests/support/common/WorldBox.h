#pragma once
// Where a node's content rectangle lies on the screen, for checks that one widget stands clear of
// or inside another whatever windows and layers hold them.
#include <algorithm>
#include <cmath>

#include "platform/engine/Node.h"

namespace testsupport {

inline eng::Rect worldBox(const eng::Node* n) {
    const eng::Size z = n->getContentSize();
    const eng::Vec2 a = n->convertToWorldSpace(eng::Vec2::ZERO);
    const eng::Vec2 b = n->convertToWorldSpace(eng::Vec2(z.width, z.height));
    return eng::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

}  // namespace testsupport
