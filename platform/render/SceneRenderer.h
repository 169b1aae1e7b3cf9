#pragma once
// Draws a node tree into a picture, headless: the walk order, transforms, visibility, opacity and clipping
// are the engine's (the same the touch dispatch uses); each node kind is drawn by a drawer registered for
// its type, found by a checked type test, the most derived registered type first.
//
// Walk: an invisible node is skipped with its subtree; children with a negative local z-order are drawn
// before their parent, the others after it, each in the parent's order. Draws are then ordered by global
// z-order (stable, so tree order stays within one global z-order). A clipping node limits its own drawing
// and its subtree to its stencil (or to what lies outside it when inverted).
//
// Main thread only, like the node tree it reads; pictures and fonts are cached between frames.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/engine/Node.h"
#include "platform/render/Raster.h"
#include "platform/render/Text.h"

namespace eng {
namespace render {

class SceneRenderer;

// What a drawer gets: the painter (its clip already set), the node's space mapped to device pixels and its
// displayed opacity (0..1).
struct DrawContext {
    Painter& painter;
    Affine toDevice;
    float opacity;
    SceneRenderer& renderer;
};

using Drawer = std::function<void(const Node&, DrawContext&)>;
// Builds the clip a node puts on itself and its subtree into `mask` (empty on entry: a clipper that clips
// starts from SceneRenderer::shutMask()); returns false when the node does not clip now.
using Clipper = std::function<bool(const Node&, const Affine& toDevice, SceneRenderer&, Mask& mask)>;

// Registers how nodes of type T (and types derived from it that have no drawer of their own) are drawn.
void registerDrawerFor(std::type_index type, std::function<bool(const Node&)> isA, Drawer drawer);
template <class T>
void registerDrawer(std::function<void(const T&, DrawContext&)> fn) {
    registerDrawerFor(
        std::type_index(typeid(T)), [](const Node& n) { return dynamic_cast<const T*>(&n) != nullptr; },
        [fn](const Node& n, DrawContext& dc) { fn(static_cast<const T&>(n), dc); });
}
void registerClipperFor(std::type_index type, std::function<bool(const Node&)> isA, Clipper clipper);
template <class T>
void registerClipper(std::function<bool(const T&, const Affine&, SceneRenderer&, Mask&)> fn) {
    registerClipperFor(
        std::type_index(typeid(T)), [](const Node& n) { return dynamic_cast<const T*>(&n) != nullptr; },
        [fn](const Node& n, const Affine& xf, SceneRenderer& r, Mask& m) {
            return fn(static_cast<const T&>(n), xf, r, m);
        });
}

// Where the window (design space, origin bottom-left, points) lands in the picture.
struct Viewport {
    int width = 640, height = 1136;      // picture size in pixels
    float scaleX = 1.f, scaleY = 1.f;    // pixels per point
    float offsetX = 0.f, offsetY = 0.f;  // pixels from the picture's bottom-left corner to the window origin
    // Window space (y up) to picture pixels (y down).
    Affine windowToDevice() const;
    // The director's view: frame size, design size and fit policy.
    static Viewport fromDirector();
};

class SceneRenderer {
public:
    explicit SceneRenderer(const Viewport& vp = Viewport());

    const Viewport& viewport() const { return vp_; }
    // A mask of the picture's size with every pixel shut.
    Mask shutMask() const { return Mask(vp_.width, vp_.height, 0); }
    // Clears to opaque black (the cleared screen) and draws `root` and its subtree, `root` placed by its
    // parents' transforms as on screen.
    Image render(const Node* root);
    // Draws into `target` without clearing.
    void renderInto(Image& target, const Node* root);
    // What render(root) would paint, as a number, without painting: the same number, the same picture
    // (another picture gives another number, but for a hash's chance). Costs the walk and the drawers'
    // own work only.
    uint64_t fingerprint(const Node* root);

    // ---- helpers for drawers ----
    // A picture file by name (search paths) or full path; nullptr when missing or unreadable (one log line).
    static const Image* picture(const std::string& name);
    static void purgePictures();
    // Framed stand-in of a missing picture over (0, 0, w, h) of the node space, labelled with the name.
    void drawPlaceholder(DrawContext& dc, float w, float h, const std::string& pictureName);
    // Draws `region` (picture pixels, y down) of `img` stretched over (x, y, w, h) of the node space (y up).
    // A rotated region lies turned a quarter clockwise in its sheet (so region.w is the shown height).
    void drawPicture(DrawContext& dc, const Image& img, IntRect region, float x, float y, float w, float h,
                     RGBA tint, bool flipX = false, bool flipY = false, bool rotated = false);
    // Nine-slice: the corners keep their size (shrunk evenly when the target is smaller), the edges stretch
    // one way, the middle both. `insets` is the stretching middle inside `region`, in picture pixels.
    void drawNineSlice(DrawContext& dc, const Image& img, IntRect region, IntRect insets, float w, float h,
                       RGBA tint);
    // Text in the box (0, 0, style.boxWidth, style.boxHeight) of the node space, crisp at the device scale.
    void drawText(DrawContext& dc, const std::string& text, const TextStyle& style, float dx = 0.f, float dy = 0.f);
    // Text that takes its own size (no box): its real extent is placed so that its anchor point falls where
    // the node's anchor point is, whatever size the node was given by an estimate. A `fntFile` draws with
    // that bitmap font; false when it cannot (nothing drawn).
    bool drawNaturalText(DrawContext& dc, const std::string& text, TextStyle style, const Size& contentSize,
                         const Vec2& anchor, const std::string& fntFile = "");
    // Draws a node that is not in the tree (a widget's own part) and its subtree, placed by `parentToDevice`,
    // within the clip the painter has now.
    void drawSubtree(DrawContext& dc, const Node* node, const Affine& parentToDevice);
    // Paints the stencil subtree `stencil` into `mask` as a clipping node's stencil would be drawn.
    void paintStencil(const Node* stencil, const Affine& parentToDevice, float alphaThreshold, Mask& mask);

private:
    struct Item;
    void draw(Painter& p, const Node* root);
    void collect(const Node* node, const Affine& parentToDevice, const std::shared_ptr<Mask>& clip,
                 std::vector<Item>& items, bool stencil);
    Viewport vp_;
};

// Node (world) transform of `node` mapped to device pixels: the engine's node-to-world transform followed by
// the viewport.
Affine nodeToDevice(const Node* node, const Viewport& vp);
Affine toAffine(const AffineTransform& t);
RGBA toRGBA(const Color3B& c, uint8_t a = 255);

// The running scene at the frame size; an empty picture when no scene runs.
Image renderRunningScene();
// The fingerprint of what renderRunningScene() would give now; 0 when no scene runs.
uint64_t runningSceneFingerprint();
// Renders the running scene at the frame size into a PNG. A relative path goes into the writable folder.
// False (with a log line) when no scene runs or the file cannot be written.
bool saveScreenshot(const std::string& path);

} // namespace render
} // namespace eng
