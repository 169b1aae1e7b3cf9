// The equipment storage page and the heroes across servers page of the settings window against the
// loopback game server: the grid and its lock cell, the cell price, taking back and unbinding, the
// rent panel, and the hero boxes ending on the storage page.
#include "PlayerTestSupport.h"

#include <climits>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/UserInfo.h"
#include "player/HeroCycle.h"
#include "player/SettingTab.h"
#include "player/StoreCycle.h"
#include "platform/base/Log.h"
#include "platform/engine/UserDefault.h"

namespace player_test {
namespace {

using storecycle::Cells;

// The expected numbers come from twelve places to a page and, while more cells can be had, one
// extra place for the lock. 12 cells give 13 places, so page 2 holds 13 - 12 = 1. With renting the
// limit is 37 places instead of 36.
TEST(StorageGrid, PlacesPagesAndLock) {
    struct Case {
        int cells;
        bool rent;
        int places, pages, lastPagePlaces;
        bool lockShown;
    };
    const Case cases[] = {
        {4, false, 5, 1, 5, true},     // four empty cells, the lock fifth
        {12, false, 13, 2, 1, true},   // page 2 holds the lock alone
        {36, false, 36, 3, 12, false}, // the maximum: no lock
        {36, true, 37, 4, 1, true},    // renting can always go on
        {37, true, 37, 4, 1, false},
        {INT_MAX, false, 36, 3, 12, false}, // a count past the limit shows the limit
        {INT_MAX, true, 37, 4, 1, false},
    };
    // The INT_MAX rows need the count held to the limit before the lock's place is added, since
    // INT_MAX + 1 would overflow a signed int. Pages count from zero, so the last one is pages -
    // 1, and the lock can be nowhere but in the last place, places - 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cells) + (c.rent ? " renting" : ""));
        const int places = storecycle::placesShown(c.cells, c.rent);
        EXPECT_EQ(places, c.places);
        EXPECT_EQ(storecycle::pageCount(places), c.pages);
        EXPECT_EQ(storecycle::placesOnPage(places, c.pages - 1), c.lastPagePlaces);
        EXPECT_EQ(storecycle::isLockPlace(places - 1, places, c.cells, c.rent), c.lockShown);
    }
    EXPECT_EQ(storecycle::pageCount(0), 0) << "no place shown";
}

// Two functions read the same limit with different edges. The rented cells count while the limit
// is later than now, but the text reads as running from limit == now upwards. A limit of 0 means
// no rental at all, so all 20 cells count and nothing falls back to 4.
TEST(StorageGrid, RentalEndsAtTheTimeLimitWhileTheStateTextStillRuns) {
    const int now = 1000000;
    struct Case {
        int limit;
        int counted;
        const char* state;
    };
    const Case cases[] = {
        {0, 20, "lbnNowTip1"},
        {now - 1, 4, "lbnNowTip2"},
        {now, 4, "lbnNowTip3"},  // the cells fall back already, the text still reads as running
        {now + 1, 20, "lbnNowTip3"},
    };
    for (const Case& c : cases) {
        // The trace shows the limit's distance from now, so -1, 0 and 1 name the rows around the
        // edge.
        SCOPED_TRACE(c.limit - now);
        EXPECT_EQ(storecycle::countedCells(Cells{20, 4, c.limit}, now), c.counted);
        EXPECT_STREQ(storecycle::rentStateKey(c.limit, now), c.state);
    }
}

// The price is the base times a step: cells - 3 up to 29 cells, 55 - cells from 30 on. 5 cells
// cost 188 * 2 = 376, 29 cost 188 * 26 = 4888, 30 cost 188 * 25 = 4700 and 35 cost 188 * 20 =
// 3760.
TEST(StorageGrid, CellPriceRisesToTwentyNineCellsThenFalls) {
    const std::pair<int, int> cases[] = {{4, 188}, {5, 376}, {29, 4888}, {30, 4700}, {35, 3760}};
    for (const auto& [cells, price] : cases) EXPECT_EQ(storecycle::cellPrice(188, cells), price) << cells;
    EXPECT_EQ(storecycle::cellPrice(100, 5), 200);
    // Counts below the free cells or far past the grid, and a negative base, cost nothing, never a credit.
    const std::pair<int, int> nothing[] = {{188, 3}, {188, 2}, {188, -7}, {188, 56}, {188, INT_MIN}, {-188, 5}};
    // 3 cells give step 0 and 56 give step -1; both must end at 0. INT_MIN also checks that the
    // subtraction and the product do not overflow into a positive price.
    for (const auto& [base, cells] : nothing) EXPECT_EQ(storecycle::cellPrice(base, cells), 0) << base << " " << cells;
}

// The chooser offers each count above the present one up to 36, so 10 cells give 11 to 36, which
// is 26 entries. At 36 nothing larger is left, and the list holds 36 itself rather than being
// empty.
TEST(StorageGrid, ChooserCounts) {
    const std::vector<int> from10 = storecycle::offeredCounts(10);
    ASSERT_EQ(from10.size(), 26u);
    EXPECT_EQ(from10.front(), 11);
    EXPECT_EQ(from10.back(), 36);
    EXPECT_EQ(storecycle::offeredCounts(36), std::vector<int>{36});
}

// A stored piece is 14 comma-separated fields: the id first, quality third, strengthen level
// twelfth, original id last. A hero entry has seven, with the template id third, the hero id sixth
// and free text at the end. One missing, empty or non-numeric number rejects the whole record, so
// callers get no half-filled piece.
TEST(StorageRecords, StoredPiecesAndHeroEntriesReadOnlyWhenWhole) {
    auto p = storecycle::readStoredPiece("7,2,40,1,2,3,4,5,6,7,8,12,1,99");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->id, 7);
    EXPECT_EQ(p->quality, 40);
    EXPECT_EQ(p->strengthenLevel, 12);
    EXPECT_EQ(p->originalId, 99);
    for (const char* bad : {"", "7,2,40", "7,x,40,1,2,3,4,5,6,7,8,12,1,99", "7,2,40,1,2,3,4,5,6,7,8,12,1,"})
        EXPECT_FALSE(storecycle::readStoredPiece(bad)) << bad;

