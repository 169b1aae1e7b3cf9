// The activities window: the list with its finish stamps, the first detail asked by itself, the
// take button by status and detail type, the detail texts between the layout's rows, a join
// stamping the joined row, refusals, and the glow of the main menu's button.
#include "PlayerTestSupport.h"

#include "player/Activity.h"
#include "ui/ChineseText.h"

namespace player_test {
namespace {

// A row of the list reply. The type travels as a string here and becomes part of the row's picture
// name, so type 2 shows act2.png; in detail() the type is a number.
VariantMap event(int id, int type, int status) {
    return {{"id", Variant(id)}, {"type", Variant(std::to_string(type))}, {"status", Variant(status)}};
}
// All three texts are built from the name, so a look at the detail list tells which reply filled
// it.
VariantMap detail(const std::string& name, int type = 1) {
    return {{"name", Variant(name)}, {"detail", Variant(name + "的说明")}, {"gift", Variant(name + "的奖励")},
            {"type", Variant(type)}};
}

// The window asks for its list by itself, and for the first detail once the list has a row. open()
// follows that order, and lists and details hold the running totals that settle() is given, so a
// test that taps a row must raise details too.
class ActivityTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        for (int type : {1, 2, 3}) picture("new/menu/activity/act" + std::to_string(type) + ".png", 540, 100);
        picture("new/menu/finish.png", 100, 60);
    }
    // Opens the window as the main menu does; its list (and the first detail) answered.
    Activity* open(const std::vector<VariantMap>& events, const VariantMap& firstDetail = detail("首充")) {
        // Both answers are set before the window exists, because it sends these requests without
        // any tap.
        answerWith("activity.list", {{"activities_array", rowsOf(events)}});
        answerWith("activity.detail", firstDetail);
        window = Activity::create();
        menu->addChild(window, 20);
        driver.frame();
        settle("activity.list", ++lists);
        driver.frame();
        // An empty list asks for no detail, so waiting for one here would be in vain.
        if (!events.empty()) settle("activity.detail", ++details);
        driver.frame();
        return window;
    }
    // The detail list's texts in order ("" for a row of the layout's own).
    std::vector<std::string> detailRows() const {
        // The layout's own rows are not ChineseText and come out as "". A filled list therefore
        // reads "", name, "", description, "", gift.
        std::vector<std::string> out;
        for (eng::ui::Widget* w : window->detailList->getItems()) {
            auto* t = dynamic_cast<ChineseText*>(w);
            out.push_back(t ? t->getString() : "");
        }
        return out;
    }
    // Needs at least one request of cmd to have been made, since back() on an empty list is
    // undefined.
    sfs::SFSObjectPtr lastOf(const std::string& cmd) const { return requests(cmd).back(); }
    eng::ui::Widget* rowAt(ssize_t i) const { return window->activityList->getItem(i); }
    // A null row counts as not stamped, so a false result alone does not prove that the row
    // exists.
    static bool stamped(eng::Node* row) { return row && row->getChildByTag(Activity::kStampTag); }

    Activity* window = nullptr;
    size_t lists = 0, details = 0;
};

TEST_F(ActivityTest, NoEventsAskNoDetailAndKeepTheLayoutsRows) {
    open({});
    EXPECT_EQ(window->activityList->getItemsCount(), 0);
    EXPECT_EQ(countAfterPause("activity.detail"), 0u);
    EXPECT_EQ(detailRows(), (std::vector<std::string>{"", "", ""}));
}

