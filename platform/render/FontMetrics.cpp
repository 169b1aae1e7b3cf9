/*
 * Replaces the estimated text sizes of labels, and of widget texts when the UI is built in, with
 * sizes from measureText; uninstalling clears the callbacks again.
 */
#include "platform/render/FontMetrics.h"

#include <cmath>

#include "platform/engine/Label.h"
#include "platform/render/Text.h"
#ifdef VESK_RENDER_WITH_UI
#include "platform/ui/TextMetrics.h"
#endif

namespace eng {
namespace render {

void installFontMetrics() {
    Label::setMeasurer([](const Label& l) {
        if (l.getKind() == Label::Kind::BMFONT) return Label::estimateSize(l);
        TextStyle st;
        st.font = l.getFontName();
        st.size = l.getFontSize() > 0.f ? l.getFontSize() : 12.f;
        // A fixed width wins over the maximum line width, the same choice drawLabel makes, so that
        // measured and drawn lines break alike.
        st.wrapWidth = l.getDimensions().width > 0.f ? l.getDimensions().width : l.getMaxLineWidth();
        float w = 0.f, h = 0.f;
        if (!measureText(l.getString(), st, &w, &h)) return Label::estimateSize(l);
        // Rounded up to whole units, 40.2 becoming 41; a fixed dimension then replaces the
        // measured one, each axis on its own.
        Size out(std::ceil(w), std::ceil(h));
        if (l.getDimensions().width > 0.f) out.width = l.getDimensions().width;
        if (l.getDimensions().height > 0.f) out.height = l.getDimensions().height;
        return out;
    });
#ifdef VESK_RENDER_WITH_UI
    ui::setTextMeasurer([](const std::string& line, const ui::TextStyle& s) {
        TextStyle st;
        st.font = s.fontName;
        st.size = s.fontSize;
        float w = 0.f, h = 0.f;
        measureText(line, st, &w, &h);
        return w;
    });
#endif
}

void uninstallFontMetrics() {
    Label::setMeasurer(nullptr);
#ifdef VESK_RENDER_WITH_UI
    ui::setTextMeasurer(nullptr);
#endif
}

} // namespace render
} // namespace eng