    auto h = herocycle::readHeroEntry("1,0,3,0,0,55,十区");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->templateId, 3);
    EXPECT_EQ(h->heroId, 55);
    EXPECT_EQ(h->topLabel, "十区");
    for (const char* bad : {"", "1,0,3,0,0,55", "1,0,a,0,0,55,x"}) EXPECT_FALSE(herocycle::readHeroEntry(bad)) << bad;
}

// Builds a record in the field order that readStoredPiece expects: three leading values, eight
// fixed ones, then level, bind state and original id, 14 in all. Changing the number of fixed
// fields would make the reader reject every piece built here.
std::string stored(int id, int equipmentId, int quality = 1, int level = 0, int bind = 0, int original = 0) {
    return g_formatString("%d,%d,%d,0,5,0,3,0,0,0,0,%d,%d,%d", {id, equipmentId, quality, level, bind, original});
}

// Fixture for the storage page. It fills a two-entry equipment catalogue, opens the settings
// window through its tab button as a player would, and gives the tests lookups for the page's
// widgets. The rent and hero fixtures build on it.
class StorageTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        for (const char* p : {"new/package/propBox1.png", "new/package/propBox2.png", "new/package/suo.png",
                              "new/package/suo2.png", "new/pic/equipment/1.png", "new/pic/equipment/2.png"})
            picture(p, 100, 100);
        // Only equipment 1 and 2 are entered. Tests use other ids, such as 3, for pieces the
        // catalogue does not know. The dark name differs from the plain one so that a test can
        // tell which of them was shown.
        for (int id : {1, 2}) {
            auto e = std::make_shared<Equipment>();
            e->id = id;
            e->type = 10;
            e->level_demand = 10 * id;
            e->name = "装备" + std::to_string(id);
            e->dark_name = "暗" + e->name;
            DataCacheManager::getInstance()->equipmentMap[id] = e;
        }
        // The tab key lives in the user defaults, which outlast a single test; a value left there
        // must not decide which tab the window opens on.
        eng::UserDefault::getInstance()->deleteValueForKey(SettingTab::kTabKey);
        UserInfo::getInstance()->client_params = "0,0,0,0,0,1";
    }
    void TearDown() override {
        // UserInfo is a singleton, so the parameters set for this fixture are emptied again before
        // the base class tears down.
        UserInfo::getInstance()->client_params.clear();
        PlayerTest::TearDown();
    }
    // Opens the settings window, touches the storage tab and waits for its one request. The reply
    // has to be scripted first, because opening the page sends the request. Returns null if the
    // content layer does not hold a storage page, so callers assert on the result.
    StoreCycle* openStorage(const VariantMap& reply) {
        answerWith("equipment_product.recycle_equipment", reply);
        settings = SettingTab::create();
        menu->addChild(settings, 20);
        driver.frame();
        settings->tabEndTouchEvent(settings->getTabButton(4), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
        settle("equipment_product.recycle_equipment", 1);
        return storage();
    }
    // Looks the page up afresh on each call, so it also finds a storage page that replaced another
    // one. The settings window must have been opened before; the cast gives null while a different
    // page is shown.
    StoreCycle* storage() const {
        const auto& pages = settings->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<StoreCycle*>(pages.front());
    }
    // Each piece becomes a row with its record under epStr. if_pro is false here, which makes the
    // lock sell a cell; openRenting overwrites it to reach the rent panel instead.
    static VariantMap storageReply(int cells, const std::vector<std::string>& pieces) {
        std::vector<VariantMap> rows;
        for (const std::string& p : pieces) rows.push_back({{"epStr", Variant(p)}});
        return {{"cell_no", Variant(cells)}, {"sfsa", rowsOf(rows)}, {"if_pro", Variant(false)}};
    }
    static std::string label(StoreCycle* s) {
        auto* l = dynamic_cast<eng::ui::Text*>(s->tempLayer->getChildByTag(StoreCycle::kPageLabelTag));
        return l ? l->getString() : "";
    }
    // Cells are numbered through the whole page view and found by name, so k is the place in the
    // grid, not the id of the piece lying there. The id is in the cell's tag.
    static eng::ui::Button* cellOf(StoreCycle* s, int k) {
        return eng::ui::seekWidgetByName<eng::ui::Button>(s->pageView, "cell" + std::to_string(k));
    }
    // The waiting layer and popups left by a finished request would lie over the page, so tests
    // call this before they tap the page again.
    void unblock() {
        MyListener::getInstance()->removeWaitingLayer();
        closePopups();
    }
    // Accepts the open question box, which is what sends the request, so the answer must be
    // scripted before this call. A failed ASSERT here leaves this helper but not the calling test;
    // the settle or checks after it then fail too.
    void confirm() {
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(1.0);
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    }

    // Set by openStorage or openHeroes and null until then. The menu node holds the window; this
    // is a plain pointer to it.
    SettingTab* settings = nullptr;
};

