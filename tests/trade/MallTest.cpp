// The mall window and its pages against the loopback game server: the goods pages twelve to a page,
// the buy dialog a cell opens and what its report changes, the tabs, the recharge button, the two
// guide steps overlay by overlay, and the skill shop's selection and purchase.
#include "tests/dialogs/DialogTestSupport.h"
#include "ui/ScreenLayout.h"

#include <climits>

#include "manor/ManorLayer2.h"
#include "platform/ui/ImageView.h"
#include "trade/MallEquip.h"
#include "trade/MallProp.h"
#include "trade/MallSkill.h"
#include "trade/MallTab.h"
#include "trade/PayLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/MallBuy.h"

using namespace dialogs_test;

namespace {

// Fixture for the mall tests: a connected main scene with a small catalogue, fixed balances and
// helpers that script the loopback server. A helper that sets an answer has to run before the step
// that sends the request, because opening the mall or changing a tab asks at once. The button
// helpers call the page's handlers directly, then run a frame so that the result shows in the
// scene.
class MallTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        picture("new/package/propBox1.png", 100, 150);
        picture("new/package/propBox2.png", 100, 150);
        // The currency pictures are 40 wide, so the scale checks come out exact: 40 / 40 on a
        // goods cell and 30 / 40 on an equipment cell.
        picture("new/public/goldnull.png", 40, 40);
        picture("new/public/silvernull.png", 40, 40);
        picture("new/menu/other/jianghun.png", 60, 60);
        for (int id : {1, 2, 3, 20, 60, 3001}) {
            picture("new/pic/prop/" + std::to_string(id) + ".png", 100, 100);
            picture("new/pic/skill/" + std::to_string(id) + ".png", 100, 100);
            picture("new/pic/equipment/" + std::to_string(id) + ".png", 160, 160);
        }
        auto* cache = DataCacheManager::getInstance();
        for (int id : {1, 2, 3, 20, 60}) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->name = "物" + std::to_string(id);
            p->info = "说明" + std::to_string(id);
            // Type 25 sends id 3 to the skill pictures instead of the prop pictures;
            // CellsShowPriceCurrencyAndCatalogueName relies on this one entry.
            p->type = id == 3 ? 25 : 10;
            cache->propertyMap[id] = p;
        }
        for (int id : {1, 3001}) {
            auto e = std::make_shared<Equipment>();
            e->id = id;
            e->name = "刀" + std::to_string(id);
            cache->equipmentMap[id] = e;
        }
        // Windows are added to this menu, so the scene has to stand before a test opens the mall.
        // The balances set below are the 500 and 800 that the money labels are compared with.
        menu = runMainScene();
        connect();
        user()->gold = 500;
        user()->silver = 800;
    }
    static UserInfo* user() { return UserInfo::getInstance(); }

    // goods of that kind: goods id, unit 1 on even places, price 10 + place, mall id 100 + place.
    // The server answers "mall.list" under the name "mall.list" + type.
    void answerGoods(int, const std::vector<int>& ids) {
        // The handler runs after this function has returned, so it holds a plain pointer to the
        // server and its own copy of the ids. It returns an empty pointer because the goods travel
        // by the push instead.
        ts::LoopbackServer* loopback = server.get();
        server->onExtension("mall.list", [loopback, ids](const ts::ExtensionCall& call) {
            auto p = sfs::SFSObject::newInstance();
            auto list = sfs::SFSArray::newInstance();
            for (size_t i = 0; i < ids.size(); ++i) {
                auto e = sfs::SFSObject::newInstance();
                e->putInt("goods_id", ids[i]);
                // For ids {1, 3, 999} the places give gold 10 with mall id 100, silver 11 with 101
                // and gold 12 with 102.
                e->putInt("unit", i % 2 == 0 ? 1 : 2);
                e->putInt("price", 10 + static_cast<int>(i));
                e->putInt("id", 100 + static_cast<int>(i));
                list->addSFSObject(e);
            }
            p->putSFSArray("goods_array", list);
            // The name of the push follows the type in the request: type 30 is answered as
            // "mall.list30". One handler thus serves props and equipment alike, with the same ids,
            // until a test sets other goods.
            const int type = call.params ? call.params->getInt("type") : 0;
            loopback->push(call.userId, "mall.list" + std::to_string(type), p);
            return sfs::SFSObjectPtr();
        });
    }
    // Offers cycle through property ids 1, 2 and 3 while the price rises by one from 50: offer 8
    // has id 1 + 8 % 3 = 3 and price 58.
    void answerSkills(int count) {
        answer("user_swordman.skill_list", [count](sfs::SFSObjectPtr& p) {
            auto list = sfs::SFSArray::newInstance();
            for (int i = 0; i < count; ++i) {
                auto e = sfs::SFSObject::newInstance();
                e->putInt("pro_id", 1 + i % 3);
                e->putInt("price", 50 + i);
                list->addSFSObject(e);
            }
            p->putSFSArray("skill_array", list);
        });
    }
    MallTab* openMall() {
        // Earlier openings in the same test have left their requests in the record, so the wait is
        // for one more than were there before. With one on record it waits for the second.
        const size_t before = requests("mall.list").size();
        MallTab* mall = MallTab::create();
        menu->addChild(mall, 2026);
        driver.frame();
        // This has to be an EXPECT: gtest's ASSERT macros return without a value and don't compile
        // in a function that returns one.
        EXPECT_TRUE(roundTrip("mall.list", before + 1));
        return mall;
    }
    // Finds the page by its type among the children of the content layer. Null means that another
    // page is shown, which the tab tests use to prove that the old page has gone.
    template <class Page>
    static Page* page(MallTab* mall) {
        for (eng::Node* c : mall->contentLayer->getChildren())
            if (auto* p = dynamic_cast<Page*>(c)) return p;
        return nullptr;
    }
    // Here nth is the total of cmd requests since the test began, not since the press: the first
    // equipment tab after opening the mall waits for "mall.list" number 2. A failed ASSERT leaves
    // this helper, not the calling test.
    void tab(MallTab* mall, int n, const char* cmd, size_t nth) {
        mall->tabEndTouchEvent(mall->getTabButton(n), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
        ASSERT_TRUE(roundTrip(cmd, nth));
    }
    // The dialog hangs on the scene and not on the mall, so the search runs over the scene's
    // children. Null means that no dialog is open.
    MallBuy* buyDialog() const {
        for (eng::Node* c : scene()->getChildren())
            if (auto* d = dynamic_cast<MallBuy*>(c)) return d;
        return nullptr;
    }
    // A grid without a label yields "?", which matches no expected text, so the test fails with a
    // readable value instead of following a null pointer.
    static std::string pageLabel(const ItemGrid& grid) { return grid.pageLabel() ? grid.pageLabel()->getString() : "?"; }
    // Pages count from 0 here. The scroll takes no time, and the frame after it lets the grid
    // react to the turn.
    void turnTo(ItemGrid& grid, int page) {
        grid.pageView->scrollToPage(page, 0.f);
        driver.frame();
    }
    // Gives null for a missing parent, a missing child and a child of another type, so one call
    // can check both that an overlay is there and that it has gone.
    ClippingGuide* overlay(eng::Node* on, int tag) const {
        return on ? dynamic_cast<ClippingGuide*>(on->getChildByTag(tag)) : nullptr;
    }

    // The buy dialog's report of an amount paid.
    eng::Node* paid(int amount) {
        // The amount travels as the node's tag. The reference kept in reports holds the node for
        // the rest of the test, so it can be given a new tag and sent again, and outlasts the
        // frames run after the callback.
        reports.emplace_back(eng::Node::create());
        reports.back()->setTag(amount);
        return reports.back().get();
    }

    TopMenu* menu = nullptr;
    std::vector<eng::RefPtr<eng::Node>> reports;
};