// A row's tag packs id and status as id * 10 + status: event 31 with status 2 gets 312. Of the
// statuses 2, 1 and 0 listed here, just 1 carries the finish stamp.
TEST_F(ActivityTest, EventsShowTheirPictureAndStampAndTheFirstDetailComesByItself) {
    open({event(31, 1, 2), event(32, 2, 1), event(33, 3, 0)});
    ASSERT_EQ(window->activityList->getItemsCount(), 3);
    const struct {
        int tag;
        const char* picture;
        bool stamp;
    } rows[] = {{312, "new/menu/activity/act1.png", false}, {321, "new/menu/activity/act2.png", true},
                {330, "new/menu/activity/act3.png", false}};
    for (ssize_t i = 0; i < 3; ++i) {
        auto* b = dynamic_cast<eng::ui::Button*>(rowAt(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getTag(), rows[i].tag);
        EXPECT_EQ(b->getNormalPicture().name, rows[i].picture);
        EXPECT_EQ(stamped(b), rows[i].stamp) << i;
    }
    // The stamp is anchored at its lower right corner. At scale 0.6 the 100 x 60 picture covers 60
    // x 36, from (480, 60) to (540, 96), flush with the right edge of the 540 wide row picture.
    eng::Node* stamp = rowAt(1)->getChildByTag(Activity::kStampTag);
    EXPECT_FLOAT_EQ(stamp->getScale(), 0.6f);
    EXPECT_EQ(stamp->getPosition(), Vec2(540, 60));
    EXPECT_EQ(stamp->getAnchorPoint(), Vec2(1, 0));

    // Nothing was tapped, so this request and the selection are the window's own choice of the
    // first row.
    EXPECT_EQ(lastOf("activity.detail")->getInt("id"), 31);
    EXPECT_EQ(window->selectedId, 31);
    EXPECT_EQ(window->selectedStatus, 2);
    EXPECT_EQ(detailRows(), (std::vector<std::string>{"", "首充", "", "首充的说明", "", "首充的奖励"}));
    EXPECT_TRUE(window->btnTake->isVisible());
}

// The type ends up inside a picture path, so one with slashes, dots or a space, or an empty one,
// gives a row without a picture. The good event after the four shows that they do not stop the
// list.
TEST_F(ActivityTest, ATypeThatIsNoPlainFileNameNamesNoPicture) {
    std::vector<VariantMap> events;
    const char* types[] = {"../../icon", "1/2", "a b", ""};
    for (int i = 0; i < 4; ++i) {
        VariantMap e = event(40 + i, 1, 0);
        // event() takes a number for the type, so the odd strings are put in afterwards.
        e["type"] = Variant(types[i]);
        events.push_back(e);
    }
    events.push_back(event(49, 2, 0));
    open(events);
    ASSERT_EQ(window->activityList->getItemsCount(), 5);
    for (ssize_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(types[i]);
        auto* b = dynamic_cast<eng::ui::Button*>(rowAt(i));
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->getNormalPicture().name, "");
        EXPECT_EQ(b->getTag(), (40 + i) * 10);  // the row is still there to be chosen
    }
    EXPECT_EQ(dynamic_cast<eng::ui::Button*>(rowAt(4))->getNormalPicture().name, "new/menu/activity/act2.png");
}

// An id whose row tag would pass the end of the int range leaves its row out; the rest are listed.
TEST_F(ActivityTest, AnIdTheRowTagCannotCarryLeavesItsRowOut) {
    // The tag is id * 10 + status, so 214748364 with 7 gives 2147483647 and -214748364 with -8
    // gives -2147483648, the two ends of int. The ids one further out reach 2147483650 and
    // -2147483650 and do not fit.
    open({event(214748365, 1, 0), event(-214748365, 1, 0), event(214748364, 2, 7), event(-214748364, 3, -8)});
    ASSERT_EQ(window->activityList->getItemsCount(), 2);
    EXPECT_EQ(rowAt(0)->getTag(), 2147483647);
    EXPECT_EQ(rowAt(1)->getTag(), -2147483648);
    // The first detail belongs to the first row that was kept, not to the first event received.
    EXPECT_EQ(lastOf("activity.detail")->getInt("id"), 214748364);
}

