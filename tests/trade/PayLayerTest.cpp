// The recharge window against the loopback game server: the product list with its limits, the
// purchase wish of builds without channel payment, the order handed to the channel SDK under each
// channel's rules, the main menu's guard and the pay push that credits the gold.
#include "tests/dialogs/DialogTestSupport.h"

#include "core/PluginChannel.h"
#include "platform/sdk/QuickSDK.h"
#include "trade/PayLayer.h"

using namespace dialogs_test;

namespace {

// One product as the server lists it. A limit of 0 means no limit; otherwise the product is sold
// out once bought reaches limit, as with {3, 3}. The id points at a string literal, so copies of a
// row stay valid inside a handler.
struct Row {
    const char* innerId;
    int quantity;
    int limit;
    int bought;
};

class PayLayerTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        picture("new/menu/other/xiangou.png", 60, 30);
        sdk::QuickSDKStandIn::reset();
        menu = runMainScene();
        connect();
    }
    void TearDown() override {
        sdk::QuickSDKStandIn::reset();
        DialogTest::TearDown();
    }
    void answerProducts(const std::vector<Row>& rows) {
        // The rows are copied into the handler, which answers after this function has returned.
        // Price "6" and 5 gift pieces are the same for each product.
        answer("product.list", [rows](sfs::SFSObjectPtr& p) {
            auto list = sfs::SFSArray::newInstance();
            for (const Row& r : rows) {
                auto e = sfs::SFSObject::newInstance();
                e->putUtfString("inner_id", r.innerId);
                e->putUtfString("price", "6");
                e->putInt("quantity", r.quantity);
                e->putInt("gift_nums", 5);
                e->putInt("limit", r.limit);
                e->putInt("bought", r.bought);
                list->addSFSObject(e);
            }
            p->putSFSArray("goods_array", list);
        });
    }
    // Here nth counts the product.list requests of the whole test, so a second opening must pass
    // 2. The tag is the one the main menu uses for this window and lets a test remove it again.
    PayLayer* open(size_t nth = 1) {
        auto* w = PayLayer::create();
        menu->addChild(w, 20, TopMenu::kPayScreenTag);
        driver.frame();
        EXPECT_TRUE(roundTrip("product.list", nth));
        return w;
    }
    eng::ui::Button* buyButton(PayLayer* w, int item) {
        eng::ui::Widget* row = w->listView->getItem(item);
        // The button is looked up by name within the row, so it is found at any depth. A missing
        // row gives null, which tapBuy reports.
        return row ? dynamic_cast<eng::ui::Button*>(eng::ui::seekWidgetByName(row, "btnBuy")) : nullptr;
    }
    void tapBuy(PayLayer* w, int item) {
        eng::ui::Button* b = buyButton(w, item);
        ASSERT_TRUE(b);
        w->btnBuyCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    void dismissPopup() {
        if (popup()) popup()->removeFromParent();
    }

    TopMenu* menu = nullptr;
};

TEST_F(PayLayerTest, ListShowsEveryProductAndItsLimitBadge) {
    // The second product still has 2 of its 3 purchases left and shows the badge, so the badge
    // depends on the limit and not on being sold out.
    answerProducts({{"a", 100, 0, 0}, {"b", 300, 3, 1}});
    PayLayer* w = open();
    ASSERT_EQ(2, w->listView->getItemsCount());
    for (int i = 0; i < 2; ++i) {
        eng::ui::Widget* row = w->listView->getItem(i);
        EXPECT_EQ(i == 0 ? "100" : "300", row->getChildByTag<eng::ui::Text>(PayLayer::kQuantityTag)->getString());
        EXPECT_EQ("6", row->getChildByTag<eng::ui::Text>(PayLayer::kPriceTag)->getString());
        EXPECT_EQ(i == 1, row->getChildByName("limitBadge") != nullptr) << "item " << i;
    }
}

TEST_F(PayLayerTest, EmptyOrMissingListRemovesTheTemplate) {
    answerProducts({});
    // The list view starts with a template row; a count of 0 shows that it went too.
    EXPECT_EQ(0, open()->listView->getItemsCount());
    // A reply that names no product list at all (or one of the wrong type) offers nothing either.
    const std::function<void(sfs::SFSObjectPtr&)> replies[] = {
        [](sfs::SFSObjectPtr&) {}, [](sfs::SFSObjectPtr& p) { p->putUtfString("goods_array", "none"); }};
    size_t opened = 1;
    for (const auto& fill : replies) {
        // The old window has to go first, or two of them would share the tag. The openings after
        // it wait for requests 2 and 3.
        menu->removeChildByTag(TopMenu::kPayScreenTag);
        answer("product.list", fill);
        PayLayer* w = open(++opened);
        EXPECT_TRUE(w->products.empty());
        EXPECT_EQ(0, w->listView->getItemsCount());
        EXPECT_EQ(popup(), nullptr);
    }
}

