// The gift window as a player meets it from the market's ring: picking a prop or a piece, fetching
// friends, the send checks, the price question, the gift and what it charges and removes, and the
// friend the window keeps across its tabs; against the loopback game server.
#include "BagTestSupport.h"
#include "ui/ScreenLayout.h"

#include <climits>

#include "city/InnerCity2.h"
#include "core/SafeFormat.h"
#include "equipment/EquipGive.h"
#include "equipment/GiveTab.h"
#include "equipment/PropGive.h"
#include "ui/ChooseBox.h"

using namespace bag_test;

namespace {

// Plays the whole course of a gift: pick goods and a friend, ask the server for the price, confirm
// the question, send, and check what the reply charges and removes. The fixture registers the
// server's answers, and a test replaces them through friends(), price() and gift() before it acts.
// The chosen friend lives on the window, while the grid, the count and the fetched names belong to
// the page. A page pointer therefore has to be fetched again with page<>() after a tap on a tab.
// Several tests write the friend straight into the window to skip the chooser.
struct Friend {
    int id;
    const char* name;
};

// Both currencies start at 1000, so a charge can be read directly from the result: a price of 25
// leaves 975. The friends 11 and 12 are there unless a test calls friends() again.
class GiftTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        picture("new/city_in/friend_give.png", 200, 50);
        connect();
        menu = runMainScene();
        UserInfo::getInstance()->gold = 1000;
        UserInfo::getInstance()->silver = 1000;
        friends({{11, "Zhang"}, {12, "Li"}});
        answer("buddy.get_isPrice", nullptr);  // never answered under its own name
        answer("buddy.isPrice", nullptr);
    }
    // Sets what the next friend request is answered with, and a later call replaces the earlier
    // list. The list is captured by value because the answer runs long after the caller's
    // temporary is gone.
    void friends(const std::vector<Friend>& list) {
        answer("buddy.listLessThan", [list](sfs::SFSObjectPtr& p) {
            auto rows = sfs::SFSArray::newInstance();
            for (const Friend& f : list) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("id", f.id);
                o->putUtfString("name", f.name);
                rows->addSFSObject(o);
            }
            rows->addSFSObject(sfs::SFSObject::newInstance());  // an empty row counts for nothing
            p->putSFSArray("buddy_list", rows);
        });
    }
    // The loopback server answers the price question under "buddy.isPrice".
    void price(int value) {
        // The handler returns a null object and pushes the price itself under the other name, so
        // the page gets its reply as a separate message to the same user.
        server->onExtension("buddy.get_isPrice", [this, value](const ts::ExtensionCall& call) {
            auto p = sfs::SFSObject::newInstance();
            p->putInt("price", value);
            server->push(call.userId, "buddy.isPrice", p);
            return sfs::SFSObjectPtr();
        });
    }
    // The price given here is the one that is charged, and it may differ from the one quoted
    // through price(). The unit selects the currency: 2 is silver, the other values tested are
    // gold.
    void gift(int price, int unit) {
        answer("buddy.send", [price, unit](sfs::SFSObjectPtr& p) {
            p->putInt("price", price);
            p->putInt("unit", unit);
        });
    }
    // Puts the window straight on the running scene at 107, the same order it has when the
    // market's ring opens it, so tests need not go through the city.
    GiveTab* openWindow() {
        window = GiveTab::create();
        scene()->addChild(window, 107);
        driver.frame();
        return window;
    }
    // Gives null when the current page is of another type, so a non-null result also proves which
    // tab is showing.
    template <class Page>
    Page* page() {
        const auto& children = window->contentLayer->getChildren();
        return children.empty() ? nullptr : dynamic_cast<Page*>(children.front());
    }
    ChooseBox* chooser() { return childOf<ChooseBox>(window); }
    // Looks at direct children only, and when several match, the last one in child order is
    // returned.
    template <class T>
    static T* childOf(eng::Node* parent) {
        T* found = nullptr;
        for (eng::Node* n : parent->getChildren())
            if (auto* t = dynamic_cast<T*>(n)) found = t;
        return found;
    }
    // Fetches the friends and confirms the chooser on the row of that id (0: no row tapped).
    void chooseFriend(eng::ui::Button* choose, int id, size_t asked) {
        // asked is how many friend requests the test has made so far, this one included: 1 for the
        // first fetch, 2 for the second. A smaller number would be met by an earlier request.
        ASSERT_TRUE(driver.tapWidget(choose));
        ASSERT_TRUE(roundTrip("buddy.listLessThan", asked));
        ChooseBox* box = chooser();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->getLocalZOrder(), 10000);
        driver.advance(0.3);
        if (id) {
            // Counts the rows in front of the wanted id: with friends 11 and 12, id 12 gives row
            // 1.
            int row = 0;
            for (const auto& f : box->items) {
                if (f.first == id) break;
                ++row;
            }
            ASSERT_TRUE(driver.tapWidget(box->itemList->getItem(row)));
        }
        ASSERT_TRUE(driver.tapWidget(box->confirmButton));
        driver.advance(0.5);
    }
    // True when the tap landed, the popup shows this text and the number of price requests did not
    // change, so the check failed on the client. The popup is closed afterwards so that the next
    // check reads its own.
    bool sendRefusedWith(eng::ui::Button* send, const std::string& text) {
        const size_t asked = requests("buddy.get_isPrice").size();
        if (!driver.tapWidget(send)) return false;
        const bool ok = popupText() == text && requests("buddy.get_isPrice").size() == asked;
        closePopup();
        return ok;
    }
    GiveTab* window = nullptr;
};