TEST_F(MallTest, GoodsFillPagesOfTwelveTopRowFirst) {
    struct Case { int n; int pages; int onLast; const char* label; };
    // The counts sit on the page borders: none, exactly one page, one item over, and exactly two
    // pages. Thirteen goods need 2 pages with a single cell on the last.
    for (const Case& c : {Case{0, 0, 0, "0/0"}, Case{12, 1, 12, "1/1"}, Case{13, 2, 1, "1/2"}, Case{24, 2, 12, "1/2"}}) {
        SCOPED_TRACE(c.n);
        answerGoods(10, std::vector<int>(static_cast<size_t>(c.n), 1));
        MallTab* mall = openMall();
        MallProp* p = page<MallProp>(mall);
        ASSERT_TRUE(p);
        EXPECT_EQ(c.pages, p->grid.pageCount());
        EXPECT_EQ(c.label, pageLabel(p->grid));
        EXPECT_EQ(c.pages, g_gridPageCount(c.n, 12));
        if (c.pages > 0) {
            // First place of the last page: with 13 goods that is (2 - 1) * 12 = 12. It has the
            // same position as place 0 would, since cells are placed relative to their own page.
            eng::ui::Button* first = p->grid.cellAt((c.pages - 1) * 12);
            ASSERT_TRUE(first);
            EXPECT_EQ(Vec2(-1, 325), first->getPosition());
            // The last place has a cell and the one after it yields null, so the grid adds no
            // blank cells to fill up a page.
            EXPECT_TRUE(p->grid.cellAt(c.n - 1));
            EXPECT_FALSE(p->grid.cellAt(c.n));
            // Place 11 is column 3 of row 2 with four cells to a row, so it stands at (332, 5).
            // The smallest count that gets here is 12, so the place exists in each case.
            EXPECT_EQ(Vec2(-1 + 111 * 3, 325 - 160 * 2), p->grid.cellAt(11)->getPosition());
        }
        // Without this the next case would open its mall on top of this one.
        mall->removeFromParent();
    }
}

