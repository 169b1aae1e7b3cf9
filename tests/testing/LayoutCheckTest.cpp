// The layout check on a small dialog: mended it has no finding; each fault a player would see gives its
// finding naming the nodes; what a player does not see (hidden, clipped away, put off screen, another
// window, content scrolling under a fixed bar, a window dimmed behind the one on top) gives none.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Menu.h"
#include "platform/engine/Scene.h"
#include "platform/render/Raster.h"
#include "platform/testing/LayoutCheck.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Layout.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

using namespace eng;

namespace {

// Builds a small dialog on a 640 x 1136 screen, runs the layout check on it and compares the
// findings with what a player would see. SetUp makes a dialog without faults: a 400 x 300 panel at
// (120, 400) holding two texts and two buttons that keep clear of each other and of the panel's
// edges. The helpers add further texts, buttons, pictures, windows or lists, and each table case
// changes a freshly built dialog through the fixture's pointers before checkLayout() reads the
// running scene. Positions are relative to the parent node, so a point of the panel lies 120
// further right and 400 higher on the screen.
class LayoutCheckTest : public ::testing::Test {
public:
    // Besides the call gtest makes before a test, the table tests call this again for each case.
    // It builds a whole new tree and overwrites the node pointers, so no case sees what an earlier
    // one changed.
    void SetUp() override {
        buttonPicture = driver.writablePath() + "btn.png";
        // The picture must be on disk before a button loads it. Its 120 x 50 also gives the
        // buttons their size: ok, centred at (120, 60), spans 60 to 180 across and 35 to 85 up,
        // and cancel spans 220 to 340, which leaves a gap of 40.
        ASSERT_TRUE(render::savePng(render::Image(120, 50, render::RGBA(90, 60, 30)), buttonPicture));
        scene = Scene::create();
        dialog = Layer::create();
        dialog->setName("dialog");
        scene->addChild(dialog);
        panel = ui::Layout::create();
        panel->setName("panel");
        panel->setContentSize(Size(400, 300));
        panel->setPosition(Vec2(120, 400));
        dialog->addChild(panel);
        title = text("title", "国家信息", 24, 200, 260);
        info = text("info", "粮草: 100", 20, 200, 200);
        ok = button("ok", "确定", 120);
        cancel = button("cancel", "取消", 280);
        // checkLayout() takes no argument and works on the running scene, so a new tree has to be
        // run before it can be checked.
        driver.runScene(scene);
    }

