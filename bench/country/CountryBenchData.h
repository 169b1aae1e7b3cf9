#pragma once
// What the country benchmarks share: the shipped layouts, texts and code maps, with the pictures the
// rows show present.
#include <string>

#include <benchmark/benchmark.h>

#include "core/TextTable.h"
#include "login/CodeMaps.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ListView.h"
#include "platform/testing/TestDriver.h"
#include "tests/support/common/TestFiles.h"

// The shipped layouts and texts, with the pictures the rows show present (as in the game), so that
// the figures hold no lookups of missing files.
inline void useShippedData(const eng::TestDriver& driver) {
    eng::setLogSink([](const std::string&) {});
    const std::string pictures = driver.writablePath() + "res/";
    for (const char* p : {"new/public/herobg.png", "new/public/wenzibeijing3.png", "new/pic/hero_head/small/1.png",
                          "new/public/inputbox.png", "new/public/list_row.png", "new/public/frame_big.png",
                          "new/public/close.png", "new/public/button5.png", "new/public/arrow_left.png",
                          "new/public/arrow_right.png", "new/public/gundongtiao.png", "new/public/gundongtiao2.png",
                          "new/public/gundongtiao3.png", "new/public/check_bg.png", "new/public/check_mark.png"})
        testsupport::writeFileUnder(pictures, p, testsupport::pngHeader(64, 64));
    eng::FileUtils::getInstance()->setSearchPaths({pictures, std::string(VESK_SOURCE_DIR) + "/Resources/"});
    eng::FileUtils::getInstance()->purgeCache();
    if (globalString.empty()) g_loadStringTable("new/text/string_cn.plist");
    g_fillCodeMaps();
}


// One scroll step per iteration: a finger held on the list moves 12 points up and down, a frame each.
inline void scrollStepsOf(benchmark::State& state, eng::TestDriver& driver, eng::ui::ListView* list) {
    const eng::Vec2 centre = list->getWorldCenter();
    driver.touchDown(centre);
    float dy = 0;
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) {
        dy = dy > 0 ? -12.f : 12.f;
        driver.touchMove(eng::Vec2(centre.x, centre.y + dy));
        d->mainLoop();
    }
    driver.touchUp(centre);
}
