#pragma once
// Real font metrics for the engine's labels and the widgets' texts, in place of their fixed estimate.
// Not installed by default: layouts stay deterministic unless the application asks for it.
namespace eng {
namespace render {

void installFontMetrics();
// Back to the estimates.
void uninstallFontMetrics();

} // namespace render
} // namespace eng
