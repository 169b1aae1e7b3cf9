// The main menu's bar pictures against the window's right edge (640 wide): a bar that shows ends at
// the edge, and what the closed bars leave on screen there, their first 10 points, is clear.
#include <gtest/gtest.h>

#include <string>

#include "platform/render/Raster.h"

using namespace eng::render;

namespace {

const std::string kResources = std::string(VESK_SOURCE_DIR) + "/Resources/";

TEST(MainMenuPicturesTest, ShownBarsEndAtTheRightEdgeAndClosedOnesLeaveNothingThere) {
    // Shown from W - 530 (the long bar, open), W - 270 (the short bottom bar), W - 80 (both columns).
    const struct {
        const char* file;
        int widest;
    } shown[] = {{"new/menu/top/menu_bar1.png", 530},
                 {"new/menu/top/menu_bar3.png", 270},
                 {"new/menu/top/menu_bar2.png", 80},
                 {"new/menu/top/menu_bar4.png", 80}};
    for (const auto& bar : shown) {
        SCOPED_TRACE(bar.file);
        Image img;
        std::string err;
        ASSERT_TRUE(loadPng(kResources + bar.file, &img, &err)) << err;
        EXPECT_LE(img.width(), bar.widest);
    }
    // At W - 10 while closed: the side bar with its help button, and the long bar's chat button.
    const char* const peeking[] = {"new/menu/top/menu_bar1.png", "new/menu/bangzhu.png", "new/menu/bangzhu2.png",
                                   "new/menu/liaotian.png", "new/menu/liaotian2.png"};
    for (const char* file : peeking) {
        SCOPED_TRACE(file);
        Image img;
        std::string err;
        ASSERT_TRUE(loadPng(kResources + file, &img, &err)) << err;
        int shownPixels = 0;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < 10 && x < img.width(); ++x)
                if (img.pixel(x, y).a != 0) ++shownPixels;
        EXPECT_EQ(shownPixels, 0);
    }
}

} // namespace
