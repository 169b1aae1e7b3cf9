// The buy dialog against the loopback game server: a known mall entry and one asked for, the
// quantity read once at the tap, refusals, equipment, cancelling and the guided purchase.
#include "DialogTestSupport.h"

#include <climits>

#include "core/SafeFormat.h"
#include "platform/ui/ImageView.h"
#include "ui/ClippingGuide.h"
#include "ui/MallBuy.h"

using namespace dialogs_test;

namespace {

// Buys through the dialog against a loopback server and checks the request sent, the money
// charged, the goods in the cache and what the caller is told. A test registers the server's
// answer, opens the dialog with open(), taps, and lets roundTrip() run until the reply is in. The
// callback receives a node that carries two numbers: its tag is the total price and its local
// z-order the quantity. Caller also notes the gold at that moment, which shows that the callback
// runs before the charge.
class Caller : public eng::Node {
public:
    ENG_CREATE_FUNC(Caller)
    void bought(eng::Node* node) {
        tags.push_back(node->getTag());
        quantities.push_back(node->getLocalZOrder());
        goldSeen.push_back(UserInfo::getInstance()->gold);
    }
    // These grow together by one entry a call, so comparing with a one-element vector also proves
    // that the callback ran once.
    std::vector<int> tags, quantities, goldSeen;
};

class MallBuyTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        runMainScene();
        connect();
        caller = Caller::create();
        // The scene takes ownership; without a parent the node would be released after the frame,
        // and the dialog would call a dead target.
        scene()->addChild(caller);
        auto* cache = DataCacheManager::getInstance();
        // Goods 1 and 20 take part in guided purchases; 410 is an ordinary item. The texts contain
        // the id, so a mix-up of items shows.
        for (int id : {1, 20, 410}) {
            auto p = std::make_shared<Property>();
            p->id = id;
            p->name = "药" + std::to_string(id);
            p->info = "说明" + std::to_string(id);
            cache->propertyMap[id] = p;
        }
        auto e = std::make_shared<Equipment>();
        e->id = 3001;
        e->name = "青龙刀";
        e->type = 10;
        // The three numbers differ, so each can be told apart in the two lines the dialog shows.
        e->level_demand = 12;
        e->kungfu = 30;
        e->intell = 5;
        cache->equipmentMap[e->id] = e;
        // Gold and silver start at different amounts, and the tests check that only the right one
        // drops.
        user()->gold = 500;
        user()->silver = 800;
    }
    static UserInfo* user() { return UserInfo::getInstance(); }
    // The parameters are set before the dialog joins the scene. A mallId of 0 means the entry is
    // not known yet, and the dialog then asks the server for it.
    MallBuy* open(int kind, int goods, int currency, int price, int mallId) {
        MallBuy* dialog = MallBuy::create();
        dialog->setParams(caller, callfuncN_selector(Caller::bought), kind, goods, currency, price, mallId);
        scene()->addChild(dialog, 2000);
        driver.frame();
        return dialog;
    }
    std::string currencyPicture(MallBuy* d) {
        auto* image = dynamic_cast<eng::ui::ImageView*>(driver.find("currencyPicture", d));
        return image ? image->getTextureFile() : "";
    }
    // A missing stack counts as 0, so callers need not tell it from an empty one.
    int ownedCount(int propId) {
        auto stack = DataCacheManager::getInstance()->getUserPropertyByProId(propId);
        return stack ? stack->count : 0;
    }
    Caller* caller = nullptr;
};