    // Without a parent the text goes on the panel. Siblings are drawn in the order they are added,
    // so a text added by a case lies above the four nodes from SetUp.
    ui::Text* text(const std::string& name, const std::string& s, float size, float x, float y, Node* parent = nullptr) {
        auto* t = ui::Text::create(s, "", size);
        t->setName(name);
        t->setPosition(Vec2(x, y));
        (parent ? parent : panel)->addChild(t);
        return t;
    }
    // The height is fixed at 60, level with ok and cancel; a case that needs another place calls
    // setPosition on the returned button.
    ui::Button* button(const std::string& name, const std::string& titleText, float x, Node* parent = nullptr,
                       const std::string& picture = "") {
        auto* b = ui::Button::create(picture.empty() ? buttonPicture : picture);
        b->setName(name);
        b->setTitleText(titleText);
        b->setTitleFontSize(22);
        b->setPosition(Vec2(x, 60));
        (parent ? parent : panel)->addChild(b);
        return b;
    }
    // A z of -1 puts the picture behind its siblings even though it is added last, which makes it
    // a frame under a text instead of a cover over it.
    ui::ImageView* picture(const std::string& name, float w, float h, float x, float y, Node* parent, int z = 0) {
        auto* v = ui::ImageView::create(buttonPicture);
        v->setName(name);
        // This has to come before setContentSize: while the view adapts to its picture it keeps
        // the picture's 120 x 50 and the asked size has no effect.
        v->ignoreContentAdaptWithSize(false);
        v->setContentSize(Size(w, h));
        v->setPosition(Vec2(x, y));
        parent->addChild(v, z);
        return v;
    }
    // A second window drawn over the dialog.
    Layer* window(const std::string& name) {
        // It has the same z as the dialog and is added later, so it is drawn on top. Its origin is
        // the screen's corner, so positions in it are screen positions.
        auto* l = Layer::create();
        l->setName(name);
        scene->addChild(l);
        return l;
    }
    std::string closePicture() {
        std::string file = driver.writablePath() + "close.png";
        render::savePng(render::Image(40, 40, render::RGBA(170, 50, 40)), file);
        return file;
    }
    // One of the shared plain buttons a title is written on.
    std::string plainPicture() {
        // The folders have to exist before savePng can write into them; creating them again for a
        // later case does no harm.
        std::filesystem::create_directories(driver.writablePath() + "new/public");
        std::string file = driver.writablePath() + "new/public/button1.png";
        render::savePng(render::Image(160, 60, render::RGBA(60, 120, 70)), file);
        return file;
    }
    // A list 400 x 300 in the panel holding `rows` points of rows, showing its top.
    ui::ScrollView* list(float rows) {
        auto* l = ui::ScrollView::create();
        l->setName("list");
        l->setContentSize(Size(400, 300));
        // The rows decide whether the list can scroll: 300 equals the view and leaves no way to
        // move, while 600 leaves 300 points out of view.
        l->setInnerContainerSize(Size(400, rows));
        // With 600 points of rows this shows the heights 300 to 600 of the content, so a row at
        // height 300 sits right on the lower edge of the view.
        l->jumpToTop();
        panel->addChild(l);
        return l;
    }
    // The keys hold the kind of problem and the node paths without the measured detail, so the
    // table does not depend on exact text widths. The order is kept as checkLayout() gives it.
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& f : checkLayout()) out.push_back(f.key());
        return out;
    }

    TestDriver driver;
    std::string buttonPicture;
    // The scene tree owns these nodes. The pointers are valid for the tree of the latest SetUp
    // only, and the case functions read them through the fixture when they run, not when the table
    // is built.
    Scene* scene = nullptr;
    Layer* dialog = nullptr;
    ui::Layout* panel = nullptr;
    ui::Text *title = nullptr, *info = nullptr;
    ui::Button *ok = nullptr, *cancel = nullptr;
};

// This is the baseline of both tables: since the untouched dialog gives nothing, a finding in a
// case comes from what that case changed. Comparing the formatted text makes a failure print the
// findings.
TEST_F(LayoutCheckTest, TheMendedDialogHasNoFinding) {
    EXPECT_EQ(formatFindings(checkLayout()), "");
}