TEST_F(MallTest, ARefusedListShowsItsMessageAndOffersNothing) {
    ts::LoopbackServer* loopback = server.get();
    server->onExtension("mall.list", [loopback](const ts::ExtensionCall& call) {
        auto p = sfs::SFSObject::newInstance();
        // The reply carries both a message and a goods entry, which shows that the message
        // decides: its text pops up, the entry is dropped and the window stays open.
        p->putUtfString("message", "商城维护中");
        auto list = sfs::SFSArray::newInstance();
        auto e = sfs::SFSObject::newInstance();
        e->putInt("goods_id", 11);
        list->addSFSObject(e);
        p->putSFSArray("goods_array", list);
        loopback->push(call.userId, "mall.list" + std::to_string(call.params ? call.params->getInt("type") : 0), p);
        return sfs::SFSObjectPtr();
    });
    MallTab* mall = openMall();
    MallProp* p = page<MallProp>(mall);
    ASSERT_TRUE(p);
    EXPECT_EQ(popupText(), "商城维护中");
    EXPECT_TRUE(p->goods.empty());
    EXPECT_EQ(p->grid.pageCount(), 0);
    EXPECT_TRUE(onStage(mall));
}

TEST_F(MallTest, CellsShowPriceCurrencyAndCatalogueName) {
    // Id 999 is not in the catalogue. Its cell still shows price 12 and the gold sign, but has an
    // empty name and no picture.
    answerGoods(10, {1, 3, 999});
    MallProp* p = page<MallProp>(openMall());
    struct Case { int place; const char* currency; const char* name; const char* picture; };
    for (const Case& c : {Case{0, "new/public/goldnull.png", "物1", "new/pic/prop/1.png"},
                          Case{1, "new/public/silvernull.png", "物3", "new/pic/skill/3.png"},
                          Case{2, "new/public/goldnull.png", "", nullptr}}) {
        SCOPED_TRACE(c.place);
        eng::ui::Button* cell = p->grid.cellAt(c.place);
        ASSERT_TRUE(cell);
        auto* currency = dynamic_cast<eng::ui::ImageView*>(cell->getChildByName("currencyPicture"));
        ASSERT_TRUE(currency);
        EXPECT_EQ(c.currency, currency->getTextureFile());
        EXPECT_FLOAT_EQ(40.f / 40.f, currency->getScale());
        EXPECT_EQ(std::to_string(10 + c.place), cell->getChildByName<eng::ui::Text>("priceLabel")->getString());
        EXPECT_EQ(c.name, cell->getChildByName<eng::ui::Text>("nameLabel")->getString());
        // The goods picture is a child of the page, not of the cell, so it is recognised by its
        // offset of (16, 37) from the cell. If none stands there, shown stays empty, as expected
        // for id 999.
        eng::ui::Widget* on = p->grid.pageView->getPage(0);
        std::string shown;
        for (eng::Node* n : on->getChildren())
            if (auto* image = dynamic_cast<eng::ui::ImageView*>(n))
                if (image->getPosition() == cell->getPosition() + Vec2(16, 37)) shown = image->getTextureFile();
        EXPECT_EQ(c.picture ? c.picture : "", shown);
    }
}

TEST_F(MallTest, PageTurnRewritesTheLabel) {
    answerGoods(10, std::vector<int>(13, 1));
    MallProp* p = page<MallProp>(openMall());
    // Page index 1 reads as "2/2", because the label counts from 1.
    turnTo(p->grid, 1);
    EXPECT_EQ("2/2", pageLabel(p->grid));
    turnTo(p->grid, 0);
    EXPECT_EQ("1/2", pageLabel(p->grid));
}