// 12 cells and the lock make 13 places, hence two pages and the label "1/2". The third piece has
// quality 40 and is bound, which covers the dark name and the bind mark.
TEST_F(StorageTest, GridShowsThePiecesTheLockAndThePageLabel) {
    StoreCycle* s = openStorage(storageReply(12, {stored(7, 1), stored(8, 3), stored(9, 2, 40, 10, 1)}));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->pageView->getPageCount(), 2);
    EXPECT_EQ(label(s), "1/2");
    ASSERT_NE(cellOf(s, 0), nullptr);
    EXPECT_EQ(cellOf(s, 0)->getTag(), 7);
    // Equipment 3 is not in the catalogue: the piece after it moves up.
    EXPECT_EQ(cellOf(s, 1)->getTag(), 9);
    // The picture lies on the page over its cell, the name on the cell: the dark name at quality 40.
    const std::pair<int, const char*> names[] = {{0, "装备1"}, {1, "暗装备2"}};
    for (const auto& [k, name] : names) {
        SCOPED_TRACE(k);
        eng::ui::Button* cell = cellOf(s, k);
        auto* text = dynamic_cast<eng::ui::Text*>(cell->getChildByName("pieceName"));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->getString(), name);
        EXPECT_EQ(text->getFontSize(), 18);
        // Centred across the cell and 18 below its top edge, as y grows upwards.
        EXPECT_EQ(text->getPosition(), eng::Vec2(cell->getContentSize().width / 2, cell->getContentSize().height - 18));
        // The picture is a child of the page, not of the cell, so it is looked up on the page and
        // its place is worked out from the cell's position.
        auto* pic = eng::ui::seekWidgetByName<eng::ui::Widget>(s->pageView->getPage(0), "piece" + std::to_string(k));
        ASSERT_NE(pic, nullptr);
        EXPECT_EQ(pic->getParent(), s->pageView->getPage(0));
        EXPECT_EQ(pic->getLocalZOrder(), 30);
        EXPECT_EQ(pic->getPosition(), cell->getPosition() + eng::Vec2(16, 36));
    }
    auto* pic = eng::ui::seekWidgetByName<eng::ui::Widget>(s->pageView->getPage(0), "piece1");
    EXPECT_NE(pic->getChildByName("bindMark"), nullptr);
    // Page index 1 is the second page: place 12, the first one after the twelve cells, is the
    // lock.
    EXPECT_NE(eng::ui::seekWidgetByName<eng::ui::Widget>(s->pageView->getPage(1), "lockCell"), nullptr);
    auto* pageLabel = dynamic_cast<eng::ui::Text*>(s->tempLayer->getChildByTag(StoreCycle::kPageLabelTag));
    ASSERT_NE(pageLabel, nullptr);
    EXPECT_EQ(pageLabel->getPosition(), eng::Vec2(s->tempLayer->getContentSize().width / 2, 258));
    EXPECT_EQ(pageLabel->getTextColor(), eng::Color4B(255, 255, 0, 255));
}