TEST_F(GiftTest, TheMarketRingOpensTheWindowOnThePropTab) {
    innerCityPictures();
    auto city = std::make_shared<City>();
    city->id = 20001;
    // The city belongs to the player's own country and is made the selected city before its inner
    // scene starts, since the ring is tapped in that scene.
    city->owner_country = UserInfo::getInstance()->country_id;
    cache()->cityMap[city->id] = city;
    g_currentSelectedCity.setId(city->id);
    driver.runScene(InnerCity2::scene(6));
    driver.frame();
    ASSERT_TRUE(driver.tap("ring1020"));
    driver.frame();
    window = childOf<GiveTab>(scene());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->getLocalZOrder(), 107);
    EXPECT_EQ(window->currentTab, 1);
    EXPECT_NE(page<PropGive>(), nullptr);
    // An id of 0 stands for no friend chosen.
    EXPECT_EQ(window->chosenFriendId, 0);
}

// The test meets one condition after another, so each refusal shows which check comes next: a
// prop, then a friend, then a valid count, then enough in the stack.
TEST_F(GiftTest, TheSendChecksRunInOrderAndABadCountNeverReachesTheServer) {
    stack(10, 3);
    stack(30, 1);
    openWindow();
    PropGive* p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->countBox->getText(), "1");
    EXPECT_TRUE(sendRefusedWith(p->btnSend, textOf("selected_prop")));
    ASSERT_TRUE(selectCell(p->grid, 0, 0));
    EXPECT_EQ(p->txtExplan->getString(), "工匠令的说明");
    EXPECT_TRUE(sendRefusedWith(p->btnSend, textOf("selected_friend")));
    chooseFriend(p->btnChoose, 12, 1);
    EXPECT_EQ(window->chosenFriendId, 12);
    EXPECT_EQ(p->txtFriend->getString(), "Li");
    // Zero, an empty box and a negative number all end in the same message.
    for (const char* count : {"0", "", "-2"}) {
        SCOPED_TRACE(count);
        p->countBox->setText(count);
        EXPECT_TRUE(sendRefusedWith(p->btnSend, textOf("number_err")));
    }
    // The stack holds 3, so 4 is one too many, while 3, the whole stack, passes further down.
    p->countBox->setText("4");
    EXPECT_TRUE(sendRefusedWith(p->btnSend, g_formatString(textOf("little_prop"), {std::string("工匠令"), 4})));
    price(30);
    p->countBox->setText("3");
    ASSERT_TRUE(driver.tapWidget(p->btnSend));
    ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
    // Type 10 marks a prop and goodsId is the prop's own id, which is also 10 here. Pieces of
    // equipment are sent with type 20.
    EXPECT_EQ(requestInt("buddy.get_isPrice", "type"), 10);
    EXPECT_EQ(requestInt("buddy.get_isPrice", "goodsId"), 10);
    EXPECT_EQ(requestInt("buddy.get_isPrice", "num"), 3);
    EXPECT_EQ(warnBox()->label->getString(),
              g_formatString(textOf("sure_give_prop"), {30, 3, std::string("工匠令"), std::string("Li")}));
}

