#pragma once
// The library's own drawers, registered once when the first SceneRenderer is made.
#include "platform/render/SceneRenderer.h"

namespace eng {
namespace render {

void registerEngineDrawers();
#ifdef VESK_RENDER_WITH_UI
void registerUiDrawers();
#endif

// Text colour of a node: its text colour tinted by the node's colour.
RGBA tintedText(const Color4B& text, const Color3B& node);

} // namespace render
} // namespace eng