// Follows two pieces out of the storage, one by taking it back and one by unbinding it. Their
// original ids, 70 and 90, differ from their storage ids, 7 and 9, so a request that sends the
// wrong one is caught.
TEST_F(StorageTest, SelectionTakeBackAndUnbind) {
    StoreCycle* s = openStorage(storageReply(4, {stored(7, 1, 1, 0, 0, 70), stored(9, 2, 40, 0, 1, 90)}));
    ASSERT_NE(s, nullptr);
    // Nothing is selected yet, so the button must answer with a hint and not with a question box.
    ASSERT_TRUE(driver.tapWidget(s->takeButton));
    EXPECT_EQ(popupText(), g_getText("public_pls_select_eq"));
    closePopups();

    ASSERT_TRUE(driver.tapWidget(cellOf(s, 1)));
    EXPECT_EQ(s->unbindButton->getTitleText(), g_getText("cancel_bind"));
    EXPECT_FALSE(s->detailPanel->getChildren().empty());
    ASSERT_TRUE(driver.tapWidget(s->takeButton));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("sure_take_ep"), {std::string("装备2")}))
        << "the catalogue name, not the dark one";
    // The returned piece uses $ between its fields and carries a new id, 500. The request names
    // the piece by its storage id 9, while the bag must afterwards hold it under 500.
    answerWith("equipment_product.get_recycle_equipment",
               {{"epStr", Variant("500$2$40$0$0$0$0$0$0$0$0$0$1$0$0$0$0$0$0$0$0$0")}});
    confirm();
    settle("equipment_product.get_recycle_equipment", 1);
    EXPECT_EQ(requests("equipment_product.get_recycle_equipment")[0]->getInt("ep_id"), 9);
    EXPECT_NE(DataCacheManager::getInstance()->getEquipmentPById(500), nullptr);
    EXPECT_FALSE(s->getEpVvById(9));
    // Removing one piece must leave the other in its cell; the freed cell stays in the grid but
    // loses the tag and the name.
    EXPECT_EQ(cellOf(s, 0)->getTag(), 7);
    EXPECT_NE(cellOf(s, 1)->getTag(), 9) << "the taken piece's cell is empty now";
    EXPECT_EQ(cellOf(s, 1)->getChildByName("pieceName"), nullptr);
    unblock();

    // A bag piece whose id matches the original id 70 of stored piece 7. Unbinding must reach it
    // as well, which the check of bind_state shows after the reply.
    auto owned = std::make_shared<EquipmentProduct>(70, 1);
    owned->bind_state = 1;
    DataCacheManager::getInstance()->addToEquipmentProducts(owned);
    // The storage names the server by the serial of this run; the stored one is another's.
    g_serverSerial = 31;
    eng::UserDefault::getInstance()->setIntegerForKey("server_serial", 45);
    ASSERT_TRUE(driver.tapWidget(cellOf(s, 0)));
    ASSERT_TRUE(driver.tapWidget(s->unbindButton));
    answerWith("equipment_product.unbind", {});
    confirm();
    settle("equipment_product.unbind", 1);
    EXPECT_EQ(requests("equipment_product.unbind")[0]->getInt("original_ep_id"), 70);
    EXPECT_EQ(requests("equipment_product.unbind")[0]->getInt("host_id"), 31);
    // The stored serial would otherwise outlive this test.
    eng::UserDefault::getInstance()->deleteValueForKey("server_serial");
    EXPECT_EQ(owned->bind_state, 0);
    // Piece 9 was taken back and piece 7 was unbound, so no record is left.
    EXPECT_TRUE(s->records.empty());
}

// A success reply whose piece is unreadable must not cost the player the item: the bag does not
// grow, the record and its cell stay, and the fault is logged. The three texts are empty, without
// separators, and cut off after three fields.
TEST_F(StorageTest, ATakenBackPieceThatCannotBeReadStaysInTheStorage) {
    StoreCycle* s = openStorage(storageReply(4, {stored(7, 1), stored(9, 2)}));
    ASSERT_NE(s, nullptr);
    const size_t bag = DataCacheManager::getInstance()->equipmentProductList.size();
    // settle expects the total number of requests of a kind so far, so the count runs on through
    // the loop.
    size_t asked = 0;
    // Each time the piece is still there to be asked for again.
    for (const char* epStr : {"", "garbage", "500$2$40"}) {
        SCOPED_TRACE(epStr);
        ASSERT_TRUE(driver.tapWidget(cellOf(s, 1)));
        ASSERT_TRUE(driver.tapWidget(s->takeButton));
        answerWith("equipment_product.get_recycle_equipment", {{"epStr", Variant(epStr)}});
        // A new capture in each round, so a message logged for an earlier text cannot satisfy this
        // round's check.
        eng::LogCapture log;
        confirm();
        settle("equipment_product.get_recycle_equipment", ++asked);
        EXPECT_TRUE(log.contains("could not be read"));
        EXPECT_EQ(DataCacheManager::getInstance()->equipmentProductList.size(), bag);
        EXPECT_TRUE(s->getEpVvById(9));
        EXPECT_EQ(cellOf(s, 1)->getTag(), 9);
        EXPECT_NE(cellOf(s, 1)->getChildByName("pieceName"), nullptr);
        unblock();
    }
    // The third request still names piece 9, so the failed attempts did not disturb the selection
    // or the record.
    EXPECT_EQ(requests("equipment_product.get_recycle_equipment")[2]->getInt("ep_id"), 9);
}