// The question is wider than its box; it breaks after the price, so the friend's name stays whole.
TEST_F(GiftTest, TheQuestionBreaksAfterThePriceAndKeepsTheFriendsNameOnOneLine) {
    struct Case {
        int tab;
        std::vector<std::string> lines;
    };
    // The same friend and price are used on both tabs, so the first line is equal and the second
    // differs by what is given: a count and a prop's name, or a piece's name.
    const Case cases[] = {
        {1, {"赠送需要花费 120，", "确定将 1 个新手礼包赠送给 张飞燕 吗？"}},
        {2, {"赠送需要花费 120，", "确定将装备1赠送给 张飞燕 吗？"}},
    };
    stack(1, 1);
    pieces(1);
    price(120);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        openWindow();
        window->chosenFriendId = 13;
        window->chosenFriendName = "张飞燕";
        ASSERT_TRUE(driver.tapWidget(window->getTabButton(c.tab)));
        // Both branches name an existing grid, so the reference binds to the page's own grid and
        // nothing is copied.
        const ItemGrid& grid = c.tab == 1 ? page<PropGive>()->grid : page<EquipGive>()->grid;
        ASSERT_TRUE(selectCell(grid, 0, 0));
        ASSERT_TRUE(driver.tapWidget(c.tab == 1 ? page<PropGive>()->btnSend : page<EquipGive>()->btnSend));
        ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
        EXPECT_EQ(warnBox()->label->getLines(), c.lines);
        // Nobody answers the question here, so the box is taken away by hand. Otherwise the next
        // round's wait would end at once on the old box.
        warnBox()->removeFromParent();
        window->removeFromParent();
        driver.frame();
    }
}

TEST_F(GiftTest, AGiftChargesSilverForUnitTwoAndGoldOtherwiseAndTakesTheProps) {
    struct Case {
        int unit;
        int count;  // of the stack of 3 given
        int price;
        int silver, gold;
    };
    // Unit 2 takes 25 from silver and leaves 975; units 1 and 0 take it from gold. In the last
    // case 1000 - INT_MIN would be 2147484648, one thousand and one above INT_MAX, so gold has to
    // stop at INT_MAX.
    const Case cases[] = {{2, 1, 25, 975, 1000}, {1, 2, 25, 1000, 975}, {0, 3, 25, 1000, 975},
                          {1, 1, INT_MIN, 1000, INT_MAX}};  // a price past the range gives back up to the end
    // The connection lasts through all rounds and the requests pile up, so this round's request is
    // the one at sends - 1.
    size_t sends = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unit);
        UserInfo::getInstance()->gold = 1000;
        UserInfo::getInstance()->silver = 1000;
        // What the round before left of the stack is removed first, so each round starts with
        // exactly 3.
        cache()->removeFromUserPropertys(10);
        stack(10, 3);
        price(25);
        gift(c.price, c.unit);
        openWindow();
        PropGive* p = page<PropGive>();
        ASSERT_NE(p, nullptr);
        window->chosenFriendId = 11;
        window->chosenFriendName = "Zhang";
        ASSERT_TRUE(selectCell(p->grid, 0, 0));
        p->countBox->setText(std::to_string(c.count));
        ASSERT_TRUE(driver.tapWidget(p->btnSend));
        ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
        // Gives the box time to finish its entrance before its button is tapped.
        driver.advance(0.25);
        ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
        ASSERT_TRUE(roundTrip("buddy.send", ++sends));
        EXPECT_EQ(requestInt("buddy.send", "friendId", sends - 1), 11);
        EXPECT_EQ(requestInt("buddy.send", "type", sends - 1), 10);
        EXPECT_EQ(requestInt("buddy.send", "num", sends - 1), c.count);
        EXPECT_EQ(UserInfo::getInstance()->silver, c.silver);
        EXPECT_EQ(UserInfo::getInstance()->gold, c.gold);
        EXPECT_EQ(popupText(), g_formatString(textOf("success_give_prop"), {c.count, std::string("工匠令"), std::string("Zhang")}));
        // When all 3 are given the cache has no entry left, and null is counted as 0.
        UserProPtr left = cache()->getUserPropertyByProId(10);
        EXPECT_EQ(left ? left->count : 0, 3 - c.count);
        EXPECT_EQ(p->grid.selected(), nullptr);
        closePopup();
        window->removeFromParent();
    }
}

