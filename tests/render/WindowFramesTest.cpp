// The frames of the shipped windows are opaque, so no text of the screen behind a window shows through it.
// (Shades, the dimming layers behind a window, are meant to be translucent and are not frames.)
#include <gtest/gtest.h>

#include <algorithm>
#include <dirent.h>
#include <map>
#include <string>
#include <vector>

#include "platform/base/FileUtils.h"
#include "platform/engine/Types.h"
#include "platform/render/Raster.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/LayoutReader.h"
#include "platform/ui/ScrollView.h"

using namespace eng;
using namespace eng::render;

namespace {

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources/";
// A window at least this size in points; the rows and strips inside windows are smaller.
const float kWindowWidth = 400.f, kWindowHeight = 300.f;
// Rounded corners may be transparent.
const int kCorner = 16;

// The pictures and frames of the windows the code makes without a layout.
const char* const kCodeWindows[] = {
    "new/public/popup_boxbg.png", // the question and message boxes
    "new/public/share.png",       // the share pop-up
};

std::vector<std::string> shippedLayouts() {
    std::vector<std::string> out;
    if (DIR* d = opendir((kResources + "new").c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 5 && n.compare(n.size() - 5, 5, ".json") == 0) out.push_back("new/" + n);
        }
        closedir(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// A widget's own picture: an image view's, or a panel's background picture.
const ui::Picture* pictureOf(const ui::Widget* w) {
    if (auto* v = dynamic_cast<const ui::ImageView*>(w)) return &v->getPicture();
    if (auto* l = dynamic_cast<const ui::Layout*>(w)) return &l->getBackGroundImage();
    return nullptr;
}

// The window frames of a layout: on every path from the root down through panels that draw nothing
// themselves, the first window-sized widget with a picture.
void collectFrames(const ui::Widget* w, const std::string& path, std::map<std::string, const ui::Widget*>* out) {
    const ui::Picture* p = pictureOf(w);
    const Size& s = w->getContentSize();
    if (p && !p->empty()) {
        if (s.width >= kWindowWidth && s.height >= kWindowHeight) (*out)[path] = w;
        return;
    }
    if (dynamic_cast<const ui::ScrollView*>(w)) return; // a list's rows
    for (const Node* c : w->getChildren())
        if (auto* cw = dynamic_cast<const ui::Widget*>(c)) collectFrames(cw, path + "/" + cw->getName(), out);
}

// Where the picture shows partly or wholly transparent pixels outside its corners; "" when it does not.
std::string seeThrough(const std::string& file, const Rect& region) {
    Image img;
    std::string err;
    if (!loadPng(file, &img, &err)) return "cannot read " + file + ": " + err;
    int x0 = 0, y0 = 0, w = img.width(), h = img.height();
    if (region.size.width > 0.f && region.size.height > 0.f) {
        x0 = static_cast<int>(region.origin.x);
        y0 = static_cast<int>(region.origin.y);
        w = static_cast<int>(region.size.width);
        h = static_cast<int>(region.size.height);
    }
    int seen = 0;
    std::string first;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool corner = (x < kCorner || x >= w - kCorner) && (y < kCorner || y >= h - kCorner);
            RGBA c = img.pixel(x0 + x, y0 + y);
            if (corner || c.a == 255) continue;
            if (!seen++)
                first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") alpha " + std::to_string(c.a);
        }
    return seen ? std::to_string(seen) + " pixels not opaque, the first at " + first : "";
}

TEST(WindowFramesTest, EveryShippedWindowFrameIsOpaque) {
    TestDriver driver;
    FileUtils::getInstance()->setSearchPaths({kResources});
    std::vector<std::string> layouts = shippedLayouts();
    ASSERT_FALSE(layouts.empty()) << "no layouts under " << kResources;
    bool anyFrame = false;
    for (const std::string& layout : layouts) {
        RefPtr<ui::Widget> root(ui::LayoutReader::getInstance()->widgetFromJsonFile(layout));
        if (!root) continue; // a layout that does not load is the layout tests' finding
        std::map<std::string, const ui::Widget*> found;
        collectFrames(root.get(), root->getName(), &found);
        for (const auto& f : found) {
            SCOPED_TRACE(layout + " " + f.first);
            EXPECT_EQ(f.second->getOpacity(), 255) << "a faded window frame";
            const ui::Picture* p = pictureOf(f.second);
            ASSERT_TRUE(p->found()) << p->name << " is missing";
            anyFrame = true;
            EXPECT_EQ(seeThrough(p->fullPath, p->rect), "") << p->name;
        }
    }
    EXPECT_TRUE(anyFrame) << "no window frame found in the shipped layouts";
    for (const char* picture : kCodeWindows) {
        SCOPED_TRACE(picture);
        EXPECT_EQ(seeThrough(kResources + picture, Rect()), "");
    }
}

} // namespace
