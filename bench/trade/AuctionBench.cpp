// The auction's bidding page at its fullest (49 rows of equipment listings with pictures, frames and
// level marks): one frame of a scroll step, one countdown tick over every row, and a page fetched
// downward (10 rows dropped at the top, 10 copies appended and filled, the jump), beside the
// engine's idle frame.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"
#include "platform/engine/Engine.h"
#include "platform/testing/TestDriver.h"
#include "trade/AuctionShow.h"
#include "trade/AuctionTab.h"

using eng::Variant;
using eng::VariantList;
using eng::VariantMap;

namespace {

// A sample picture under every name the window and its rows show.
std::string writePictures(const std::string& writable) {
    const std::string res = writable + "/res/";
    eng::FileUtils* files = eng::FileUtils::getInstance();
    // Read once and written under each name below, so the pictures differ in path but not in
    // content or decoding cost.
    const std::string sample =
        files->getStringFromFile(std::string(VESK_SOURCE_DIR) + "/Resources/devserver/forum_pictures/sample3.png");
    std::vector<std::string> names = {"new/public/frame_big.png", "new/public/list_row.png",
                                      "new/public/list_row_sel.png", "new/public/button5.png",
                                      "new/public/button6.png", "new/public/button19.png",
                                      "new/public/button20.png", "new/public/close.png",
                                      "new/city_in/auction_house.png"};
    // Equipment pictures 1 to 8 and frames 1 to 5 cover the ranges that listPage produces with id
    // % 8 + 1 and id % 5 + 1.
    for (int i = 1; i <= 8; ++i) names.push_back("new/pic/equipment/" + std::to_string(i) + ".png");
    for (int i = 1; i <= 5; ++i) names.push_back("new/public/smallFrame" + std::to_string(i) + ".png");
    for (const std::string& name : names) {
        // The folder has to exist before the write; cutting at the last slash turns
        // "new/public/close.png" into "new/public".
        std::filesystem::create_directories(res + name.substr(0, name.rfind('/')));
        files->writeStringToFile(sample, res + name);
    }
    return res;
}

// Builds a reply in the shape userTradeListCallBack is given, with consecutive ids from first:
// listPage(40, 9, 100) yields ids 40 to 48. The clock must be set beforehand, because price_time
// is counted from it.
VariantMap listPage(int first, int n, int total) {
    VariantList rows;
    for (int i = 0; i < n; ++i) {
        const int id = first + i;
        // Fields vary with the id so rows differ: id 9 gets pro3 "2,9", pro2 5 and a price_time
        // 600 + 873 = 1473 seconds ahead.
        VariantMap m{{"id", Variant(id)},
                     {"good_id", Variant(9000 + id)},
                     {"type", Variant(30)},
                     {"name", Variant("青龙偃月刀")},
                     {"price", Variant(1000 + id)},
                     {"quantity", Variant(1)},
                     {"nickname", Variant("玩家")},
                     {"progress", Variant("3/5")},
                     {"price_time", Variant(g_serverTime_sec + 600 + id * 97)},
                     {"highest", Variant(1200 + id)},
                     {"pro3", Variant(std::to_string(id % 8 + 1) + "," + std::to_string(id % 14))},
                     {"pro2", Variant(id % 5 + 1)},
                     {"pro1", Variant("Lv.30")}};
        rows.push_back(Variant(m));
    }
    VariantMap params{{"total_page", Variant(total)}, {"tarde_array", Variant(rows)}};
    return {{"cmd", Variant("user_trade.pricing_list")}, {"params", Variant(params)}};
}

// Sets up the auction window with its bidding page for one benchmark. The driver is a member, so
// it is constructed before the constructor body uses it and destroyed only after the destructor
// body has run.
struct AuctionScene {
    AuctionScene() {
        // Log lines are dropped so that writing them does not weigh on the timings.
        eng::setLogSink([](const std::string&) {});
        eng::FileUtils::getInstance()->setSearchPaths(
            {writePictures(driver.writablePath()), std::string(VESK_SOURCE_DIR) + "/Resources/"});
        globalString.clear();
        g_loadStringTable("new/text/string_cn.plist");
        // A fixed clock gives the same countdowns in each run, and it has to be set before fill
        // creates any rows.
        g_serverTime_sec = 1000000;
        driver.runScene(eng::Scene::create());
        window = g_openAuctionHouse();
        // Relies on the opened window leaving an AuctionShow as the last child of its content
        // layer; the cast gives null for another type, and the next line dereferences it.
        page = dynamic_cast<AuctionShow*>(window->contentLayer->getChildren().back());
        // Takes the one-time start timer off the page, so it cannot fire during the frames run
        // later and fill decides which rows arrive.
        page->unschedule(schedule_selector(AuctionListPage::initTimerOnce));
    }
    ~AuctionScene() {
        MyListener::getInstance()->resetForTests();
        eng::setLogSink(nullptr);
    }
    // The list built as pages arrive, ending downward with `rows` rows.
    void fill(int rows) {
        // Feeds pages of ten and a shorter last one: 49 rows arrive as 10, 10, 10, 10 and 9.
        for (int got = 0; got < rows; got += 10) {
            VariantMap reply = listPage(got, std::min(10, rows - got), 100);
            page->userTradeListCallBack(&reply);
        }
        driver.frame();
    }
    eng::TestDriver driver;
    AuctionTab* window = nullptr;
    AuctionShow* page = nullptr;
};

} // namespace