TEST_F(MallBuyTest, BuyingFromAKnownMallEntryChargesAndStocksTheQuantity) {
    answer("mall.buy", nullptr);
    MallBuy* d = open(MallBuy::kKindProp, 410, 1, 20, 7);
    eng::RefPtr<MallBuy> keep(d);
    // With the mall entry given, nothing has to be asked for.
    EXPECT_TRUE(requests("mall.signle").empty());
    EXPECT_EQ(d->priceText->getString(), "20");
    EXPECT_EQ(currencyPicture(d), "new/public/goldnull.png");
    EXPECT_EQ(d->nameText->getString(), "药410");
    EXPECT_EQ(d->descriptionText->getString(), "说明410");
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "3"));
    // The total follows the typing: 3 * 20 = 60. The same 60 is charged below, 500 - 60 = 440, and
    // silver stays as it was.
    EXPECT_EQ(d->priceText->getString(), "60");
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    auto sent = requests("mall.buy").at(0);
    EXPECT_EQ(sent->getInt("id"), 7);
    EXPECT_EQ(sent->getInt("quantity"), 3);
    EXPECT_EQ(user()->gold, 440);
    EXPECT_EQ(user()->silver, 800);
    EXPECT_EQ(ownedCount(410), 3);
    EXPECT_EQ(caller->tags, std::vector<int>{60});
    EXPECT_EQ(caller->quantities, std::vector<int>{3});
    EXPECT_EQ(caller->goldSeen, std::vector<int>{500});  // before the charge
    EXPECT_EQ(popupText(), g_formatString(g_getText("mall_buy_success"), {3, "药410"}));
    // The dialog leaves after the success message, so one more frame runs before looking; keep
    // holds it alive for that check.
    driver.frame();
    EXPECT_FALSE(onStage(d));
}

TEST_F(MallBuyTest, AnUnknownEntryIsAskedForAndBuyingWaitsForIt) {
    // The handler returns an empty pointer, and the entry comes only with the push further down,
    // so the state in between can be checked.
    server->onExtension("mall.signle", [](const ts::ExtensionCall&) { return sfs::SFSObjectPtr(); });
    MallBuy* d = open(MallBuy::kKindProp, 410, 0, 0, 0);
    ASSERT_TRUE(pumpUntil([&] { return requests("mall.signle").size() == 1; }));
    EXPECT_EQ(requests("mall.signle")[0]->getInt("goodsId"), 410);
    EXPECT_FALSE(d->buyButton->isEnabled());
    // Takes the waiting layer away, so that the disabled button and not the layer is what stops
    // the tap.
    MyListener::getInstance()->removeWaitingLayer();
    driver.tapWidget(d->buyButton);
    driver.frame();
    EXPECT_TRUE(requests("mall.buy").empty());

    // The entry arrives: price and silver show, buying sends that entry.
    push("mall.signle", [] {
        auto p = sfs::SFSObject::newInstance();
        p->putInt("id", 12);
        p->putInt("price", 5);
        // Unit 2 is silver, unlike the 1 for gold in the other tests; the picture and the charge
        // both have to follow it.
        p->putInt("unit", 2);
        return p;
    }());
    EXPECT_EQ(d->priceText->getString(), "5");
    EXPECT_EQ(currencyPicture(d), "new/public/silvernull.png");
    ASSERT_TRUE(d->buyButton->isEnabled());
    answer("mall.buy", nullptr);
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    // The 12 comes from the pushed entry, not from the 0 the dialog was opened with. The quantity
    // was left alone, so one piece is charged: 800 - 5 = 795.
    EXPECT_EQ(requests("mall.buy")[0]->getInt("id"), 12);
    EXPECT_EQ(user()->silver, 795);
    EXPECT_EQ(user()->gold, 500);
}

TEST_F(MallBuyTest, AnEntryReplyWithoutIdLeavesBuyingOff) {
    answer("mall.signle", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "未上架"); });
    MallBuy* d = open(MallBuy::kKindProp, 410, 0, 0, 0);
    ASSERT_TRUE(roundTrip("mall.signle"));
    EXPECT_FALSE(d->buyButton->isEnabled());
    // Still 0, the value for an unknown entry, so there is nothing that could be bought.
    EXPECT_EQ(d->mallId, 0);
    driver.tapWidget(d->buyButton);
    driver.frame();
    EXPECT_TRUE(requests("mall.buy").empty());
}

