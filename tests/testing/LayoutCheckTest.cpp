// The layout check on a small dialog: mended it has no finding; each fault a player would see gives its
// finding naming the nodes; what a player does not see (hidden, clipped away, put off screen, another
// window, content scrolling under a fixed bar) gives none.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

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

class LayoutCheckTest : public ::testing::Test {
public:
    void SetUp() override {
        buttonPicture = driver.writablePath() + "btn.png";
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
        driver.runScene(scene);
    }

    ui::Text* text(const std::string& name, const std::string& s, float size, float x, float y, Node* parent = nullptr) {
        auto* t = ui::Text::create(s, "", size);
        t->setName(name);
        t->setPosition(Vec2(x, y));
        (parent ? parent : panel)->addChild(t);
        return t;
    }
    ui::Button* button(const std::string& name, const std::string& titleText, float x, Node* parent = nullptr) {
        auto* b = ui::Button::create(buttonPicture);
        b->setName(name);
        b->setTitleText(titleText);
        b->setTitleFontSize(22);
        b->setPosition(Vec2(x, 60));
        (parent ? parent : panel)->addChild(b);
        return b;
    }
    std::vector<std::string> keys() {
        std::vector<std::string> out;
        for (const auto& f : checkLayout()) out.push_back(f.key());
        return out;
    }

    TestDriver driver;
    std::string buttonPicture;
    Scene* scene = nullptr;
    Layer* dialog = nullptr;
    ui::Layout* panel = nullptr;
    ui::Text *title = nullptr, *info = nullptr;
    ui::Button *ok = nullptr, *cancel = nullptr;
};

TEST_F(LayoutCheckTest, TheMendedDialogHasNoFinding) {
    EXPECT_EQ(formatFindings(checkLayout()), "");
}

TEST_F(LayoutCheckTest, EachFaultNamesItsNodes) {
    struct Case {
        const char* fault;
        std::function<void(LayoutCheckTest&)> spoil;
        std::vector<std::string> want;
    };
    const std::vector<Case> cases = {
        {"a picture nobody ships",
         [](LayoutCheckTest& t) {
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
         {"texts-overlap dialog/panel/info | dialog/panel/ok"}},
        {"a button over a button",
         [](LayoutCheckTest& t) { t.cancel->setPosition(Vec2(200, 60)); },
         {"buttons-overlap dialog/panel/ok | dialog/panel/cancel"}},
        {"the panel across the screen's right edge",
         [](LayoutCheckTest& t) {
             t.panel->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             t.panel->setPosition(Vec2(300, 400));
         },
         {"off-screen dialog/panel"}},
        {"a text across the screen's top edge",
         [](LayoutCheckTest& t) { t.title->setPosition(Vec2(200, 740)); },
         {"off-screen dialog/panel/title"}},
        {"an unnamed text among unnamed siblings",
         [](LayoutCheckTest& t) {
             t.title->setName("");
             t.info->setName("");
             t.info->setPosition(Vec2(200, 250));
         },
         {"texts-overlap dialog/panel/@Text[0] | dialog/panel/@Text[1]"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        SetUp();
        c.spoil(*this);
        EXPECT_EQ(keys(), c.want) << formatFindings(checkLayout());
    }
}

TEST_F(LayoutCheckTest, FindingsSayWhatAndByHowMuch) {
    info->setPosition(Vec2(390, 200));
    auto* icon = ui::ImageView::create("null.png");
    icon->setName("icon");
    icon->ignoreContentAdaptWithSize(false);
             icon->setContentSize(Size(40, 40));
    icon->setPosition(Vec2(60, 200));
    panel->addChild(icon);
    std::vector<LayoutFinding> f = checkLayout();
    ASSERT_EQ(f.size(), 2u) << formatFindings(f);
    EXPECT_EQ(f[0].line(), "placeholder dialog/panel/icon: null.png");
    EXPECT_EQ(f[1].problem, LayoutProblem::TEXT_OUTSIDE);
    EXPECT_NE(f[1].detail.find(" pt right"), std::string::npos) << f[1].detail;
    EXPECT_EQ(f[1].detail.find("left"), std::string::npos) << f[1].detail;
}

TEST_F(LayoutCheckTest, WhatAPlayerDoesNotSeeIsNoFinding) {
    struct Case {
        const char* what;
        std::function<void(LayoutCheckTest&)> setUp;
    };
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
             t.text("over", "国家信息", 24, 200, 260, box);
         }},
        {"a bar slid wholly off screen",
         [](LayoutCheckTest& t) {
             auto* bar = ui::Layout::create();
             bar->setContentSize(Size(200, 60));
             bar->setPosition(Vec2(700, 900));
             t.dialog->addChild(bar);
         }},
        {"a shade twice the screen's size",
         [](LayoutCheckTest& t) {
             auto* shade = ui::Layout::create();
             shade->setBackGroundColorType(ui::Layout::BackGroundColorType::SOLID);
             shade->setContentSize(Size(1280, 2272));
             shade->setPosition(Vec2(-320, -568));
             t.dialog->addChild(shade, -1);
         }},
        {"a panel with nothing of its own to show, reaching over the top",
         [](LayoutCheckTest& t) {
             auto* group = ui::Layout::create();
             group->setContentSize(Size(640, 1136));
             group->setPosition(Vec2(0, 85));
             t.dialog->addChild(group);
         }},
        {"a text clipped away by its panel",
         [](LayoutCheckTest& t) {
             t.panel->setClippingEnabled(true);
             t.text("gone", "国家信息", 24, 200, 400);
         }},
        {"a button of another window over ours",
         [](LayoutCheckTest& t) {
             auto* other = Layer::create();
             t.scene->addChild(other);
             t.button("other", "", 240, other)->setPosition(Vec2(240, 460));
         }},
        {"a button inside a button",
         [](LayoutCheckTest& t) {
             auto* small = ui::Button::create(t.buttonPicture);
             small->setScale(0.2f);
             small->setPosition(Vec2(100, 25));
             t.ok->addChild(small);
         }},
        {"list content scrolling under a fixed title",
         [](LayoutCheckTest& t) {
             auto* list = ui::ScrollView::create();
             list->setContentSize(Size(400, 300));
             list->setInnerContainerSize(Size(400, 600));
             t.panel->addChild(list);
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