// Twelve stacks fill the first page and the thirteenth is alone on the second. The count box stays
// at its starting 1, which uses that stack up, so the page disappears and the label goes from
// "2/2" to "1/1".
TEST_F(GiftTest, GivingTheWholeLastStackShowsThePageBefore) {
    stacks(13);  // page 2 holds one stack
    price(5);
    gift(5, 1);
    openWindow();
    PropGive* p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    window->chosenFriendId = 11;
    ASSERT_TRUE(turnTo(p->grid, 1));
    EXPECT_EQ(pageLabel(p->grid), "2/2");
    ASSERT_TRUE(selectCell(p->grid, 1, 0));
    ASSERT_TRUE(driver.tapWidget(p->btnSend));
    ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
    driver.advance(0.25);
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("buddy.send"));
    EXPECT_EQ(p->grid.pageCount(), 1);
    EXPECT_EQ(pageLabel(p->grid), "1/1");
}

TEST_F(GiftTest, FriendListsMergeKeepingFirstNamesAndAnEmptyOneOpensNoChooser) {
    stack(10, 1);
    openWindow();
    PropGive* p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    chooseFriend(p->btnChoose, 11, 1);
    friends({{12, "Li renamed"}, {13, "Wang"}});
    chooseFriend(p->btnChoose, 12, 2);
    // The second list adds 13 but does not rename 12: a name already known to the page wins over
    // the one that arrives later.
    EXPECT_EQ(p->friendNames, (std::map<int, std::string>{{11, "Zhang"}, {12, "Li"}, {13, "Wang"}}));
    EXPECT_EQ(window->chosenFriendName, "Li");
    // Confirming without a row: no friend, the shown name stays, and the next send stops there.
    chooseFriend(p->btnChoose, 0, 3);
    EXPECT_EQ(window->chosenFriendId, 0);
    EXPECT_EQ(p->txtFriend->getString(), "Li");
    ASSERT_TRUE(selectCell(p->grid, 0, 0));
    EXPECT_TRUE(sendRefusedWith(p->btnSend, textOf("selected_friend")));
    // A fresh page with no friends yet and an empty list.
    friends({});
    // Tapping the tab that is already open still builds a new page, which drops the names gathered
    // so far. The old page pointer must not be used after this. The empty list still carries its
    // one blank row, and that must not open the chooser.
    ASSERT_TRUE(driver.tapWidget(window->getTabButton(1)));
    p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(driver.tapWidget(p->btnChoose));
    // This is the fourth friend request of the test, after the three made through chooseFriend().
    ASSERT_TRUE(roundTrip("buddy.listLessThan", 4));
    EXPECT_EQ(popupText(), textOf("no_match_friend"));
    EXPECT_EQ(chooser(), nullptr);
}

