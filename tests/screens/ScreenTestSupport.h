#pragma once
// A fresh engine with the shipped layouts, picture files of known sizes in a scratch folder, and a
// main scene holding the main menu, for driving screens the way a player does.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/Picture.h"
#include "tests/support/common/TestFiles.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace screens_test {

using testsupport::pngHeader;

// The last direct child of that type.
template <class T>
T* childOfType(eng::Node* parent) {
    T* found = nullptr;
    for (eng::Node* n : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) found = t;
    return found;
}

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        res_ = driver.writablePath() + "res/";
        eng::FileUtils::getInstance()->setSearchPaths(
            {res_, testsupport::repoResources() + "/"});
        eng::ui::purgePictureCache();
        for (const auto& p : std::initializer_list<std::pair<const char*, std::pair<int, int>>>{
                 {"new/public/close.png", {72, 72}},
                 {"new/public/btn_helper.png", {60, 60}},
                 {"new/public/button19.png", {108, 52}},
                 {"new/public/button20.png", {108, 52}},
                 {"new/public/frame_big.png", {620, 940}},
                 {"new/public/list_row.png", {420, 64}},
                 {"new/public/list_row_sel.png", {420, 64}},
                 {"new/public/button5.png", {160, 60}},
                 {"new/public/button6.png", {160, 60}},
                 {"new/public/high_light100.png", {120, 120}},
                 {"new/public/lvl.png", {30, 30}},
                 {"new/public/wenzibg.png", {200, 40}},
                 {"new/public/probablity.png", {300, 60}},
             })
            picture(p.first, p.second.first, p.second.second);
        globalString.clear();
        globalString["help_select_pls"] = eng::Variant("choose a topic");
        DataCacheManager::getInstance()->resetForTests();
    }
    void TearDown() override {
        DataCacheManager::getInstance()->resetForTests();
        globalString.clear();
        eng::FileUtils::getInstance()->setSearchPaths({});
        eng::ui::purgePictureCache();
    }

    void picture(const std::string& rel, int w, int h) {
        testsupport::writeFileUnder(res_, rel, pngHeader(w, h));
        eng::FileUtils::getInstance()->purgeCache();
        eng::ui::purgePictureCache();
    }

    // A main scene as the world map has it: the main menu at z-order and tag 106.
    TopMenu* runMainScene() {
        eng::Scene* scene = eng::Scene::create();
        TopMenu* menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver.runScene(scene);
        return menu;
    }
    // A scene without a main menu (login, loading, battles).
    void runPlainScene() { driver.runScene(eng::Scene::create()); }

    eng::TestDriver driver;

private:
    std::string res_;
};

} // namespace screens_test
