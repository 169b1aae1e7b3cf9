#pragma once
// The auction window on the running scene against the loopback game server: listing pages that the
// server makes on demand by "page_no" (and "buddy_id"), pictures of known sizes, and the filter
// settings cleared.
#include <array>
#include <map>
#include <string>

#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "tests/dialogs/DialogTestSupport.h"
#include "trade/AuctionBuy.h"
#include "trade/AuctionShow.h"
#include "trade/AuctionTab.h"

namespace auction_test {

namespace ts = sfs::testserver;

inline const char* const kFilterKeys[] = {"auction_type", "auction_filter_quality", "auction_price",
                                          "auction_filter_name", "auction_filter_level"};

// The last direct child of that type.
template <class T>
T* childOf(eng::Node* parent) {
    T* found = nullptr;
    for (eng::Node* n : parent->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) found = t;
    return found;
}

class AuctionTest : public dialogs_test::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        for (const char* key : kFilterKeys) eng::UserDefault::getInstance()->deleteValueForKey(key);
        for (const auto& [file, w] : std::map<std::string, int>{{"new/pic/prop/501.png", 100},
                                                               {"new/pic/skill/502.png", 100},
                                                               {"new/pic/equipment/7.png", 160},
                                                               {"new/public/smallFrame3.png", 160},
                                                               {"new/public/check_bg.png", 44},
                                                               {"new/public/check_mark.png", 44},
                                                               {"new/city_in/auction_house.png", 200},
                                                               {"new/city_in/filter.png", 200},
                                                               {"new/public/button19.png", 108},
                                                               {"new/public/button20.png", 108},
                                                               {"new/public/btn_helper.png", 60}})
            picture(file, w, w);
        auto* cache = DataCacheManager::getInstance();
        for (auto [id, type] : {std::pair{501, 1}, std::pair{502, 25}}) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->type = type;
            cache->propertyMap[id] = p;
        }
        runMainScene();
        connect();
        g_serverTime_sec = 1000000;
        marker = 2000000;
        serveListings("user_trade.pricing_list");
        serveListings("user_trade.list");
    }
    void TearDown() override {
        for (const char* key : kFilterKeys) eng::UserDefault::getInstance()->deleteValueForKey(key);
        DialogTest::TearDown();
    }

    // Pages of ten listings (the last one of `lastRows`) numbered from page * 100; a friend's
    // listings carry the friend's id times 1000.
    void serveListings(const std::string& cmd) {
        server->onExtension(cmd, [this](const ts::ExtensionCall& c) {
            const int page = c.params ? c.params->getInt("page_no") : 0;
            const int buddy = c.params && c.params->containsKey("buddy_id") ? c.params->getInt("buddy_id") : 0;
            eng::VariantMap reply{{"total_page", eng::Variant(totalPages)}};
            eng::VariantList rows;
            const int n = page == totalPages ? lastRows : 10;
            for (int k = 0; k < n && page >= 1 && page <= totalPages; ++k)
                rows.push_back(eng::Variant(listing(buddy * 1000 + page * 100 + k)));
            reply["tarde_array"] = eng::Variant(rows);
            auto p = sfs::SFSObject::newInstance();
            QuaymarkServer::addMapToISFSObject(&reply, p);
            return p;
        });
    }
    // Props on even ids, equipment pieces of level 11 on odd ones; the deadline `id` seconds ahead.
    eng::VariantMap listing(int id) const {
        eng::VariantMap m{{"id", eng::Variant(id)}, {"name", eng::Variant("item" + std::to_string(id))},
                          {"price", eng::Variant(id + 5)}, {"quantity", eng::Variant(2)},
                          {"nickname", eng::Variant("seller")}, {"progress", eng::Variant("1/3")},
                          {"price_time", eng::Variant(g_serverTime_sec + id)}, {"highest", eng::Variant(id + 1)},
                          {"end_time", eng::Variant(1700000000)}};
        if (id % 2 == 0) {
            m["type"] = eng::Variant(10);
            m["good_id"] = eng::Variant(501);
        } else {
            m["type"] = eng::Variant(30);
            m["good_id"] = eng::Variant(9000 + id);
            m["pro3"] = eng::Variant("7,11");
            m["pro2"] = eng::Variant(3);
            m["pro1"] = eng::Variant("Lv.20");
        }
        return m;
    }

    AuctionTab* openWindow() {
        AuctionTab* window = g_openAuctionHouse();
        EXPECT_NE(window, nullptr);
        return window;
    }
    template <class Page>
    Page* shownPage(AuctionTab* window) const {
        if (!window || window->contentLayer->getChildren().empty()) return nullptr;
        return dynamic_cast<Page*>(window->contentLayer->getChildren().back());
    }
    // Lets a frame pass (the page's request goes out on its next frame) and waits until the next
    // request of cmd not yet waited for has been answered and applied.
    bool nextReply(const std::string& cmd) {
        driver.frame();
        const size_t n = ++waited_[cmd];
        return roundTrip(cmd, n);
    }
    // Counts a request sent and waited for in another way.
    void waitedFor(const std::string& cmd) { ++waited_[cmd]; }
    std::vector<int> rowIds(AuctionListPage* page) const {
        std::vector<int> ids;
        for (eng::ui::Widget* row : page->listView1->getItems()) ids.push_back(row->getTag());
        return ids;
    }
    // Scrolls the list as far as a finger can towards its end (up = towards the top).
    void scrollToEdge(AuctionListPage* page, bool towardsTop) {
        page->listView1->refreshView();
        const float h = page->listView1->getInnerContainerSize().height + 400;
        driver.scrollBy(page->listView1, eng::Vec2(0, towardsTop ? -h : h), 8, 1.0);
        driver.scrollBy(page->listView1, eng::Vec2(0, towardsTop ? -300 : 300), 8, 0.2);
    }

    // ---- the dialogs ----
    // The catalogue's props 501 (a plain prop) and 502 (a skill) with names and infos, and the
    // weapon kind 7 of level demand 20 that the sample pieces are of.
    void catalogueForDialogs() {
        auto* cache = DataCacheManager::getInstance();
        cache->propertyMap[501]->name = "铁矿石";
        cache->propertyMap[501]->info = "炼器之材";
        cache->propertyMap[502]->name = "火计";
        cache->propertyMap[502]->info = "火攻之术";
        auto kind = std::make_shared<Equipment>();
        kind->id = 7;
        kind->name = "青龙刀";
        kind->dark_name = "暗青龙刀";
        kind->type = 10;
        kind->level_demand = 20;
        cache->equipmentMap[7] = kind;
        for (const char* file : {"new/pic/equipment/7.png", "new/public/goldnull.png", "new/public/silvernull.png",
                                 "new/city_in/jingpai.png", "new/city_in/goumai.png", "new/city_in/auction_select.png",
                                 "new/package/propBox1.png", "new/package/propBox2.png"})
            if (!eng::FileUtils::getInstance()->isFileExist(file)) picture(file, 100, 100);
    }
    // An EquipmentProductRecord of kind 7: the eight attributes (each with a second value of 1
    // where the first is above 0), strengthen level, bind state and identified flag.
    static std::string pieceRecord(int id, int quality, std::array<int, 8> attributes, int level = 0, int bind = 0,
                                   bool identified = true) {
        std::string r = std::to_string(id) + "$7$" + std::to_string(quality);
        for (int a : attributes) r += "$" + std::to_string(a);
        r += "$" + std::to_string(level) + "$" + std::to_string(bind) + "$" + (identified ? "1" : "0");
        for (int a : attributes) r += a > 0 ? "$1" : "$0";
        return r;
    }
    // Answers cmd with the map.
    void answerWith(const std::string& cmd, const eng::VariantMap& reply) {
        server->onExtension(cmd, [reply](const ts::ExtensionCall&) {
            auto p = sfs::SFSObject::newInstance();
            eng::VariantMap copy = reply;
            QuaymarkServer::addMapToISFSObject(&copy, p);
            return p;
        });
    }
    // The server answers a price question under another name ("buddy.isPrice"): waits for the
    // n-th question, sends the answer and waits until it has been applied.
    bool answerPriceQuestion(const eng::VariantMap& reply, size_t n = 1, std::function<bool()> applied = nullptr) {
        if (!pumpUntil([&] { return requests("buddy.get_isPrice").size() >= n; })) return false;
        auto p = sfs::SFSObject::newInstance();
        eng::VariantMap copy = reply;
        QuaymarkServer::addMapToISFSObject(&copy, p);
        if (!server->push(userId, "buddy.isPrice", p)) return false;
        if (applied) return pumpUntil(applied);
        return pumpUntil([&] { return !scene()->getChildByTag(kWaitingLayerTag); });
    }
    // Confirms the question on show; false when there is none.
    bool confirmQuestion() {
        WarnBox* box = warnBox();
        if (!box) return false;
        // The box grows in before it takes touches.
        driver.advance(0.5);
        return driver.tapWidget(box->confirmButton);
    }
    // The player's touch that closes the message pop-up.
    void closePopup() {
        if (popup()) driver.tap(popup());
        driver.frame();
    }
    std::string questionText() const { return warnBox() && warnBox()->label ? warnBox()->label->getString() : ""; }

    std::map<std::string, size_t> waited_;
    int totalPages = 6;
    int lastRows = 10;
};

} // namespace auction_test