static void BM_IdleFrame(benchmark::State& state) {
    eng::TestDriver driver;
    driver.runScene(eng::Scene::create());
    eng::Director* d = eng::Director::getInstance();
    for (auto _ : state) d->mainLoop();
}
BENCHMARK(BM_IdleFrame)->Unit(benchmark::kMicrosecond);

static void BM_BiddingPageScrollStep(benchmark::State& state) {
    AuctionScene s;
    s.fill(49);
    eng::ui::ListView* list = s.page->listView1;
    eng::Director* d = eng::Director::getInstance();
    // Starting halfway leaves room to scroll in both directions.
    list->jumpToPercentVertical(50);
    const eng::Vec2 mid = list->getInnerContainerPosition();
    float dy = 12.f;
    for (auto _ : state) {
        eng::Vec2 p = list->getInnerContainerPosition();
        // The list swings around the middle in steps of 12. An offset of 300 does not yet turn it,
        // 312 does, and the next step brings it back to 300, inside the band, so the direction
        // does not flip again at once.
        if (p.y > mid.y + 300 || p.y < mid.y - 300) dy = -dy;
        list->setInnerContainerPosition(eng::Vec2(p.x, p.y + dy));
        d->mainLoop();
    }
    state.counters["rows"] = static_cast<double>(list->getItemsCount());
}
BENCHMARK(BM_BiddingPageScrollStep)->Unit(benchmark::kMicrosecond);

static void BM_BiddingPageCountdownTick(benchmark::State& state) {
    AuctionScene s;
    s.fill(49);
    // The clock steps to and fro so that every row stays counting down.
    const int start = g_serverTime_sec;
    // The low bit alternates 1, 0, 1, so the clock shows start + 1, then start. The earliest row
    // ends at start + 600 and is never reached, however many iterations run.
    int tick = 0;
    for (auto _ : state) {
        g_serverTime_sec = start + (++tick & 1);
        // Called directly rather than through the main loop, so the figure holds the row updates
        // without a frame being drawn.
        s.page->showTimeTimer(1.f);
    }
    // The clock is a global, so it is put back to the value it had before the loop.
    g_serverTime_sec = start;
    state.counters["rows"] = static_cast<double>(s.page->listView1->getItemsCount());
}
BENCHMARK(BM_BiddingPageCountdownTick)->Unit(benchmark::kMicrosecond);

// 40 rows and a page below: 10 rows leave the top, 10 come, the list jumps; 40 rows again.
static void BM_BiddingPageFetchedDownward(benchmark::State& state) {
    AuctionScene s;
    s.fill(40);
    // Ids 1000 to 1009 stay clear of the 0 to 39 that fill has put in the list.
    const VariantMap page = listPage(1000, 10, 100);
    for (auto _ : state) {
        // The callback takes a pointer to a map it may change, so each pass hands it a new copy;
        // that copy is included in the time.
        VariantMap reply = page;
        s.page->userTradeListCallBack(&reply);
    }
    state.counters["rows"] = static_cast<double>(s.page->listView1->getItemsCount());
}
BENCHMARK(BM_BiddingPageFetchedDownward)->Unit(benchmark::kMicrosecond);