// The price goes by the cells already owned: 5 cells give 188 * (5 - 3) = 376, not the 564 that 6
// would give. The reply is empty, so the client itself takes the gold and adds the cell once the
// server accepts.
TEST_F(StorageTest, BuyingACellChargesTheFormulaAndAddsTheCell) {
    StoreCycle* s = openStorage(storageReply(5, {}));
    ASSERT_NE(s, nullptr);
    auto* lock = eng::ui::seekWidgetByName<eng::ui::Button>(s->pageView, "lockCell");
    ASSERT_NE(lock, nullptr);
    ASSERT_TRUE(driver.tapWidget(lock));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("open_box_ask"), {376}));
    const int purse = UserInfo::getInstance()->gold;
    answerWith("equipment_product.open_box", {});
    confirm();
    settle("equipment_product.open_box", 1);
    EXPECT_EQ(s->cellCount, 6);
    EXPECT_EQ(UserInfo::getInstance()->gold, purse - 376);
}

}  // namespace
}  // namespace player_test

namespace player_test {
namespace {

// Adds the rent panel to the storage fixture. With if_pro set, tapping the lock opens the panel
// and asks for a price instead of offering a cell for sale.
class RentTest : public StorageTest {
protected:
    // Opens the storage with the given cells and rental end, then taps the lock and waits for the
    // first price query. Both replies are scripted before the taps that need them. Returns null
    // when the page or the lock is not found or the tap fails.
    StoreCycle* openRenting(int cells, int limit) {
        VariantMap reply = storageReply(cells, {});
        reply["if_pro"] = Variant(true);
        reply["type"] = Variant(0);
        reply["time_limit"] = Variant(limit);
        reply["discount"] = Variant(100);
        answerWith("equipment_product.lent_box_query",
                   {{"price", Variant("300")}, {"discount", Variant("")}, {"time_limit", Variant(g_serverTime_sec)}});
        StoreCycle* s = openStorage(reply);
        auto* lock = s ? eng::ui::seekWidgetByName<eng::ui::Button>(s->pageView, "lockCell") : nullptr;
        if (!lock || !driver.tapWidget(lock)) return nullptr;
        settle("equipment_product.lent_box_query", 1);
        return s;
    }
};

// With 4 cells and no rental the panel starts at 5 cells and the first term, and asks the price
// for that choice at once. The rent is then refused once and accepted once, to show that nothing
// changes until the server agrees.
TEST_F(RentTest, NoRentalOffersOneMoreCellAndARentRebuilds) {
    StoreCycle* s = openRenting(4, 0);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s->rentPanel->isVisible());
    EXPECT_EQ(s->cellButton->getTitleText(), "5");
    EXPECT_EQ(s->stateText->getString(), g_formatString(g_getText("lbnNowTip1"), {4}));
    // An empty discount in the reply selects the general hint rather than a discount text with a
    // gap in it.
    EXPECT_EQ(s->discountText->getString(), g_getText("discount_tip"));
    EXPECT_EQ(s->priceText->getString(), "300");
    auto q = requests("equipment_product.lent_box_query")[0];
    EXPECT_EQ(q->getInt("cell_no"), 5);
    EXPECT_EQ(q->getInt("time_sel"), 1);
    EXPECT_EQ(q->getInt("old_cell_no"), 4);
    unblock();

    auto* confirmButton = eng::ui::seekWidgetByName<eng::ui::Button>(s->rentPanel, "btnConfirm");
    ASSERT_TRUE(driver.tapWidget(confirmButton));
    ASSERT_NE(warnBox(), nullptr);
    // The last value, 1, is the number of added cells: 5 chosen less 4 owned.
    EXPECT_EQ(warnBox()->label->getString(),
              g_formatString(g_getText("lent_box_ask2"), {300, "1" + g_getText("month"), 1}));

