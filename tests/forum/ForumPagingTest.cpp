// The paging both forum lists share, on a bare list: dropping at the far end, a page placed below
// or above with its jump, and the pull-past-top test.
#include <gtest/gtest.h>

#include "messaging/ForumPaging.h"
#include "platform/testing/TestDriver.h"
#include "platform/ui/Layout.h"

namespace {

using eng::ui::ListView;

class ForumPaging : public ::testing::Test {
protected:
    void SetUp() override {
        list = ListView::create();
        list->setContentSize(eng::Size(500, 400));
        list->setBounceEnabled(true);
        eng::Scene* scene = eng::Scene::create();
        scene->addChild(list);
        driver.runScene(scene);
    }
    eng::ui::Widget* row(int tag) {
        auto* r = eng::ui::Layout::create();
        r->setContentSize(eng::Size(500, 100));
        r->setTag(tag);
        return r;
    }
    void fill(int n) {
        for (int i = 0; i < n; ++i) list->pushBackCustomItem(row(i + 1));
    }
    std::vector<int> tags() const {
        std::vector<int> out;
        for (auto* w : list->getItems()) out.push_back(w->getTag());
        return out;
    }
    // Where a row's top edge sits in the list's own coordinates.
    float rowTop(int index) const {
        auto* w = list->getItem(index);
        return list->getInnerContainerPosition().y + w->getPositionY() +
               w->getContentSize().height * (1 - w->getAnchorPoint().y);
    }
    float rowBottom(int index) const { return rowTop(index) - list->getItem(index)->getContentSize().height; }

    eng::TestDriver driver;
    ListView* list = nullptr;
};

TEST_F(ForumPaging, DropFarEndTakesTenFromTheFarSide) {
    fill(50);
    EXPECT_EQ(forum::dropFarEnd(list, true), 10);
    EXPECT_EQ(list->getItemsCount(), 40);
    EXPECT_EQ(list->getItem(0)->getTag(), 11);
    EXPECT_EQ(forum::dropFarEnd(list, false), 10);
    EXPECT_EQ(list->getItem(list->getItemsCount() - 1)->getTag(), 40);
    list->removeAllItems();
    fill(4);
    EXPECT_EQ(forum::dropFarEnd(list, true), 4);
    EXPECT_EQ(list->getItemsCount(), 0);
}

TEST_F(ForumPaging, PageBelowJumpsItsFirstRowToTheBottomEdge) {
    fill(10);
    forum::PageInsert insert(list, true);
    for (int k = 0; k < 10; ++k) insert.add(row(11 + k), k);
    EXPECT_EQ(insert.jumpRow(), 10);
    insert.jump();
    EXPECT_NEAR(rowBottom(10), 0.f, 0.5f);
    EXPECT_EQ(tags().back(), 20);
}

TEST_F(ForumPaging, PageAboveKeepsItsOrderAndShowsTheOldFirstRowsPredecessorAtTheTop) {
    for (int i = 0; i < 10; ++i) list->pushBackCustomItem(row(11 + i));
    forum::PageInsert insert(list, false);
    for (int k = 0; k < 10; ++k) insert.add(row(1 + k), k);
    EXPECT_EQ(insert.jumpRow(), 9);
    insert.jump();
    EXPECT_EQ(tags().front(), 1);
    EXPECT_EQ(list->getItem(9)->getTag(), 10);
    EXPECT_NEAR(rowTop(9), list->getContentSize().height, 0.5f);
}

TEST_F(ForumPaging, NoRowsNoJump) {
    fill(5);
    const eng::Vec2 before = list->getInnerContainerPosition();
    forum::PageInsert insert(list, true);
    insert.jump();
    EXPECT_EQ(insert.jumpRow(), -1);
    EXPECT_EQ(list->getInnerContainerPosition(), before);
}

TEST_F(ForumPaging, PullPastTopIsTheContentTopBelowTheListTop) {
    fill(10);  // 1000 high in a 400 list: at rest at the top the container sits at y = -600
    list->jumpToTop();
    EXPECT_FALSE(forum::pulledPastTop(list, 40));
    list->setInnerContainerPosition(eng::Vec2(0, -640));
    EXPECT_TRUE(forum::pulledPastTop(list, 40));
    list->setInnerContainerPosition(eng::Vec2(0, -560));
    EXPECT_FALSE(forum::pulledPastTop(list, 40));
    // A short list: content 200 high in a 400 list sits with y = 0 at the top. Pulled down it is
    // below the top; the cap keeps a far-up position from counting as pulled.
    list->removeAllItems();
    fill(2);
    list->jumpToTop();
    EXPECT_FALSE(forum::pulledPastTop(list, 40));
}

} // namespace