// The button needs both a status and a detail type that allow it. Row 1 fails by its status 1, row
// 2 fails with detail type 10 and passes with type 1, and row 0 fails by type 10 although its
// status is 2.
TEST_F(ActivityTest, TheTakeButtonFollowsTheStatusAndTheDetailTypeAndTextsAreReplaced) {
    open({event(31, 1, 2), event(32, 2, 1), event(33, 3, 2)});
    const struct {
        ssize_t row;
        int type;
        bool take;
    } cases[] = {{1, 1, false}, {2, 10, false}, {2, 1, true}, {0, 10, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        answerWith("activity.detail", detail("活动" + std::to_string(c.row), c.type));
        ASSERT_TRUE(driver.tap(rowAt(c.row)));
        settle("activity.detail", ++details);
        driver.frame();
        EXPECT_EQ(window->btnTake->isVisible(), c.take);
        const std::string name = "活动" + std::to_string(c.row);
        // Still six rows after each tap: the former three texts are taken out before the new ones
        // go in.
        EXPECT_EQ(detailRows(), (std::vector<std::string>{"", name, "", name + "的说明", "", name + "的奖励"}));
        EXPECT_EQ(window->selectedRow, c.row);
    }
    answerWith("activity.detail", {{"message", Variant("活动已结束")}});
    ASSERT_TRUE(driver.tap(rowAt(1)));
    settle("activity.detail", ++details);
    EXPECT_EQ(popupText(), "活动已结束");
    // The loop ended on row 0, so its name is what the refused request for row 1 must leave in
    // place.
    EXPECT_EQ(detailRows()[1], "活动0") << "the last detail stays";
}

// The join is made on the second row, so that a stamp put on the first row by mistake would show.
// It is refused once and then accepted, and only the second try may change the row, the button and
// the gold.
TEST_F(ActivityTest, AJoinStampsTheJoinedRowAndItsSummaryWaitsForATouch) {
    open({event(31, 1, 0), event(32, 2, 2), event(33, 3, 2)});
    answerWith("activity.detail", detail("登录"));
    ASSERT_TRUE(driver.tap(rowAt(1)));
    settle("activity.detail", ++details);
    driver.frame();
    ASSERT_TRUE(window->btnTake->isVisible());

    answerWith("activity.join_activity", {{"message", Variant("条件未达成")}});
    ASSERT_TRUE(driver.tap(window->btnTake));
    settle("activity.join_activity", 1);
    EXPECT_EQ(popupText(), "条件未达成");
    EXPECT_TRUE(window->btnTake->isVisible());
    EXPECT_FALSE(stamped(rowAt(1)));
    // Takes the refusal's pop-up away, so that the popup() found later is the reward summary.
    scene()->removeChildByTag(kPopBoxTag);

    const int gold = UserInfo::getInstance()->gold;
    // This reward adds its quantity to the player's gold, which is why the total is read just
    // before.
    VariantMap reward{{"id", Variant(960)}, {"quantity", Variant(20)}, {"type", Variant(30)}};
    answerWith("activity.join_activity", {{"giftArray", rowsOf({reward})}});
    ASSERT_TRUE(driver.tap(window->btnTake));
    settle("activity.join_activity", 2);
    EXPECT_EQ(lastOf("activity.join_activity")->getInt("id"), 32);
    EXPECT_TRUE(stamped(rowAt(1)));
    EXPECT_FALSE(stamped(rowAt(0)));
    EXPECT_FALSE(window->btnTake->isVisible());
    EXPECT_EQ(UserInfo::getInstance()->gold, gold + 20);
    ASSERT_NE(popup(), nullptr);
    driver.advance(3.0);
    EXPECT_NE(popup(), nullptr) << "the summary waits for a touch";
    // The joined row gets its stamp without a new tag: 32 * 10 + 2 is still 322.
    EXPECT_EQ(rowAt(1)->getTag(), 322) << "the listed status stays";
}

// create() alone clears the glow and the flag, before the window is on the scene or any reply has
// come, so a refused list cannot bring them back. open() is not used because the check falls
// between create() and addChild().
TEST_F(ActivityTest, OpeningClearsTheGlowAlsoWhenTheListIsRefused) {
    menu->addAnimate2Button(TopMenu::kActivityButtonTag);
    ASSERT_TRUE(menu->hasGlow(TopMenu::kActivityButtonTag));
    answerWith("activity.list", {{"message", Variant("暂无活动")}});
    window = Activity::create();
    EXPECT_FALSE(menu->hasGlow(TopMenu::kActivityButtonTag));
    EXPECT_FALSE(UserInfo::getInstance()->hasNewActivity);
    menu->addChild(window, 20);
    driver.frame();
    settle("activity.list", 1);
    EXPECT_EQ(popupText(), "暂无活动");
    EXPECT_EQ(window->activityList->getItemsCount(), 0);
    EXPECT_EQ(countAfterPause("activity.detail"), 0u);
}

} // namespace
} // namespace player_test