// The friend is stored on the window and survives both switches. The count typed into the prop
// page belongs to that page, so the rebuilt one is back at "1".
TEST_F(GiftTest, ATabSwitchKeepsTheFriendAndStartsThePageAfresh) {
    stack(10, 2);
    piece(5001);
    openWindow();
    PropGive* p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    chooseFriend(p->btnChoose, 11, 1);
    p->countBox->setText("2");
    ASSERT_TRUE(driver.tapWidget(window->getTabButton(2)));
    EquipGive* e = page<EquipGive>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(window->currentTab, 2);
    EXPECT_EQ(e->txtFriend->getString(), "Zhang");
    ASSERT_TRUE(driver.tapWidget(window->getTabButton(1)));
    p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->txtFriend->getString(), "Zhang");
    EXPECT_EQ(p->countBox->getText(), "1");
    EXPECT_EQ(window->chosenFriendId, 11);
}

TEST_F(GiftTest, APriceOrGiftRefusalChangesNothing) {
    stack(10, 2);
    // The price is quoted as usual and the refusal comes at the sending step. The stack, the gold
    // and the selection must all stay as they were, so the player can try again.
    answer("buddy.send", [](sfs::SFSObjectPtr& p) { p->putUtfString("message", "not friends"); });
    price(5);
    openWindow();
    PropGive* p = page<PropGive>();
    ASSERT_NE(p, nullptr);
    window->chosenFriendId = 11;
    ASSERT_TRUE(selectCell(p->grid, 0, 0));
    ASSERT_TRUE(driver.tapWidget(p->btnSend));
    ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
    driver.advance(0.25);
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("buddy.send"));
    EXPECT_EQ(popupText(), "not friends");
    EXPECT_EQ(cache()->getUserPropertyByProId(10)->count, 2);
    EXPECT_EQ(UserInfo::getInstance()->gold, 1000);
    EXPECT_NE(p->grid.selected(), nullptr);
}

// ---- equipment ----

TEST_F(GiftTest, TheEquipmentPageListsIdentifiedPiecesWithTheirDetails) {
    struct Case {
        int infantry;
        float fourthY;
    };
    for (const Case& c : {Case{0, 120}, Case{5, 95}}) {
        SCOPED_TRACE(c.infantry);
        cache()->equipmentProductList.clear();
        // Unlike the decomposition page, this one lists a bound piece and marks it. The
        // strengthening level 11 is shown as one hexadecimal digit, hence "+B".
        EquipmentProductPtr bound = piece(5001, 1, 20, 11, 1);
        bound->kungfu = 7;
        bound->infantry_trend = c.infantry;
        bound->politic_trend = 3;
        EquipmentProductPtr hidden = piece(5002);
        hidden->identified = false;
        openWindow();
        ASSERT_TRUE(driver.tapWidget(window->getTabButton(2)));
        EquipGive* e = page<EquipGive>();
        ASSERT_NE(e, nullptr);
        // One cell for two pieces: the unidentified one is left out.
        ASSERT_EQ(cells(e->grid, 0).size(), 1u);
        eng::ui::ImageView* pic = icon(e->grid, 0, 0);
        ASSERT_NE(pic, nullptr);
        EXPECT_NE(pic->getChildByName("bindMark"), nullptr);
        auto* level = dynamic_cast<eng::ui::Text*>(pic->getChildByName("strengthenLevel"));
        EXPECT_EQ(level ? level->getString() : "", "+B");
        ASSERT_TRUE(selectCell(e->grid, 0, 0));
        auto* fourth = e->txtExplan->getChildByName("detailLine4");
        ASSERT_NE(fourth, nullptr);
        EXPECT_EQ(fourth->getPositionY(), c.fourthY);
        EXPECT_EQ(text(e->txtExplan->getChildByName("detailLine2")), g_getText("equip_kungfu") + "7");
        window->removeFromParent();
    }
}