    // A message in the reply marks a refusal; the accepting reply further down has none.
    answerWith("equipment_product.lent_box", {{"message", Variant("金币不足")}});
    confirm();
    settle("equipment_product.lent_box", 1);
    // No rental yet (type 0): one cell more than the four, for the first term, at the price shown.
    auto rent = requests("equipment_product.lent_box")[0];
    EXPECT_EQ(rent->getInt("type"), 0);
    EXPECT_EQ(rent->getInt("cell_no"), 5);
    EXPECT_EQ(rent->getInt("time_sel"), 1);
    EXPECT_EQ(rent->getInt("price"), 300);
    EXPECT_TRUE(s->rentPanel->isVisible()) << "a refused rent keeps the panel open";
    EXPECT_EQ(s->cellCount, 4);
    unblock();

    const int purse = UserInfo::getInstance()->gold;
    answerWith("equipment_product.lent_box", {{"time_limit", Variant(g_serverTime_sec + 3600)}, {"discount", Variant(90)}});
    // The same button can be tapped again because the refusal left the panel and its choices
    // standing.
    ASSERT_TRUE(driver.tapWidget(confirmButton));
    confirm();
    settle("equipment_product.lent_box", 2);
    EXPECT_FALSE(s->rentPanel->isVisible());
    EXPECT_EQ(s->cellCount, 5);
    EXPECT_EQ(s->rentedCellCount, 5);
    // The type moves from 0, no rental, to 1, so a later rent from this page starts from a running
    // rental.
    EXPECT_EQ(s->rentType, 1);
    EXPECT_EQ(UserInfo::getInstance()->gold, purse - 300);
}

// A price of -300 taken from the purse as it stands would add 300 gold. The rent itself still goes
// through and gives the fifth cell, but the purse must stay the same.
TEST_F(RentTest, ANegativePriceFromTheServerCreditsNoGold) {
    StoreCycle* s = openRenting(4, 0);
    ASSERT_NE(s, nullptr);
    unblock();
    answerWith("equipment_product.lent_box_query",
               {{"price", Variant("-300")}, {"discount", Variant("")}, {"time_limit", Variant(g_serverTime_sec)}});
    // Tapping another term sends a second query, which is how the negative price reaches the panel
    // that opened with 300.
    ASSERT_TRUE(driver.tapWidget(dynamic_cast<eng::ui::Button*>(s->rentPanel->getChildByTag(20))));
    settle("equipment_product.lent_box_query", 2);
    ASSERT_EQ(s->priceText->getString(), "-300");
    unblock();
    const int purse = UserInfo::getInstance()->gold;
    answerWith("equipment_product.lent_box", {{"time_limit", Variant(g_serverTime_sec + 3600)}, {"discount", Variant(100)}});
    ASSERT_TRUE(driver.tapWidget(eng::ui::seekWidgetByName<eng::ui::Button>(s->rentPanel, "btnConfirm")));
    confirm();
    settle("equipment_product.lent_box", 1);
    EXPECT_EQ(s->cellCount, 5);
    EXPECT_EQ(UserInfo::getInstance()->gold, purse);
}

// While a rental runs, the panel offers the present count, 10, and not 11, since the player renews
// what is already held.
TEST_F(RentTest, ARunningRentalRenewsAndTermsAfterEightHaveNoMonth) {
    StoreCycle* s = openRenting(10, g_serverTime_sec + 3600);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->cellButton->getTitleText(), "10");
    unblock();
    // The term buttons are found by tag; the one tagged 90 sets term 9, as the checks below
    // confirm.
    auto* term9 = dynamic_cast<eng::ui::Button*>(s->rentPanel->getChildByTag(90));
    ASSERT_NE(term9, nullptr);
    answerWith("equipment_product.lent_box_query",
               {{"price", Variant("900")}, {"discount", Variant("8折")}, {"time_limit", Variant(g_serverTime_sec)}});
    ASSERT_TRUE(driver.tapWidget(term9));
    settle("equipment_product.lent_box_query", 2);
    EXPECT_EQ(s->termChoice, 9);
    EXPECT_EQ(requests("equipment_product.lent_box_query")[1]->getInt("time_sel"), 9);
    EXPECT_EQ(s->discountText->getString(), g_formatString(g_getText("discount_tip1"), {std::string("8折")}));
    unblock();
    ASSERT_TRUE(driver.tapWidget(eng::ui::seekWidgetByName<eng::ui::Button>(s->rentPanel, "btnConfirm")));
    ASSERT_NE(warnBox(), nullptr);
    // The question for a renewal is a different text without a number of added cells, and the term
    // is the button's own title with no month word after it.
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("lent_box_ask1"), {900, term9->getTitleText()}));
}