TEST_F(MallTest, TabsKeepTheShownPageAndTheMallReopensOnProps) {
    answerGoods(10, {1});
    MallTab* mall = openMall();
    MallProp* props = page<MallProp>(mall);
    // Pressing the tab already shown must keep the same page object and send nothing. The tab
    // helper can't be used for this, as it waits for a request.
    mall->tabEndTouchEvent(mall->getTabButton(1), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_EQ(props, page<MallProp>(mall));
    EXPECT_TRUE(mall->getTabButton(1)->isSelected());
    EXPECT_EQ(1u, requests("mall.list").size());

    tab(mall, 2, "mall.list", 2);
    EXPECT_EQ(30, requests("mall.list")[1]->getInt("type"));
    EXPECT_TRUE(page<MallEquip>(mall));
    EXPECT_FALSE(page<MallProp>(mall));
    // The mall is closed while equipment is shown. The next one starts on tab 1 again and sends
    // type 10 as the third request, so the chosen tab isn't carried over.
    mall->removeFromParent();

    MallTab* again = openMall();
    EXPECT_TRUE(page<MallProp>(again));
    EXPECT_EQ(1, again->currentTab);
    EXPECT_EQ(10, requests("mall.list")[2]->getInt("type"));
}

TEST_F(MallTest, CellOpensTheBuyDialogAndItsReportRewritesMoney) {
    answerGoods(10, {1, 20});
    MallProp* p = page<MallProp>(openMall());
    // Place 1 is an odd place: silver (2), price 11 and mall id 101, all of which must reach the
    // dialog unchanged.
    p->buttonCallBackEvent(p->grid.cellAt(1), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    MallBuy* d = buyDialog();
    ASSERT_TRUE(d);
    EXPECT_EQ(MallBuy::kKindProp, d->goodsKind);
    EXPECT_EQ(20, d->goodsId);
    EXPECT_EQ(2, d->currency);
    EXPECT_EQ(11, d->unitPrice);
    EXPECT_EQ(101, d->mallId);
    EXPECT_EQ(1000, d->getLocalZOrder());

    // The balances change without the page being told, so the labels reveal whether a report made
    // the page read them again. A report of 0 leaves 500 and 800 standing.
    user()->gold = 7;
    user()->silver = 9;
    eng::Node* report = paid(0);
    p->mallBuyCallBack(report);
    driver.frame();
    EXPECT_EQ("500", p->txtGold->getString());
    EXPECT_EQ("800", p->txtSilver->getString());
    // Any amount but 0 would do here. The page doesn't subtract the 22; it shows the balances as
    // they now stand, 7 and 9.
    report->setTag(22);
    p->mallBuyCallBack(report);
    driver.frame();
    EXPECT_EQ("7", p->txtGold->getString());
    EXPECT_EQ("9", p->txtSilver->getString());
}

TEST_F(MallTest, APurchaseThroughTheDialogShowsTheChargedMoney) {
    answerGoods(10, {1, 20});
    // The reply carries no message, so the purchase counts as done.
    answer("mall.buy", nullptr);
    MallProp* p = page<MallProp>(openMall());
    p->buttonCallBackEvent(p->grid.cellAt(1), eng::ui::TOUCH_EVENT_ENDED);  // silver, 11 a piece
    driver.frame();
    MallBuy* d = buyDialog();
    ASSERT_TRUE(d);
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "2"));
    d->buttonCallBack(d->buyButton, eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("mall.buy"));
    driver.frame();
    // Two pieces at 11 silver cost 22, so silver goes from 800 to 778 while gold stays at 500.
    EXPECT_EQ("500", p->txtGold->getString());
    EXPECT_EQ("778", p->txtSilver->getString());
}