// Twelve is a full page, so the outermost cells of the layout are covered on both tabs.
TEST_F(GiftTest, BothPagesKeepAFullPageOfCellsInsideTheWindowsFrame) {
    stacks(12);
    pieces(12);
    openWindow();
    const eng::Rect frame = g_worldBox(window->imageBg);
    for (int tab : {1, 2}) {
        SCOPED_TRACE(tab);
        ASSERT_TRUE(driver.tapWidget(window->getTabButton(tab)));
        const ItemGrid& grid = tab == 1 ? page<PropGive>()->grid : page<EquipGive>()->grid;
        const std::vector<eng::ui::Button*> shown = cells(grid, 0);
        ASSERT_EQ(shown.size(), 12u);
        for (eng::ui::Button* c : shown) {
            const eng::Rect r = g_worldBox(c);
            // The frame is a rectangle, so a cell lies inside it when its lower left and upper
            // right corners both do.
            EXPECT_TRUE(frame.containsPoint(r.origin) &&
                        frame.containsPoint(eng::Vec2(r.getMaxX(), r.getMaxY())))
                << "cell at " << r.origin.x << "," << r.origin.y << " outside the frame from " << frame.origin.x;
        }
    }
}

// Here the selection survives a page turn, where the decomposition page clears it. The gift is
// therefore sent from page 2 while the chosen piece stands on page 1.
TEST_F(GiftTest, AnEquipmentGiftKeepsTheSelectionAcrossPagesAndTakesThePiece) {
    pieces(13);
    price(40);
    gift(40, 2);
    openWindow();
    ASSERT_TRUE(driver.tapWidget(window->getTabButton(2)));
    EquipGive* e = page<EquipGive>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(pageLabel(e->grid), "1/2");
    EXPECT_TRUE(sendRefusedWith(e->btnSend, textOf("selected_equip")));
    ASSERT_TRUE(selectCell(e->grid, 0, 2));
    // On this page the cell's tag is the piece's id itself, without an offset, so it can be
    // compared with goodsId and used to search the cache.
    const int chosen = e->grid.selected()->getTag();
    ASSERT_TRUE(turnTo(e->grid, 1));
    EXPECT_EQ(pageLabel(e->grid), "2/2");
    ASSERT_NE(e->grid.selected(), nullptr);
    EXPECT_TRUE(sendRefusedWith(e->btnSend, textOf("selected_friend")));
    window->chosenFriendId = 12;
    window->chosenFriendName = "Li";
    ASSERT_TRUE(driver.tapWidget(e->btnSend));
    ASSERT_TRUE(pumpUntil([&] { return warnBox() != nullptr; }));
    EXPECT_EQ(requestInt("buddy.get_isPrice", "type"), 20);
    EXPECT_EQ(requestInt("buddy.get_isPrice", "goodsId"), chosen);
    EXPECT_EQ(requestInt("buddy.get_isPrice", "num"), 1);
    // The name is copied before the gift is sent, because the piece is no longer in the cache when
    // the success message is checked.
    const std::string name = cache()->getEquipmentPById(chosen)->getName();
    EXPECT_EQ(warnBox()->label->getString(), g_formatString(textOf("sure_give_equip"), {40, name, std::string("Li")}));
    driver.advance(0.25);
    ASSERT_TRUE(driver.tapWidget(warnBox()->confirmButton));
    ASSERT_TRUE(roundTrip("buddy.send"));
    EXPECT_EQ(requestInt("buddy.send", "goodsId"), chosen);
    // The gift was answered with unit 2, so silver pays: 1000 - 40 = 960.
    EXPECT_EQ(UserInfo::getInstance()->silver, 960);
    EXPECT_EQ(cache()->getEquipmentPById(chosen), nullptr);
    EXPECT_EQ(popupText(), g_formatString(textOf("success_give_equip"), {name, std::string("Li")}));
    // Twelve of the 13 pieces remain and fit on a single page.
    EXPECT_EQ(e->grid.pageCount(), 1);
}

// The equipment page itself still opens; its grid has no pages at all, not one empty page, and the
// label reads "0/0".
TEST_F(GiftTest, NoIdentifiedPieceShowsNoPage) {
    piece(5001)->identified = false;
    openWindow();
    ASSERT_TRUE(driver.tapWidget(window->getTabButton(2)));
    EquipGive* e = page<EquipGive>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->grid.pageCount(), 0);
    EXPECT_EQ(pageLabel(e->grid), "0/0");
}

}  // namespace