// The whole list of keys is compared, so a case also fails when its fault sets off a second,
// unexpected finding.
TEST_F(LayoutCheckTest, EachFaultNamesItsNodes) {
    // A wanted key is the problem, then the path of the node, then after a bar the other node
    // where there is one. For "covered" the first node is the one underneath and the second is the
    // one drawn over it.
    struct Case {
        const char* fault;
        std::function<void(LayoutCheckTest&)> spoil;
        std::vector<std::string> want;
    };
    // The offsets are small, so each case crosses just one limit. Cancel moved to 200 spans 140 to
    // 260 and meets ok, which ends at 180. The badge spans 150 to 190 and so hangs 10 over ok's
    // right end. The strip covers screen heights 600 to 640, the upper half of info at 600, but
    // stays below the title at 660. The label at (120, 62) gives two findings, because ok was
    // added after info and is drawn over it.
    const std::vector<Case> cases = {
        {"a picture nobody ships",
         [](LayoutCheckTest& t) {
             // The named file does not exist. The size is set by hand here, while the next case
             // leaves it out, and the missing picture has to be found either way.
             auto* icon = ui::ImageView::create("null.png");
             icon->setName("icon");
             icon->ignoreContentAdaptWithSize(false);
             icon->setContentSize(Size(40, 40));
             icon->setPosition(Vec2(60, 200));
             t.panel->addChild(icon);
         },
         {"placeholder dialog/panel/icon"}},
        {"a picture nobody ships, left without a size",
         [](LayoutCheckTest& t) {
             auto* icon = ui::ImageView::create("null.png");
             icon->setName("icon");
             t.panel->addChild(icon);
         },
         {"placeholder dialog/panel/icon"}},
        {"a title wider than its button",
         [](LayoutCheckTest& t) { t.ok->setTitleText("确定并返回主城"); },
         {"text-outside dialog/panel/ok"}},
        {"a text across its panel's edge",
         [](LayoutCheckTest& t) { t.info->setPosition(Vec2(390, 200)); },
         {"text-outside dialog/panel/info | dialog/panel"}},
        {"a text over the title",
         [](LayoutCheckTest& t) { t.info->setPosition(Vec2(200, 250)); },
         {"texts-overlap dialog/panel/title | dialog/panel/info"}},
        {"a label over a button's title",
         [](LayoutCheckTest& t) { t.info->setPosition(Vec2(120, 62)); },
         {"texts-overlap dialog/panel/info | dialog/panel/ok", "covered dialog/panel/info | dialog/panel/ok"}},
        {"a button over a button",
         [](LayoutCheckTest& t) { t.cancel->setPosition(Vec2(200, 60)); },
         {"buttons-overlap dialog/panel/ok | dialog/panel/cancel"}},
        {"the panel across the screen's right edge",
         [](LayoutCheckTest& t) {
             // The background gives the panel something to show; without one, a panel reaching off
             // the screen is no finding. It then spans 300 to 700 on a screen 640 wide, while
             // cancel ends at 300 + 340 = 640, just inside, so the panel alone is named.
             t.panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             t.panel->setPosition(Vec2(300, 400));
         },
         {"off-screen dialog/panel"}},
        {"a text across the screen's top edge",
         [](LayoutCheckTest& t) { t.title->setPosition(Vec2(200, 740)); },
         {"off-screen dialog/panel/title"}},
        {"a text across the right edge of the frame it is drawn on",
         [](LayoutCheckTest& t) { t.picture("frame", 60, 40, 200, 200, t.panel, -1); },
         {"text-on-edge dialog/panel/info | dialog/panel/frame"}},
        {"a line hanging below the row frame it is drawn on",
         [](LayoutCheckTest& t) { t.picture("row", 300, 30, 200, 210, t.panel, -1); },
         {"text-on-edge dialog/panel/info | dialog/panel/row"}},
        {"a value past the right end of its row's frame, narrower than the row",
         [](LayoutCheckTest& t) {
             auto* row = ui::Layout::create();
             row->setName("row");
             // The background picture keeps its own width of 120 in the middle of the 400 wide
             // row, so the frame runs from 140 to 260. The value centred at 265 crosses that end
             // although it is well inside the row's own box.
             row->setBackGroundImage(t.buttonPicture);
             row->setContentSize(Size(400, 50));
             row->setPosition(Vec2(0, 100));
             t.panel->addChild(row);
             t.text("value", "60000", 20, 265, 25, row);
         },
         {"text-on-edge dialog/panel/row/value | dialog/panel/row"}},
        {"a badge drawn over a button's corner",
         [](LayoutCheckTest& t) { t.picture("badge", 40, 40, 170, 60, t.panel); },
         {"covered dialog/panel/ok | dialog/panel/badge"}},
        {"another window's strip over the dialog's text",
         [](LayoutCheckTest& t) { t.picture("bar", 400, 40, 320, 620, t.window("strip")); },
         {"covered dialog/panel/info | strip/bar"}},
        {"a button of a later window over the dialog's button",
         [](LayoutCheckTest& t) { t.button("more", "更多", 0, t.window("strip"))->setPosition(Vec2(250, 500)); },
         {"covered dialog/panel/ok | strip/more"}},
        {"a text cut by its panel's clip",
         [](LayoutCheckTest& t) {
             t.panel->setClippingEnabled(true);
             // Centred 4 below the panel's top edge at 300, the text of size 24 loses its upper
             // part to the clip. The title at 260 is far enough below not to overlap it.
             t.text("cut", "国家信息", 24, 200, 296);
         },
         {"clipped dialog/panel/cut | dialog/panel"}},
        {"a row cut by a list too short to scroll to it",
         [](LayoutCheckTest& t) { t.text("row", "国家信息", 24, 200, 4, t.list(300)); },
         {"clipped dialog/panel/list/@ScrollInnerContainer/row | dialog/panel/list"}},
        {"the close buttons of two windows at once",
         [](LayoutCheckTest& t) {
             // Both buttons carry the same picture and stand far apart, so they give no overlap.
             // Their empty titles are not reported as untitled either; that finding is for the
             // plain button picture used in the next case.
             std::string close = t.closePicture();
             t.button("close", "", 380, t.panel, close)->setPosition(Vec2(380, 280));
             t.button("close", "", 0, t.window("front"), close)->setPosition(Vec2(500, 900));
         },
         {"close-buttons dialog/panel/close | front/close"}},
        {"a plain button left without a title",
         [](LayoutCheckTest& t) { t.button("plain", "", 200, t.panel, t.plainPicture())->setPosition(Vec2(200, 130)); },
         {"untitled dialog/panel/plain"}},
        {"an unnamed text among unnamed siblings",
         [](LayoutCheckTest& t) {
             // A node without a name is shown by its type and its index among such siblings. The
             // title was added first and becomes @Text[0], info becomes @Text[1], and the two
             // buttons do not count.
             t.title->setName("");
             t.info->setName("");
             t.info->setPosition(Vec2(200, 250));
         },
         {"texts-overlap dialog/panel/@Text[0] | dialog/panel/@Text[1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The tree is rebuilt before the fault is put in, so faults do not add up from case to
        // case.
        SetUp();
        c.spoil(*this);
        EXPECT_EQ(keys(), c.want) << formatFindings(checkLayout());
    }
}

// Checks the detail that the keys leave out: the missing file's name, and the side on which a text
// sticks out.
TEST_F(LayoutCheckTest, FindingsSayWhatAndByHowMuch) {
    // The panel ends at 400, so a text centred at 390 passes the right edge only, and the detail
    // must not name the left one.
    info->setPosition(Vec2(390, 200));
    auto* icon = ui::ImageView::create("null.png");
    icon->setName("icon");
    icon->ignoreContentAdaptWithSize(false);
             icon->setContentSize(Size(40, 40));
    icon->setPosition(Vec2(60, 200));
    panel->addChild(icon);
    std::vector<LayoutFinding> f = checkLayout();
    // The size is asserted first because the lines below index the list. The placeholder comes
    // first although info was added to the panel before the icon.
    ASSERT_EQ(f.size(), 2u) << formatFindings(f);
    EXPECT_EQ(f[0].line(), "placeholder dialog/panel/icon: null.png");
    EXPECT_EQ(f[1].problem, LayoutProblem::TEXT_OUTSIDE);
    EXPECT_NE(f[1].detail.find(" pt right"), std::string::npos) << f[1].detail;
    EXPECT_EQ(f[1].detail.find("left"), std::string::npos) << f[1].detail;
}

// These are the counterparts of the faults above: each arrangement looks like a fault by its
// geometry alone, yet a player sees nothing wrong.
TEST_F(LayoutCheckTest, WhatAPlayerDoesNotSeeIsNoFinding) {
    struct Case {
        const char* what;
        std::function<void(LayoutCheckTest&)> setUp;
    };
    // Several cases differ from a fault by little. The icon beside ok's title spans 65 to 95 and
    // lies wholly on the button, while the faulty badge crossed its end. The badge held by ok does
    // stick out, by 5 points right and up, but it is ok's own child. The row at height 300 of a
    // 600 point list is cut by the view, but can be scrolled to.
    const std::vector<Case> cases = {
        {"a hidden missing picture",
         [](LayoutCheckTest& t) {
             auto* icon = ui::ImageView::create("null.png");
             icon->ignoreContentAdaptWithSize(false);
             icon->setContentSize(Size(40, 40));
             icon->setVisible(false);
             t.panel->addChild(icon);
         }},
        {"a text under a hidden parent",
         [](LayoutCheckTest& t) {
             auto* box = ui::Layout::create();
             box->setVisible(false);
             t.panel->addChild(box);
             // It lies exactly on the title, so it would be an overlap if the parent's visibility
             // were not taken into account.
             t.text("over", "国家信息", 24, 200, 260, box);
         }},
        {"a bar slid wholly off screen",
         [](LayoutCheckTest& t) {
             auto* bar = ui::Layout::create();
             bar->setContentSize(Size(200, 60));
             // The bar starts at 700, which is 60 past the right edge, so no part of it crosses
             // the edge.
             bar->setPosition(Vec2(700, 900));
             t.dialog->addChild(bar);
         }},
        {"a shade twice the screen's size",
         [](LayoutCheckTest& t) {
             auto* shade = ui::Layout::create();
             shade->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             shade->setContentSize(Size(1280, 2272));
             // The shade reaches from -320 to 960 and from -568 to 1704, past all four edges of
             // the screen. It has a colour to show, so only its covering the whole screen sets it
             // apart from a panel that slipped over one edge.
             shade->setPosition(Vec2(-320, -568));
             t.dialog->addChild(shade, -1);
         }},
        {"a panel with nothing of its own to show, reaching over the top",
         [](LayoutCheckTest& t) {
             auto* group = ui::Layout::create();
             group->setContentSize(Size(640, 1136));
             // The top is at 85 + 1136 = 1221, above the screen's 1136, but this layout has
             // neither colour nor picture, so nothing visible is cut off.
             group->setPosition(Vec2(0, 85));
             t.dialog->addChild(group);
         }},
        {"a text clipped away by its panel",
         [](LayoutCheckTest& t) {
             t.panel->setClippingEnabled(true);
             // At height 400 it is entirely above the panel's 300, unlike the text at 296 that was
             // cut in part.
             t.text("gone", "国家信息", 24, 200, 400);
         }},
        {"a button of the window behind, dimmed under ours",
         [](LayoutCheckTest& t) {
             auto* other = Layer::create();
             t.scene->addChild(other, -1);
             // This is the very place of ok on the screen: 120 + 120 = 240 and 400 + 60 = 460. The
             // other window has z -1 and the shade is inside the dialog, so the shade is drawn
             // between the two buttons.
             t.button("other", "", 240, other)->setPosition(Vec2(240, 460));
             auto* shade = ui::Layout::create();
             shade->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             shade->setContentSize(Size(1280, 2272));
             shade->setPosition(Vec2(-320, -568));
             t.dialog->addChild(shade, -1);
         }},
        {"a button inside a button",
         [](LayoutCheckTest& t) {
             auto* small = ui::Button::create(t.buttonPicture);
             // At a fifth of its size the button is 24 x 10 and lies inside its parent from 88 to
             // 112, clear of the parent's title.
             small->setScale(0.2f);
             small->setPosition(Vec2(100, 25));
             t.ok->addChild(small);
         }},
        {"a text well inside the frame it is drawn on",
         [](LayoutCheckTest& t) { t.picture("frame", 200, 40, 200, 200, t.panel, -1); }},
        {"an icon laid wholly on a button, beside its title",
         [](LayoutCheckTest& t) { t.picture("icon", 30, 30, 80, 60, t.panel); }},
        {"a value well on its row's frame",
         [](LayoutCheckTest& t) {
             auto* row = ui::Layout::create();
             row->setBackGroundImage(t.buttonPicture);
             row->setContentSize(Size(400, 50));
             row->setPosition(Vec2(0, 100));
             t.panel->addChild(row);
             t.text("value", "60000", 20, 200, 25, row);
         }},
        {"a badge the button holds",
         [](LayoutCheckTest& t) { t.picture("badge", 30, 30, 110, 40, t.ok); }},
        {"the window behind dimmed by the shade of the one on top",
         [](LayoutCheckTest& t) {
             Layer* front = t.window("front");
             auto* shade = ui::Layout::create();
             shade->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             shade->setContentSize(Size(1280, 2272));
             shade->setPosition(Vec2(-320, -568));
             // The shade is added before the box, so it dims the dialog while the box stays bright
             // on top. The box lies over ok and the left end of cancel, which would otherwise be
             // covered buttons.
             front->addChild(shade);
             t.picture("box", 300, 200, 200, 450, front);
         }},
        {"a question box over the dialog, taking every touch on the screen",
         [](LayoutCheckTest& t) {
             Layer* box = t.window("question");
             auto* catcher = MenuItem::create();
             // No shade is drawn here. The menu item fills the 640 x 1136 screen from its corner
             // and takes the touches, which is what makes the dialog behind count as out of use
             // while the board lies over its buttons.
             catcher->setContentSize(Size(640, 1136));
             catcher->setAnchorPoint(Vec2(0, 0));
             auto* menu = Menu::create(catcher);
             menu->setPosition(Vec2(0, 0));
             box->addChild(menu);
             t.picture("board", 400, 200, 320, 470, box);
         }},
        {"a panel opened over the dialog, dimming all of it",
         [](LayoutCheckTest& t) {
             auto* shade = ui::Layout::create();
             shade->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             shade->setBackGroundColorOpacity(150);
             shade->setContentSize(Size(400, 300));
             // The shade is a child of the panel and has exactly its size, so it dims what was
             // added to the panel earlier. The box over the texts and buttons is then no fault,
             // even within a single window.
             t.panel->addChild(shade);
             t.picture("box", 300, 200, 200, 150, shade);
         }},
        {"rows of a longer list scrolled partly out of view",
         [](LayoutCheckTest& t) { t.text("row", "国家信息", 24, 200, 300, t.list(600)); }},
        {"one close button, the window behind's hidden",
         [](LayoutCheckTest& t) {
             std::string close = t.closePicture();
             t.button("close", "", 380, t.panel, close)->setVisible(false);
             t.button("close", "", 0, t.window("front"), close)->setPosition(Vec2(500, 900));
         }},
        {"plain buttons with their title, or a caption on them",
         [](LayoutCheckTest& t) {
             t.button("plain", "确定", 200, t.panel, t.plainPicture())->setPosition(Vec2(200, 130));
             auto* other = t.button("other", "", 0, t.window("front"), t.plainPicture());
             other->setPosition(Vec2(300, 900));
             // The button has no title of its own; a text child in the middle of its 160 x 60
             // picture serves as one.
             t.text("caption", "领取", 20, 80, 30, other);
         }},
        {"list content scrolling under a fixed title",
         [](LayoutCheckTest& t) {
             auto* list = ui::ScrollView::create();
             list->setContentSize(Size(400, 300));
             list->setInnerContainerSize(Size(400, 600));
             t.panel->addChild(list);
             // With the top of the list in view the row appears at 560 - 300 = 260, right on the
             // panel's title. Content that scrolls passes under fixed texts, so this is no
             // overlap.
             t.text("row", "国家信息", 24, 200, 560, list);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        c.setUp(*this);
        EXPECT_EQ(formatFindings(checkLayout()), "");
    }
}

} // namespace
