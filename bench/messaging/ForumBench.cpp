// The forum's two paged lists at their fullest (49 rows; the reading window's with pictures from the
// stand-in web service and wrapped texts): one frame of a scroll step, and a page arriving at the
// list's edge (10 rows dropped, 10 built, the jump), beside the engine's idle frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/MyListener.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "messaging/ForumContent.h"
#include "messaging/ForumLayer.h"
#include "messaging/ForumWire.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HttpClient.h"
#include "platform/testing/TestDriver.h"
#include "tools/devserver/DevWebService.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;

namespace {

// The stand-in web service for the whole run: it serves the sample pictures.
devserver::DevWebService* webService() {
    // The lambda runs on the first call only, so the benchmarks that ask later share one running
    // service and its port. A failed start is reported on stderr and the object is still handed
    // back.
    static std::unique_ptr<devserver::DevWebService> web = [] {
        devserver::WebConfig cfg;
        // Port 0 lets the system pick a free port; the number it picked is read back through
        // port() when serverUrl is built.
        cfg.port = 0;
        cfg.dataFile = std::string(VESK_SOURCE_DIR) + "/Resources/devserver/web.json";
        // An empty sink keeps the service's own output out of the benchmark's report.
        cfg.out = [](const std::string&) {};
        auto w = std::make_unique<devserver::DevWebService>(cfg);
        std::string error;
        if (!w->start(&error)) std::fprintf(stderr, "web service: %s\n", error.c_str());
        return w;
    }();
    return web.get();
}

// The pictures the forum's rows show, as a shipped build has them (a sample picture under each name).
std::string writePictures(const std::string& writable) {
    const std::string res = writable + "/res/";
    std::string sample;
    eng::FileUtils* files = eng::FileUtils::getInstance();
    sample = files->getStringFromFile(std::string(VESK_SOURCE_DIR) + "/Resources/devserver/forum_pictures/sample3.png");
    for (const char* name : {"new/menu/louzhu.png", "new/menu/zuozhe.png", "new/public/plus.png", "new/battle/gm.png",
                             "new/battle/country1.png", "new/battle/country2.png", "new/battle/country3.png",
                             "new/public/frame_big.png", "new/public/list_row.png", "new/public/list_row_sel.png",
                             "new/public/button5.png", "new/public/button6.png", "new/public/close.png",
                             "new/public/check_bg.png", "new/public/check_mark.png"}) {
        // The directory is the name up to its last slash, "new/menu" for "new/menu/louzhu.png".
        // Several names share one, which create_directories accepts.
        std::filesystem::create_directories(res + std::string(name).substr(0, std::string(name).rfind('/')));
        files->writeStringToFile(sample, res + name);
    }
    return res;
}

// The fixture of one forum benchmark. The driver is a member, so it is ready before the
// constructor's body asks for its writable path, and still alive while the destructor's body
// resets the listener.
struct ForumScene {
    ForumScene() {
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance()->setSearchPaths(
            {writePictures(driver.writablePath()), std::string(VESK_SOURCE_DIR) + "/Resources/"});
        // The library may call a benchmark function several times to settle its iteration count,
        // so each fixture starts by emptying the shared string table.
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        serverUrl = "http://127.0.0.1:" + std::to_string(webService()->port()) + "/VeskManager/";
        g_serverSerial = 1;
        eng::Scene* scene = eng::Scene::create();
        menu = TopMenu::create();
        scene->addChild(menu, kTopMenuTag, kTopMenuTag);
        driver.runScene(scene);
    }
    ~ForumScene() {
        MyListener::getInstance()->resetForTests();
        eng::setLogSink(nullptr);
    }

    // Runs frames until no request is pending, with a limit of 10 seconds, then one more frame, so
    // that downloads finish before the timed loop starts.
    void waitForPictures() {
        driver.runUntil([] { return eng::HttpClient::getInstance()->pendingRequests() == 0; }, 10.0);
        driver.frame();
    }