// Fixture for the hero page, which shares the settings window with the storage page. It adds two
// hero templates and opens the fifth tab instead of the fourth.
class HeroCycleTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        for (int id : {1, 2}) {
            auto t = std::make_shared<Swordman>();
            t->id = id;
            t->name = id == 1 ? "关羽" : "张飞";
            t->image = "male3";
            t->level = 10;
            t->comment = "说明" + std::to_string(id);
            DataCacheManager::getInstance()->swordmanMap[id] = t;
        }
        // Taking back or unbinding a hero ends on the storage page, which sends its own request,
        // so that answer is made ready for every test here.
        answerWith("equipment_product.recycle_equipment", storageReply(4, {}));
    }
    // Works like openStorage, but for tab 5 and with each entry under csStr. Returns null if the
    // page shown is not the hero page.
    HeroCycle* openHeroes(const std::vector<std::string>& entries) {
        std::vector<VariantMap> rows;
        for (const std::string& e : entries) rows.push_back({{"csStr", Variant(e)}});
        answerWith("equipment_product.recycle_swordmans", {{"sfsa", rowsOf(rows)}});
        settings = SettingTab::create();
        menu->addChild(settings, 20);
        driver.frame();
        settings->tabEndTouchEvent(settings->getTabButton(5), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
        driver.frame();
        settle("equipment_product.recycle_swordmans", 1);
        const auto& pages = settings->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<HeroCycle*>(pages.front());
    }
    static eng::ui::Button* box(HeroCycle* h, int i) { return dynamic_cast<eng::ui::Button*>(h->heroRow->getItem(i)); }
};

// The row keeps three boxes even without heroes. With no box selected, neither button may open a
// question box.
TEST_F(HeroCycleTest, EmptyListLeavesThreeEmptyBoxesAndTheButtonsDoNothing) {
    HeroCycle* h = openHeroes({});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->heroRow->getItemsCount(), 3);
    unblock();
    ASSERT_TRUE(driver.tapWidget(h->takeButton));
    ASSERT_TRUE(driver.tapWidget(h->unbindButton));
    EXPECT_EQ(warnBox(), nullptr);
}

// Of five entries, template 9 is unknown and is skipped without leaving a gap, so heroes 55, 57
// and 58 fill the three boxes and 59 finds no room. Heroes 55 and 58 share template 1, so the
// third box is told apart by its hero id.
TEST_F(HeroCycleTest, EntriesFillBoxesUnknownAndExtraLeftOut) {
    HeroCycle* h = openHeroes({"0,0,1,0,0,55,一区", "0,0,9,0,0,56,x", "0,0,2,0,0,57,二区", "0,0,1,0,0,58,a",
                               "0,0,2,0,0,59,b"});
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->heroRow->getItemsCount(), 3);
    EXPECT_EQ(box(h, 0)->getTag(), 1);
    EXPECT_EQ(box(h, 1)->getTag(), 2) << "template 9 is unknown";
    EXPECT_EQ(dynamic_cast<eng::ui::Text*>(box(h, 2)->getChildByTag(HeroCycle::kHeroIdTag))->getString(), "58");
}

// A box carries its template id as tag, and here those ids equal the tags of the two buttons. A
// touch handler that went by the tag alone would take a tapped box for a button. The entries spell
// out 10000 and 10001, so both constants must keep these values.
TEST_F(HeroCycleTest, HeroesWhoseTemplateIdsEqualTheButtonsTagsAreBoxesLikeAnyOther) {
    for (int id : {HeroCycle::kTakeTag, HeroCycle::kUnbindTag}) {
        auto t = std::make_shared<Swordman>();
        t->id = id;
        t->name = "将" + std::to_string(id);
        t->image = "male3";
        t->comment = "说明" + std::to_string(id);
        DataCacheManager::getInstance()->swordmanMap[id] = t;
    }
    HeroCycle* h = openHeroes({"0,0,10000,0,0,61,一区", "0,0,10001,0,0,62,二区"});
    ASSERT_NE(h, nullptr);
    unblock();
    ASSERT_EQ(box(h, 0)->getTag(), 10000);
    ASSERT_EQ(box(h, 1)->getTag(), 10001);
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(driver.tapWidget(box(h, i)));
        EXPECT_EQ(warnBox(), nullptr) << "a box, not a button";
        EXPECT_TRUE(box(h, i)->isSelected());
        EXPECT_FALSE(box(h, 1 - i)->isSelected());
        EXPECT_EQ(h->explainText->getString(), "说明" + std::to_string(10000 + i));
    }
    // Box 1 was tapped last, so the question names that hero and the request carries its hero id
    // 62, not the template id 10001.
    ASSERT_TRUE(driver.tapWidget(h->takeButton));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("get_hero_ask"), {std::string("将10001")}));
    answerWith("equipment_product.get_recycle_swordman", {{"message", Variant("武将已满")}});
    confirm();
    settle("equipment_product.get_recycle_swordman", 1);
    EXPECT_EQ(requests("equipment_product.get_recycle_swordman")[0]->getInt("sc_id"), 62);
}