TEST_F(PayLayerTest, ReplyWithoutListOrKeysIsHarmless) {
    answer("product.list", [](sfs::SFSObjectPtr& p) {
        auto list = sfs::SFSArray::newInstance();
        // An entry without keys still becomes a product, with an empty quantity and a limit of 0,
        // instead of being dropped.
        list->addSFSObject(sfs::SFSObject::newInstance());
        p->putSFSArray("goods_array", list);
    });
    PayLayer* w = open();
    ASSERT_EQ(1u, w->products.size());
    EXPECT_EQ("", w->products[0].quantity);
    EXPECT_EQ(0, w->products[0].limit);
}

TEST_F(PayLayerTest, WishPathSendsOneWishPerTapWithoutOverlay) {
    // The wish path is taken unless this text is "true", so the test stops here if the setting
    // says otherwise.
    ASSERT_NE("true", g_getText("is_use_sdk_pay"));
    answerProducts({{"a", 100, 0, 0}, {"b", 300, 3, 2}, {"c", 600, 3, 3}});
    PayLayer* w = open();
    struct Case { int item; size_t wishes; };
    // The wish counts are running totals: two taps on the unlimited item give 2, the item with 2
    // of 3 bought adds a third, and the one with 3 of 3 adds none.
    for (const Case& c : {Case{0, 1}, Case{0, 2}, Case{1, 3}, Case{2, 3}}) {
        tapBuy(w, c.item);
        EXPECT_FALSE(scene()->getChildByTag(kWaitingLayerTag)) << "item " << c.item;
        // The same text appears whether a wish was sent or the limit refused the tap, so only the
        // request count tells the two apart.
        EXPECT_EQ(g_getText("buy_gold_err"), popupText()) << "item " << c.item;
        dismissPopup();
        // Waits for a wish that is still on its way, for at most a second. For the sold-out item
        // the total is already reached.
        pumpUntil([&] { return requests("product.buy_wish").size() >= c.wishes; }, 1.0);
        EXPECT_EQ(c.wishes, requests("product.buy_wish").size()) << "item " << c.item;
    }
    EXPECT_EQ("100", requests("product.buy_wish")[0]->getUtfString("gold_num"));
    // Index 2 is the third wish, the one from the second item. It carries the amount of gold, not
    // the product id.
    EXPECT_EQ("300", requests("product.buy_wish")[2]->getUtfString("gold_num"));
    EXPECT_EQ(0u, sdk::QuickSDKStandIn::callCount("pay"));
}

TEST_F(PayLayerTest, SdkPathHandsTheOrderToTheChannel) {
    globalString["is_use_sdk_pay"] = "true";
    // The order takes its server from the stored settings. The id is stored as the number 7 and
    // handed on as the text "7".
    eng::UserDefault::getInstance()->setStringForKey("server_name", "S1");
    eng::UserDefault::getInstance()->setIntegerForKey("server_id", 7);
    UserInfo::getInstance()->id = 42;
    UserInfo::getInstance()->name = "Hero";
    answerProducts({{"abc", 100, 3, 2}, {"full", 600, 3, 3}});
    PayLayer* w = open();
    // The sold-out product comes first, to show that the limit is checked before the SDK is
    // called.
    tapBuy(w, 1);
    EXPECT_EQ(g_getText("buy_gold_err"), popupText());
    EXPECT_EQ(0u, sdk::QuickSDKStandIn::callCount("pay"));
    dismissPopup();
    tapBuy(w, 0);
    auto pays = sdk::QuickSDKStandIn::calls("pay");
    ASSERT_EQ(1u, pays.size());
    EXPECT_EQ("abc", pays[0].order.productId);
    // The list gives the price as the text "6", while the SDK receives a number. No wish is sent
    // on this path.
    EXPECT_DOUBLE_EQ(6, pays[0].order.price);
    EXPECT_EQ("7", pays[0].role.serverId);
    EXPECT_EQ("S1", pays[0].role.serverName);
    EXPECT_EQ("42", pays[0].role.roleId);
    EXPECT_EQ("Hero", pays[0].role.roleName);
    EXPECT_TRUE(requests("product.buy_wish").empty());
}