    eng::TestDriver driver;
    TopMenu* menu = nullptr;
};

// One reply of the post list: n rows with ids from first to first + n - 1. total is what the
// server would claim to hold, independent of n: 200 beside 10 rows says that more pages exist.
VariantMap postPage(int first, int n, int total) {
    VariantList rows;
    for (int i = 0; i < n; ++i) {
        VariantMap p{{"id", Variant(first + i)},           {"title", Variant("帖子标题 " + std::to_string(first + i))},
                     {"type", Variant(20)},                {"userName", Variant(i % 7 ? "玩家" : "GM")},
                     {"countryId", Variant(i % 4)},        {"postTime", Variant("2026-12-20 10:00")},
                     {"replyTimes", Variant(i)},           {"viewTimes", Variant(i * 3)},
                     {"bbsmodelId", Variant(1)}};
        rows.push_back(Variant(p));
    }
    return {{"http_char_tag", Variant(forum::kPostsTag)}, {"totalCount", Variant(total)}, {"rows", Variant(rows)}};
}

// One reply of the reading window. The row index varies the load: the text is repeated 1 to 5
// times (i % 5 + 1), so rows wrap to different heights, and every third row names a picture if
// pictures is set. Row 7 gets three copies, a player's name and no picture; a page of 10 has
// pictures in rows 0, 3, 6 and 9.
VariantMap entryPage(int n, int total, bool pictures) {
    VariantList rows;
    for (int i = 0; i < n; ++i) {
        std::string content;
        for (int k = 0; k <= i % 5; ++k) content += "这是一段会换行的回复内容，用来测量列表的帧时间。";
        VariantMap e{{"userName", Variant(i % 6 ? "玩家" : "GM")}, {"countryId", Variant(i % 6 ? 3 : 0)},
                     {"replyTime", Variant("2026-12-20 10:00")},  {"content", Variant(content)},
                     {"image", Variant(pictures && i % 3 == 0 ? "sample2.png" : "")}};
        rows.push_back(Variant(e));
    }
    return {{"http_char_tag", Variant(forum::kEntriesTag)}, {"totalCount", Variant(total)}, {"rows", Variant(rows)}};
}

// A post list holding `rows` rows, built the way pages arrive.
ForumLayer* fullPostList(ForumScene& s, int rows) {
    ForumLayer* list = ForumLayer::create(1);
    s.menu->addChild(list, 20, forum::kPostListTag);
    for (int got = 0; got < rows; got += 10) {
        // The last page may be short: for 49 rows the pages start at 0, 10, 20, 30 and 40 and hold
        // 10, 10, 10, 10 and 9.
        VariantMap page = postPage(got, std::min(10, rows - got), 200);
        list->forumListHttpCallBack(&page);
    }
    s.driver.frame();
    return list;
}

ForumContent* fullPostWindow(ForumScene& s, int rows, bool pictures) {
    ForumContent* w = ForumContent::create(125, 1, "帖子标题", 20, 1, 1);
    s.menu->addChild(w, 1000, forum::kPostWindowTag);
    for (int got = 0; got < rows; got += 10) {
        // No request is sent here, so the page number is set by hand before its reply is
        // delivered: 1 for the first ten rows, 5 for rows 40 and up.
        w->page = got / 10 + 1;
        VariantMap page = entryPage(std::min(10, rows - got), 200, pictures);
        w->forumContentHttpCallBack(&page);
    }
    s.waitForPictures();
    return w;
}

// Moves the list's content by one finger step each frame, to and fro inside its bounds.
void scrollFrames(benchmark::State& state, eng::ui::ListView* list) {
    eng::Director* d = eng::Director::getInstance();
    list->jumpToPercentVertical(50);
    const eng::Vec2 mid = list->getInnerContainerPosition();
    float dy = 12.f;
    for (auto _ : state) {
        eng::Vec2 p = list->getInnerContainerPosition();
        // The turn comes one step past the limit. From the middle, 25 steps of 12 reach exactly
        // 300, which passes; the 26th reaches 312, and the next frame turns back to 300. As 300 is
        // not over the limit, the direction does not flip again at once.
        if (p.y > mid.y + 300 || p.y < mid.y - 300) dy = -dy;
        list->setInnerContainerPosition(eng::Vec2(p.x, p.y + dy));
        d->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(list->getItemsCount());
}

} // namespace

// The baseline for the other figures: what the director's loop costs with nothing in the scene.
static void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    driver.runScene(eng::Scene::create());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

static void BM_PostListScrollStep(benchmark::State& state) {
    ForumScene s;
    ForumLayer* list = fullPostList(s, 49);
    scrollFrames(state, list->listView1);
}
BENCHMARK(BM_PostListScrollStep)->Unit(benchmark::kMicrosecond);

static void BM_PostWindowScrollStep(benchmark::State& state) {
    ForumScene s;
    ForumContent* w = fullPostWindow(s, 49, true);
    scrollFrames(state, w->listView1);
}
BENCHMARK(BM_PostWindowScrollStep)->Unit(benchmark::kMicrosecond);

// 40 rows and a page below: 10 rows leave the top, 10 come, the list jumps; 40 rows again.
static void BM_PostListPageArrives(benchmark::State& state) {
    ForumScene s;
    ForumLayer* list = fullPostList(s, 40);
    // Ids from 1000 stay clear of the 0 to 39 that filled the list.
    VariantMap page = postPage(1000, 10, 200);
    for (auto _ : state) {
        // The callback takes a pointer to a map it could change, so each round hands it a fresh
        // copy. The copy is inside the timing; no engine frame is.
        VariantMap reply = page;
        list->forumListHttpCallBack(&reply);
    }
    // Read after the last round, so the report shows whether the list kept its size.
    state.counters["rows"] = static_cast<double>(list->listView1->getItemsCount());
}
BENCHMARK(BM_PostListPageArrives)->Unit(benchmark::kMicrosecond);

// 50 rows and a page below (wrapped texts, no new pictures): 10 dropped, 10 built, the jump.
static void BM_PostWindowPageArrives(benchmark::State& state) {
    ForumScene s;
    ForumContent* w = fullPostWindow(s, 50, false);
    // Filling 50 rows ended on page 5, so the arriving page is the sixth.
    w->page = 6;
    VariantMap page = entryPage(10, 200, false);
    for (auto _ : state) {
        VariantMap reply = page;
        w->forumContentHttpCallBack(&reply);
    }
    state.counters["rows"] = static_cast<double>(w->listView1->getItemsCount());
}
BENCHMARK(BM_PostWindowPageArrives)->Unit(benchmark::kMicrosecond);