TEST_F(MallBuyTest, TheQuantityAtTheTapIsTheOneRequestedChargedAndReported) {
    answer("mall.buy", nullptr);
    MallBuy* d = open(MallBuy::kKindProp, 410, 1, 20, 7);
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "3"));
    // Typed again, keyboard still open when buy is tapped.
    ASSERT_TRUE(driver.tapWidget(d->quantityEdit));
    // Changes the text without ending the input, so the dialog has to read the box at the tap.
    // Five pieces make 5 * 20 = 100 and leave 400 gold; the earlier 3 must not turn up anywhere.
    d->quantityEdit->replaceTypedText("5");
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    EXPECT_EQ(requests("mall.buy")[0]->getInt("quantity"), 5);
    EXPECT_EQ(user()->gold, 400);
    EXPECT_EQ(ownedCount(410), 5);
    EXPECT_EQ(caller->tags, std::vector<int>{100});
    EXPECT_EQ(caller->quantities, std::vector<int>{5});
}

// "9999999999" does not fit an int, whose largest value is 2147483647, and "000" is zero in spite
// of its three digits. An empty box is refused in the same way.
TEST_F(MallBuyTest, QuantitiesThatAreNoWholeNumberFromOneAreRefusedBeforeSending) {
    // The box takes digits only: "-2" can only be set by code.
    for (const char* typed : {"0", "", "-2", "9999999999", "000"}) {
        MallBuy* d = open(MallBuy::kKindProp, 410, 1, 20, 7);
        if (typed[0] == '-') {
            ASSERT_TRUE(driver.typeInto(d->quantityEdit, typed));
            // Typing drops the minus and leaves a valid 2, so setText() has to put the negative
            // number in.
            EXPECT_EQ(d->quantityEdit->getText(), "2");
            d->quantityEdit->setText(typed);
        } else {
            ASSERT_TRUE(driver.typeInto(d->quantityEdit, typed)) << typed;
        }
        ASSERT_TRUE(driver.tapWidget(d->buyButton)) << typed;
        driver.frame();
        EXPECT_EQ(popupText(), g_getText("number_err")) << typed;
        EXPECT_TRUE(onStage(d)) << typed;
        d->removeFromParent();
        // Popup and dialog both go, so that the next case finds its own message and not this one.
        popup()->removeFromParent();
    }
    EXPECT_TRUE(requests("mall.buy").empty());
    EXPECT_EQ(user()->gold, 500);
}

// A unit price at the lowest edge of the range: no quantity's total fits, so every one is refused,
// and the total shown stays at the edge.
TEST_F(MallBuyTest, APriceAtTheLowestEdgeRefusesEveryQuantity) {
    MallBuy* d = open(MallBuy::kKindProp, 410, 1, INT_MIN, 7);
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "2"));
    // Twice the price is below what an int can hold, so the display stops at the lowest value
    // instead of wrapping round to 0.
    EXPECT_EQ(d->priceText->getString(), "-2147483648");
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    driver.frame();
    EXPECT_EQ(popupText(), g_getText("number_err"));
    EXPECT_TRUE(requests("mall.buy").empty());
    EXPECT_EQ(user()->gold, 500);
}

TEST_F(MallBuyTest, ARefusalIsShownAndTheDialogStaysWithItsQuantity) {
    answer("mall.buy", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "金币不足"); });
    MallBuy* d = open(MallBuy::kKindProp, 410, 1, 20, 7);
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "4"));
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    driver.frame();
    EXPECT_EQ(popupText(), "金币不足");
    EXPECT_TRUE(onStage(d));
    EXPECT_EQ(d->quantityEdit->getText(), "4");
    EXPECT_EQ(user()->gold, 500);
    EXPECT_EQ(ownedCount(410), 0);
    // The callback belongs to a successful purchase only; a refused one leaves caller, gold and
    // stock untouched.
    EXPECT_TRUE(caller->tags.empty());
}