TEST_F(PayLayerTest, OrderFollowsTheChannelRules) {
    auto* store = eng::UserDefault::getInstance();
    store->setStringForKey("server_name", "North");
    store->setIntegerForKey("server_id", 12);
    UserInfo& user = *UserInfo::getInstance();
    user.id = 9001;
    user.name = "Lu";
    user.create_time = 1700000000;
    struct Case {
        const char* channel;
        const char* innerId;
        const char* productId;
        const char* name;
        const char* desc;
    };
    // Channel 000065 gets up to three characters of the id, starting at index 12:
    // "ABCDEFGHIJKLMNOPQRST" gives "MNO", 14 characters leave "MN", and 8 leave nothing. 001082
    // drops the amount from the name but keeps it in the description, and 500002 writes "gold" in
    // Latin letters.
    const Case cases[] = {
        {"000001", "com.game.gold100", "com.game.gold100", "100黄金", "100黄金"},
        {"000065", "ABCDEFGHIJKLMNOPQRST", "MNO", "100黄金", "100黄金"},
        {"000065", "ABCDEFGHIJKLMN", "MN", "100黄金", "100黄金"},
        {"000065", "ABCDEFGH", "", "100黄金", "100黄金"},
        {"001082", "p1", "p1", "黄金", "100黄金"},
        {"500002", "p1", "p1", "100gold", "100gold"},
    };
    for (const Case& c : cases) {
        PayLayer::Product p;
        p.innerId = c.innerId;
        p.price = "6.5";
        p.quantity = "100";
        // The order is built from its arguments alone, so no window or SDK call is needed. Prices
        // and ids come back as text, and "6.5" keeps its form.
        auto order = PayLayer::orderFor(c.channel, p, user, *store);
        SCOPED_TRACE(std::string(c.channel) + " " + c.innerId);
        EXPECT_EQ(c.productId, order["Product_Id"]);
        EXPECT_EQ(c.name, order["Product_Name"]);
        EXPECT_EQ(c.desc, order["Product_Desc"]);
        EXPECT_EQ("6.5", order["Product_Price"]);
        EXPECT_EQ("North", order["Server_Name"]);
        EXPECT_EQ("12", order["Server_Id"]);
        EXPECT_EQ("9001", order["Role_Id"]);
        EXPECT_EQ("Lu", order["Role_Name"]);
        EXPECT_EQ("1700000000", order["roleCTime"]);
        // Grade and balance are "1" on each channel tested, whatever the user has.
        EXPECT_EQ("1", order["Role_Grade"]);
        EXPECT_EQ("1", order["Role_Balance"]);
    }
}

TEST_F(PayLayerTest, MainMenuOpensOneWindowAndThePushCreditsGold) {
    answerProducts({{"a", 100, 0, 0}});
    menu->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    auto* first = menu->getChildByTag(TopMenu::kPayScreenTag);
    ASSERT_TRUE(dynamic_cast<PayLayer*>(first));
    // The second press finds the window already open and must not add another, so one child of
    // that type is counted.
    menu->btnCallBackEvent(nullptr, eng::ui::TOUCH_EVENT_ENDED);
    int windows = 0;
    for (eng::Node* c : menu->getChildren()) windows += dynamic_cast<PayLayer*>(c) ? 1 : 0;
    EXPECT_EQ(1, windows);
    ASSERT_TRUE(roundTrip("product.list"));

    // The push carries the new total, not an increase: 10 becomes 5000 and not 5010. The menu
    // label shows it in shortened form.
    UserInfo::getInstance()->gold = 10;
    auto p = sfs::SFSObject::newInstance();
    p->putUtfString("info", "ANDROID_PAY_SUCCE");
    p->putInt("gold_coin", 5000);
    p->putInt("silver_coin", 4000);
    push("system.info", p);
    driver.frame();
    EXPECT_EQ(5000, UserInfo::getInstance()->gold);
    EXPECT_EQ(g_simplifyDigital(5000), menu->getResourceLabel(RES_GOLD));
}

TEST_F(PayLayerTest, BackKeyAsksTheChannelsExit) {
    answerProducts({});
    PayLayer* w = open();
    // With an exit dialog reported by the channel, the back key hands over to the SDK's exit,
    // called once. The handler gets by with a null event.
    sdk::QuickSDKStandIn::setHasExitDialog(true);
    w->onKeyReleased(eng::EventKeyboard::KeyCode::KEY_BACK, nullptr);
    EXPECT_EQ(1u, sdk::QuickSDKStandIn::callCount("exit"));
}

} // namespace