// Selecting a second box must clear the first. The unbind then updates the hero in the local list
// and hands over to the storage page, whose request must still be answered although the page that
// started the change is gone.
TEST_F(HeroCycleTest, SelectingMovesTheLookAndAnUnbindEndsOnTheStoragePage) {
    HeroCycle* h = openHeroes({"0,0,1,0,0,55,一区", "0,0,2,0,0,57,二区"});
    ASSERT_NE(h, nullptr);
    unblock();
    ASSERT_TRUE(driver.tapWidget(box(h, 0)));
    ASSERT_TRUE(driver.tapWidget(box(h, 1)));
    EXPECT_FALSE(box(h, 0)->isSelected());
    EXPECT_TRUE(box(h, 1)->isSelected());
    EXPECT_EQ(h->explainText->getString(), "说明2");

    ASSERT_TRUE(driver.tapWidget(h->takeButton));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("get_hero_ask"), {std::string("张飞")}));
    // Drops the question box unanswered, so no take-back request is sent and the next box belongs
    // to the unbind.
    scene()->removeChildByTag(kWarnBoxTag);

    // The id equals the hero id of the selected entry, 57, which is how the unbind finds the local
    // hero whose bound state it clears.
    auto hero = std::make_shared<Hero>();
    hero->id = 57;
    hero->bound = 1;
    DataCacheManager::getInstance()->heroList.push_back(hero);
    // The hero page names the server by the stored serial, not by this run's.
    g_serverSerial = 31;
    eng::UserDefault::getInstance()->setIntegerForKey("server_serial", 45);
    ASSERT_TRUE(driver.tapWidget(h->unbindButton));
    answerWith("user_pro.unbindSwordman", {});
    confirm();
    settle("user_pro.unbindSwordman", 1);
    EXPECT_EQ(requests("user_pro.unbindSwordman")[0]->getInt("original_cs_id"), 57);
    EXPECT_EQ(requests("user_pro.unbindSwordman")[0]->getInt("host_id"), 45);
    eng::UserDefault::getInstance()->deleteValueForKey("server_serial");
    EXPECT_EQ(hero->bound, 0);
    driver.frame();
    driver.frame();
    settle("equipment_product.recycle_equipment", 1);
    StoreCycle* s = storage();
    ASSERT_NE(s, nullptr);
    // 4 cells and the lock are 5 places, which is one page; the grid has it only after the reply
    // was handled.
    EXPECT_EQ(s->pageView->getPageCount(), 1) << "the storage page's request kept its handler";
    EXPECT_TRUE(settings->getTabButton(4)->isSelected());
}

// Runs a refused and then an accepted take-back from the same selection. The refusal must not
// switch pages, and the hero stays selected, so the second attempt needs no new tap on the box.
TEST_F(HeroCycleTest, TakingAHeroBackAsksWithItsNameSendsItsIdAndEndsOnTheStoragePage) {
    HeroCycle* h = openHeroes({"0,0,1,0,0,55,一区", "0,0,2,0,0,57,二区"});
    ASSERT_NE(h, nullptr);
    unblock();
    ASSERT_TRUE(driver.tapWidget(box(h, 0)));
    ASSERT_TRUE(driver.tapWidget(h->takeButton));
    ASSERT_NE(warnBox(), nullptr);
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(g_getText("get_hero_ask"), {std::string("关羽")}));

    // A refusal shows the server's text and leaves the page as it is.
    answerWith("equipment_product.get_recycle_swordman", {{"message", Variant("武将已满")}});
    confirm();
    settle("equipment_product.get_recycle_swordman", 1);
    EXPECT_EQ(requests("equipment_product.get_recycle_swordman")[0]->getInt("sc_id"), 55);
    EXPECT_EQ(popupText(), "武将已满");
    // The same two frames that precede the storage page after a success; here they give a wrong
    // switch time to show itself.
    driver.frame();
    driver.frame();
    EXPECT_TRUE(settings->getTabButton(5)->isSelected());
    unblock();

    answerWith("equipment_product.get_recycle_swordman", {});
    ASSERT_TRUE(driver.tapWidget(h->takeButton));
    confirm();
    // Two counts the refused request as well.
    settle("equipment_product.get_recycle_swordman", 2);
    EXPECT_EQ(popupText(), g_formatString(g_getText("success_get_hero"), {std::string("关羽")}));
    driver.frame();
    driver.frame();
    settle("equipment_product.recycle_equipment", 1);
    EXPECT_NE(storage(), nullptr);
    EXPECT_TRUE(settings->getTabButton(4)->isSelected());
}

}  // namespace
}  // namespace player_test