TEST_F(MallTest, EquipmentCellHandsKindThirty) {
    answerGoods(30, {3001});
    MallTab* mall = openMall();
    answerGoods(30, {3001});
    tab(mall, 2, "mall.list", 2);
    MallEquip* e = page<MallEquip>(mall);
    ASSERT_TRUE(e);
    EXPECT_EQ("刀3001", e->grid.cellAt(0)->getChildByName<eng::ui::Text>("nameLabel")->getString());
    // Equipment cells draw the currency sign 30 wide, against 40 on the goods page.
    EXPECT_FLOAT_EQ(30.f / 40.f, e->grid.cellAt(0)->getChildByName("currencyPicture")->getScale());
    e->buttonCallBackEvent(e->grid.cellAt(0), eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    ASSERT_TRUE(buyDialog());
    EXPECT_EQ(MallBuy::kKindEquipment, buyDialog()->goodsKind);
    EXPECT_EQ(3001, buyDialog()->goodsId);
}

TEST_F(MallTest, RechargeButtonOpensThePayWindowOnTheMall) {
    answerGoods(10, {1});
    answer("product.list", nullptr);
    MallTab* mall = openMall();
    // The handler takes a null sender, so the press needs no button. The pay window becomes a
    // child of the mall, at order 20.
    page<MallProp>(mall)->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    PayLayer* pay = nullptr;
    for (eng::Node* c : mall->getChildren())
        if ((pay = dynamic_cast<PayLayer*>(c))) break;
    ASSERT_TRUE(pay);
    EXPECT_EQ(20, pay->getLocalZOrder());
    EXPECT_TRUE(roundTrip("product.list"));
}

// ---- guide steps ----

TEST_F(MallTest, GuideZbjdLeadsToTheEquipmentCellThenTheInnerCity) {
    // The guide code must be set before the mall opens, since the first overlay is already in
    // place once the opening has finished.
    user()->fresh_code = "ZBJD";
    auto city = std::make_shared<City>();
    city->id = MallEquip::kGuideCity;
    // The last step looks this city up in the cache. GuideZbjdWithoutItsTargetsSkipsTheirActions
    // leaves it out, and the scene then stays as it is.
    DataCacheManager::getInstance()->cityMap[city->id] = city;
    answerGoods(10, {1});
    MallTab* mall = openMall();
    // The last step replaces the scene that holds the mall. This reference keeps the mall and its
    // page alive until the test ends.
    eng::RefPtr<MallTab> keep(mall);
    ClippingGuide* first = overlay(mall, MallTab::kGuideTag);
    ASSERT_TRUE(first);
    EXPECT_EQ(2, first->step);
    EXPECT_EQ(Vec2(240, 800), first->guidePoint);

    // The equipment goods have to be in place before the press below, because changing the tab
    // sends the request straight away.
    answerGoods(30, {1, 3001});
    // Stands in for the button of the overlay: the callback tells the step by the sender's tag,
    // here 2 for the equipment tab.
    auto tabTwo = eng::ui::Button::create();
    tabTwo->setTag(2);
    mall->clipCallBack(tabTwo, eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("mall.list", 2));
    EXPECT_FALSE(overlay(mall, MallTab::kGuideTag));
    MallEquip* e = page<MallEquip>(mall);
    ASSERT_TRUE(e);
    // The equipment page hangs its overlay on the scene, whereas the first overlay hung on the
    // mall.
    ClippingGuide* second = overlay(scene(), MallEquip::kGuideTag);
    ASSERT_TRUE(second);
    EXPECT_EQ(1, second->step);
    EXPECT_EQ(Vec2(160, 610), second->guidePoint);

    auto stepOne = eng::ui::Button::create();
    stepOne->setTag(1);
    e->clipCallBack(stepOne, eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_FALSE(overlay(scene(), MallEquip::kGuideTag));
    ASSERT_TRUE(buyDialog());
    EXPECT_EQ(1, buyDialog()->goodsId);

    eng::Node* report = paid(10);
    // A paid amount ends the guide: the guide city becomes the selected one and the inner city
    // opens. The change of scene needs frames to run.
    e->mallBuyCallBack(report);
    driver.advanceFrames(3);
    EXPECT_TRUE(g_currentSelectedCity.is(MallEquip::kGuideCity));
    EXPECT_TRUE(scene()->getChildByTag(kInnerCityTag));
}

TEST_F(MallTest, GuideZbjdWithoutItsTargetsSkipsTheirActions) {
    user()->fresh_code = "ZBJD";
    answerGoods(10, {1});
    MallTab* mall = openMall();
    eng::RefPtr<MallTab> keep(mall);
    // Without equipment there is no cell for step 1 to press. The overlay still appears and still
    // goes away when pressed, so the player isn't left stuck behind it.
    answerGoods(30, {});
    tab(mall, 2, "mall.list", 2);
    MallEquip* e = page<MallEquip>(mall);
    ASSERT_TRUE(overlay(scene(), MallEquip::kGuideTag));
    auto stepOne = eng::ui::Button::create();
    stepOne->setTag(1);
    e->clipCallBack(stepOne, eng::ui::TOUCH_EVENT_ENDED);  // no guide cell
    driver.frame();
    EXPECT_FALSE(overlay(scene(), MallEquip::kGuideTag));
    EXPECT_FALSE(buyDialog());

    // With no guide city in the cache a paid report must not change the scene, even after the
    // frames that the change would take.
    eng::Scene* before = scene();
    eng::Node* report = paid(10);
    e->mallBuyCallBack(report);  // no city 20020
    driver.advanceFrames(3);
    EXPECT_EQ(before, scene());
}

TEST_F(MallTest, GuideJzjzLeadsFromTheGirlToTheManor) {
    user()->fresh_code = "JZJZ";
    auto manorRecord = std::make_shared<Manor>();
    manorRecord->id = 501;
    manorRecord->city_id = 3011;
    // The record has to be in the cache before the manor scene for id 501 is built. Its city,
    // 3011, is the one the last step selects.
    DataCacheManager::getInstance()->manorList.push_back(manorRecord);
    eng::Scene* manorScene = ManorLayer2::scene(501, false);
    driver.runScene(manorScene);
    // The manor scene has its own top menu. openMall adds the mall to this member, so it must
    // point at the menu of the running scene.
    menu = manorScene->getChildByTag<TopMenu>(kTopMenuTag);
    auto* manor = manorScene->getChildByTag<ManorLayer2>(kManorTag);
    ASSERT_TRUE(menu && manor);
    // Building the scene may already have placed guides, so the end of the test looks for exactly
    // one more than this.
    const int placements = manor->clipGuidePlacements;

    answerGoods(10, {1, 20});
    MallTab* mall = openMall();
    // The last step takes the mall off the stage, and the final check still reads it.
    eng::RefPtr<MallTab> keep(mall);
    MallProp* p = page<MallProp>(mall);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The same tag is used on two parents: the girl's overlay hangs on the scene, the two that
    // follow hang on the mall.
    ClippingGuide* girl = overlay(scene(), MallProp::kGuideTag);
    ASSERT_TRUE(girl);
    EXPECT_EQ(3, girl->step);
    EXPECT_TRUE(girl->girlMode);
    EXPECT_EQ(Vec2(win.width / 2 + 20, win.height / 2), girl->guidePoint);

    // Presses the overlay's button for a step. The steps run 3, 1, 2: the girl, the cell, then the
    // closing of the mall.
    auto press = [&](int tag) {
        auto b = eng::ui::Button::create();
        b->setTag(tag);
        p->clipCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    };
    press(3);
    EXPECT_FALSE(overlay(scene(), MallProp::kGuideTag));
    ClippingGuide* toCell = overlay(mall, MallProp::kGuideTag);
    ASSERT_TRUE(toCell);
    EXPECT_EQ(1, toCell->step);
    // The layout is 640 wide and centred, so half of the spare width is added: x is 265 in a
    // window 640 wide and 305 in one 720 wide.
    EXPECT_EQ(Vec2((win.width - 640) / 2 + 265, 690), toCell->guidePoint);

    press(1);
    EXPECT_FALSE(overlay(mall, MallProp::kGuideTag));
    ASSERT_TRUE(buyDialog());
    // The guide's cell is the second one, place 1, which holds id 20 here.
    EXPECT_EQ(20, buyDialog()->goodsId);

    eng::Node* report = paid(10);
    // The paid report sets up the third overlay a frame later, hence the check that it isn't there
    // yet.
    p->mallBuyCallBack(report);
    EXPECT_FALSE(overlay(mall, MallProp::kGuideTag));  // the next frame
    driver.advanceFrames(2);
    ClippingGuide* toClose = overlay(mall, MallProp::kGuideTag);
    ASSERT_TRUE(toClose);
    EXPECT_EQ(2, toClose->step);
    EXPECT_EQ(Vec2((win.width - 640) / 2 + 570, 150), toClose->guidePoint);

    press(2);
    EXPECT_TRUE(g_currentSelectedCity.is(3011));
    // Closing the mall and placing the manor's guide take some time, so a whole second is run.
    driver.advance(1.0);
    EXPECT_EQ(placements + 1, manor->clipGuidePlacements);
    EXPECT_FALSE(onStage(mall));
}

TEST_F(MallTest, GuideJzjzWithoutManorOrCellSkipsTheAction) {
    user()->fresh_code = "JZJZ";
    // Step 1 wants place 1, but one item fills only place 0. The overlay must go all the same, and
    // no dialog may open.
    answerGoods(10, {1});  // no second cell
    MallTab* mall = openMall();
    eng::RefPtr<MallTab> keep(mall);
    MallProp* p = page<MallProp>(mall);
    ASSERT_TRUE(overlay(scene(), MallProp::kGuideTag));
    auto b = eng::ui::Button::create();
    b->setTag(1);
    p->clipCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_FALSE(overlay(scene(), MallProp::kGuideTag));
    EXPECT_FALSE(buyDialog());
    b = eng::ui::Button::create();
    b->setTag(2);
    // Step 2 finds neither a manor record nor a manor screen, so the mall stays open even after
    // the second that the closing would need.
    p->clipCallBack(b, eng::ui::TOUCH_EVENT_ENDED);  // no manor, no manor screen
    driver.advance(1.0);
    EXPECT_TRUE(onStage(mall));
}

// ---- skill shop ----

class SkillShopTest : public MallTest {
protected:
    MallSkill* openShop(int offers) {
        // The mall opens on props, so that list is answered too, with no goods. The wait for
        // request 1 means that a test can call this once; OffersFillPagesOfEight opens its shops
        // itself for that reason.
        answerGoods(10, {});
        MallTab* mall = openMall();
        answerSkills(offers);
        tab(mall, 3, "user_swordman.skill_list", 1);
        return page<MallSkill>(mall);
    }
};

TEST_F(SkillShopTest, OffersFillPagesOfEight) {
    struct Case { int n; int pages; const char* label; };
    // An empty shop reads "1/0", unlike the goods page, which reads "0/0".
    for (const Case& c : {Case{0, 0, "1/0"}, Case{8, 1, "1/1"}, Case{9, 2, "1/2"}}) {
        SCOPED_TRACE(c.n);
        answerGoods(10, {});
        // The requests of earlier cases stay on record, so the tab waits for one more than those.
        const size_t lists = requests("user_swordman.skill_list").size();
        MallTab* mall = openMall();
        answerSkills(c.n);
        tab(mall, 3, "user_swordman.skill_list", lists + 1);
        MallSkill* s = page<MallSkill>(mall);
        ASSERT_TRUE(s);
        EXPECT_EQ(c.pages, s->grid.pageCount());
        EXPECT_EQ(c.label, pageLabel(s->grid));
        if (c.n == 9) {
            // Place 8 opens the second page at the first position. Place 7 closes the first page,
            // in column 3 of row 1, at (339, 20). The price of place 8 is 50 + 8 = 58.
            EXPECT_EQ(Vec2(3, 180), s->grid.cellAt(8)->getPosition());
            EXPECT_EQ(Vec2(3 + 112 * 3, 180 - 160), s->grid.cellAt(7)->getPosition());
            EXPECT_EQ("58", s->grid.cellAt(8)->getChildByTag<eng::ui::Text>(MallSkill::kPriceTag)->getString());
        }
        mall->removeFromParent();
    }
}

TEST_F(SkillShopTest, TheSoulBalanceStandsClearOfTheTabsAndTheCells) {
    MallSkill* s = openShop(8);
    ASSERT_TRUE(s);
    // The page sits three levels below the mall. If that nesting changes, the cast yields null and
    // the next line reports it.
    MallTab* mall = dynamic_cast<MallTab*>(s->getParent()->getParent()->getParent());
    ASSERT_TRUE(mall);
    // The label, the tabs and the grid have different parents, so their boxes are compared in
    // world coordinates.
    const eng::Rect soul = g_worldBox(s->txtSoul);
    for (int t = 1; t <= 3; ++t) EXPECT_FALSE(soul.intersectsRect(g_worldBox(mall->getTabButton(t)))) << t;
    EXPECT_FALSE(soul.intersectsRect(g_worldBox(s->grid.pageView)));
}

TEST_F(SkillShopTest, ARefusedListShowsItsMessageAndOffersNothing) {
    answerGoods(10, {});
    MallTab* mall = openMall();
    // As on the goods page, a message outweighs the offer sent with it.
    answer("user_swordman.skill_list", [](sfs::SFSObjectPtr& p) {
        p->putUtfString("message", "将魂商店未开放");
        auto list = sfs::SFSArray::newInstance();
        auto e = sfs::SFSObject::newInstance();
        e->putInt("pro_id", 1);
        e->putInt("price", 50);
        list->addSFSObject(e);
        p->putSFSArray("skill_array", list);
    });
    tab(mall, 3, "user_swordman.skill_list", 1);
    MallSkill* s = page<MallSkill>(mall);
    ASSERT_TRUE(s);
    EXPECT_EQ(popupText(), "将魂商店未开放");
    EXPECT_TRUE(s->offers.empty());
    EXPECT_EQ(s->grid.pageCount(), 0);
}

TEST_F(SkillShopTest, BuyingNeedsASelectionAndEnoughSoul) {
    user()->soul = 50;
    MallSkill* s = openShop(9);
    EXPECT_EQ("50", s->txtSoul->getString());
    s->buttonCallBackEvent(s->btnBuy, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(g_getText("not_select_skill"), popupText());
    // Each popup is removed once read, so that the next check can't pick up an old text.
    popup()->removeFromParent();

    // One point above the 50 owned, so the purchase is refused before anything is sent. The
    // description comes from property 2, the id of the second offer.
    s->buttonCallBackEvent(s->grid.cellAt(1), eng::ui::TOUCH_EVENT_ENDED);  // price 51
    EXPECT_EQ("说明2", s->txtExplan->getString());
    s->buttonCallBackEvent(s->btnBuy, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(g_getText("not_enough_soul"), popupText());
    popup()->removeFromParent();
    EXPECT_TRUE(requests("user_swordman.buy_skill").empty());

    // A message in the reply means that the server refused: the soul points stay at 50 and no
    // property is added.
    answer("user_swordman.buy_skill", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "不卖"); });
    s->buttonCallBackEvent(s->grid.cellAt(0), eng::ui::TOUCH_EVENT_ENDED);  // price 50: just enough
    s->buttonCallBackEvent(s->btnBuy, eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("user_swordman.buy_skill"));
    EXPECT_EQ(1, requests("user_swordman.buy_skill")[0]->getInt("id"));
    EXPECT_EQ(50, requests("user_swordman.buy_skill")[0]->getInt("consume"));
    EXPECT_EQ("不卖", popupText());
    EXPECT_EQ(50, user()->soul);
    EXPECT_EQ(nullptr, DataCacheManager::getInstance()->getUserPropertyByProId(1));
    popup()->removeFromParent();

    answer("user_swordman.buy_skill", nullptr);
    // The refused purchase left the cell selected, so pressing buy again is enough. This time 50 -
    // 50 leaves 0, and the property is entered with a count of 1.
    s->buttonCallBackEvent(s->btnBuy, eng::ui::TOUCH_EVENT_ENDED);
    ASSERT_TRUE(roundTrip("user_swordman.buy_skill", 2));
    EXPECT_EQ(g_getText("buy_skill_success"), popupText());
    EXPECT_EQ(0, user()->soul);
    EXPECT_EQ("0", s->txtSoul->getString());
    auto stack = DataCacheManager::getInstance()->getUserPropertyByProId(1);
    ASSERT_TRUE(stack);
    EXPECT_EQ(1, stack->count);
}

// A price below 0 would raise the soul points: it is refused like one above them, and nothing is sent.
TEST_F(SkillShopTest, APriceBelowZeroIsRefusedLikeOneAboveTheSoul) {
    user()->soul = 50;
    answerGoods(10, {});
    MallTab* mall = openMall();
    answer("user_swordman.skill_list", [](sfs::SFSObjectPtr& p) {
        auto list = sfs::SFSArray::newInstance();
        // The first price is just below zero and the second is the lowest int, whose negation
        // would overflow.
        for (int price : {-1, INT_MIN}) {
            auto e = sfs::SFSObject::newInstance();
            e->putInt("pro_id", 1);
            e->putInt("price", price);
            list->addSFSObject(e);
        }
        p->putSFSArray("skill_array", list);
    });
    tab(mall, 3, "user_swordman.skill_list", 1);
    MallSkill* s = page<MallSkill>(mall);
    ASSERT_TRUE(s);
    for (int cell : {0, 1}) {
        SCOPED_TRACE(cell);
        // These are real taps on the widgets, so they also show that the cell and the buy button
        // can be reached on screen.
        ASSERT_TRUE(driver.tapWidget(s->grid.cellAt(cell)));
        ASSERT_TRUE(driver.tapWidget(s->btnBuy));
        EXPECT_EQ(g_getText("not_enough_soul"), popupText());
        if (popup()) popup()->removeFromParent();
    }
    // The condition can't come true, so this simply lets 0.2 seconds pass. A request sent by
    // mistake would have that time to arrive.
    pumpUntil([] { return false; }, 0.2);
    EXPECT_TRUE(requests("user_swordman.buy_skill").empty());
    EXPECT_EQ(50, user()->soul);
}

TEST_F(SkillShopTest, PageTurnClearsSelectionAndDescription) {
    user()->soul = 500;
    MallSkill* s = openShop(9);
    s->buttonCallBackEvent(s->grid.cellAt(2), eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(s->grid.cellAt(2), s->grid.selected());
    // Turning the page drops both the selection and its description. Buying then asks for a
    // selection, although 500 points would pay for any offer here.
    turnTo(s->grid, 1);
    EXPECT_EQ(nullptr, s->grid.selected());
    EXPECT_EQ("", s->txtExplan->getString());
    EXPECT_EQ("2/2", pageLabel(s->grid));
    s->buttonCallBackEvent(s->btnBuy, eng::ui::TOUCH_EVENT_ENDED);
    EXPECT_EQ(g_getText("not_select_skill"), popupText());
}

} // namespace