TEST_F(MallBuyTest, EquipmentShowsItsLinesAndEachBoughtPieceEntersTheCache) {
    // The reply lists one id for each piece bought, separated by commas; two ids match the
    // quantity of 2 typed below.
    answer("mall.buy", [](sfs::SFSObjectPtr& p) { p->putUtfString("epIds", "501,502"); });
    MallBuy* d = open(MallBuy::kKindEquipment, 3001, 1, 30, 9);
    EXPECT_EQ(d->nameText->getString(), "青龙刀");
    auto* first = dynamic_cast<eng::ui::Text*>(driver.find("equipLine1", d));
    auto* second = dynamic_cast<eng::ui::Text*>(driver.find("equipLine2", d));
    // Both casts are checked before the lines are used, as a missing line would be null.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->getString(), g_getText("equip_lvl_demand") + "12  " + g_getText("equip_type") +
                                      DataCacheManager::getInstance()->getEquipment(3001)->getTypeName());
    EXPECT_EQ(second->getString(), g_getText("equip_kungfu") + "30  " + g_getText("equip_intell") + "5");
    EXPECT_EQ(first->getPosition(), d->descriptionText->getPosition() + Vec2(-130, 10));
    ASSERT_TRUE(driver.typeInto(d->quantityEdit, "2"));
    ASSERT_TRUE(driver.tapWidget(d->buyButton));
    ASSERT_TRUE(roundTrip("mall.buy"));
    auto* cache = DataCacheManager::getInstance();
    for (int piece : {501, 502}) {
        auto p = cache->getEquipmentPById(piece);
        ASSERT_NE(p, nullptr) << piece;
        EXPECT_EQ(p->equipment_id, 3001);
    }
    // Two pieces at 30 each: 500 - 60 = 440.
    EXPECT_EQ(user()->gold, 440);
}

TEST_F(MallBuyTest, CancelSlidesOutAndSendsNothing) {
    MallBuy* d = open(MallBuy::kKindProp, 410, 1, 20, 7);
    eng::RefPtr<MallBuy> keep(d);
    ASSERT_TRUE(driver.tapWidget(d->cancelButton));
    // The dialog slides out before it is removed, so the clock has to run on; keep lets it be
    // asked afterwards.
    driver.advance(0.5);
    EXPECT_FALSE(onStage(d));
    EXPECT_TRUE(requests("mall.buy").empty());
    EXPECT_TRUE(caller->tags.empty());
}

TEST_F(MallBuyTest, GuidedPurchasesPointAtTheBuyButton) {
    struct Case {
        const char* code;
        int goods;
        bool guided;
    };
    // A guide needs a matching pair of step and goods: ZBJD with 1, JZJZ with 20. Either step with
    // other goods, or no step at all, gives none.
    const Case cases[] = {{"ZBJD", 1, true}, {"JZJZ", 20, true}, {"JZJZ", 1, false}, {"ZBJD", 410, false},
                          {"", 1, false}};
    for (const Case& c : cases) {
        user()->fresh_code = c.code;
        MallBuy* d = open(MallBuy::kKindProp, c.goods, 1, 20, 7);
        auto* guide = dynamic_cast<ClippingGuide*>(d->getChildByTag(MallBuy::kGuideTag));
        EXPECT_EQ(guide != nullptr, c.guided) << c.code << " " << c.goods;
        if (guide) {
            EXPECT_EQ(guide->guidePoint, Vec2(225, 410));
        }
        d->removeFromParent();
    }
    answer("mall.buy", nullptr);
    // Set before open(), since the dialog decides on the guide when it is shown.
    user()->fresh_code = "ZBJD";
    open(MallBuy::kKindProp, 1, 1, 20, 7);
    // Taps a screen point close to the guide point (225, 410) instead of the button itself, which
    // shows that the overlay lets a touch there through. The untouched quantity is 1, so the
    // caller sees a total of 20.
    driver.tapAt(Vec2(230, 420));
    ASSERT_TRUE(roundTrip("mall.buy"));
    EXPECT_EQ(requests("mall.buy")[0]->getInt("quantity"), 1);
    EXPECT_EQ(caller->tags, std::vector<int>{20});
}

} // namespace
