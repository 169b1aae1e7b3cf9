// The hero picker strip: button places, the initial report, taps, moving the selected hero and
// refreshing a hero's status icon from the data cache.
#include "ScreenTestSupport.h"

#include <memory>
#include <vector>

#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/HeroListAndPackage.h"
#include "ui/HeroListView.h"

using namespace screens_test;
using eng::Vec2;
using eng::ui::TouchEventType;

namespace {

// The owning screen: records every selection the strip reports.
class Owner : public eng::Node {
public:
    ENG_CREATE_FUNC(Owner)
    void onPick(eng::Ref* sender, TouchEventType type) {
        // The cast is unchecked, so the sender must be a node. Hero buttons carry the hero id as
        // their tag, so picks ends up as a list of hero ids.
        picks.push_back(static_cast<eng::Node*>(sender)->getTag());
        types.push_back(type);
    }
    // picks and types grow together, one entry per report, so the same index in both describes the
    // same report.
    std::vector<int> picks;
    std::vector<TouchEventType> types;
};

class HeroListViewTest : public ScreenTest {
protected:
    void SetUp() override {
        // The base set-up has to run first: it chooses the scratch folder that picture() writes to
        // and resets the data cache that heroes() fills.
        ScreenTest::SetUp();
        // One icon per status number, since the strip names the icon file after the status. The
        // tests below expect 30 for a marching hero and 50 for a dead one.
        for (int s : {10, 20, 30, 40, 50}) picture("new/public/hero_status_" + std::to_string(s) + ".png", 24, 24);
        runMainScene();
        owner = Owner::create();
        // Strips are added under the owner, so placing it in the running scene at 107, above the
        // main menu at 106, lets taps reach their buttons.
        driver.scene()->addChild(owner, 107);
    }
    // Heroes in the cache, with small head pictures of 100 x 100.
    std::vector<HeroPtr> heroes(std::initializer_list<int> ids, int status = HERO_WAITING) {
        std::vector<HeroPtr> list;
        // Ids are not checked for duplicates and the cache is not emptied here. A test that calls
        // this twice must use new ids or clear heroList first, or a lookup by id could find the
        // older hero.
        for (int id : ids) {
            auto h = std::make_shared<Hero>();
            h->id = id;
            h->name = "hero" + std::to_string(id);
            h->image = "h" + std::to_string(id);
            h->status = status;
            // The file name repeats the hero's image field, so id 7 gives image h7 and the file
            // h7.png. It is written here so that it exists before a strip loads it.
            picture("new/pic/hero_head/small/h" + std::to_string(id) + ".png", 100, 100);
            // The cache and the returned list share the same hero object, so a status changed
            // through the cache is also changed in the list.
            DataCacheManager::getInstance()->heroList.push_back(h);
            list.push_back(h);
        }
        return list;
    }
    template <class Strip = HeroListView>
    Strip* strip(const std::vector<HeroPtr>& list, int selected = 0, bool firstFree = false) {
        Strip* s = Strip::create();
        // Set before setHeroVector, because the buttons are already in their places when that call
        // returns.
        s->leaveFirstPlaceFree = firstFree;
        s->setPosition(100, 500);
        owner->addChild(s);
        // This call already reports the initial selection. After a non-empty list the owner
        // therefore holds one pick before the test does anything, and tests that tap later expect
        // that pick first.
        s->setHeroVector(list, owner, toucheventselector(Owner::onPick), selected);
        return s;
    }
    // Reads the places in heroButtons order, not by hero. After a swap the numbers look the same
    // as before, so tests of moving must also check tags.
    static std::vector<float> buttonXs(HeroListView* s) {
        std::vector<float> xs;
        for (eng::ui::Button* b : s->heroButtons) xs.push_back(b->getPositionX());
        return xs;
    }
    Owner* owner = nullptr;
};

// Places are 120 points apart starting at 70, so the third is 70 + 2 x 120 = 310, and a free first
// place shifts the first hero to 190. Four heroes need 4 x 120 = 480 points, more than the
// 440-point strip, so the inner width grows; five heroes plus the free place need 6 x 120 = 720.
TEST_F(HeroListViewTest, ButtonPlacesAndScrollingWidth) {
    struct Case {
        const char* name;
        int count;
        bool firstFree;
        bool package;
        std::vector<float> xs;
        float innerWidth;
    };
    const Case cases[] = {
        {"three heroes fit", 3, false, false, {70, 190, 310}, 440},
        {"four heroes scroll", 4, false, false, {70, 190, 310, 430}, 480},
        {"first place left free", 2, true, false, {190, 310}, 440},
        {"with the bag place, five heroes", 5, true, true, {190, 310, 430, 550, 670}, 720},
        {"with the bag place, three heroes", 3, true, true, {190, 310, 430}, 440},
    };
    // The counter runs on across the cases because the cache is not cleared between them; the 17
    // heroes get ids 1 to 17 and none repeats.
    int nextId = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeroPtr> list;
        for (int i = 0; i < c.count; ++i) list.push_back(heroes({nextId++})[0]);
        HeroListView* s = c.package ? strip<HeroListAndPackage>(list, 0, c.firstFree) : strip(list, 0, c.firstFree);
        EXPECT_EQ(s->getContentSize(), eng::Size(440, 120));
        // Comparing whole vectors also checks the number of buttons, which makes the indexing in
        // the loop below valid.
        EXPECT_EQ(buttonXs(s), c.xs);
        EXPECT_EQ(s->getInnerContainerSize(), eng::Size(c.innerWidth, 120));
        for (size_t i = 0; i < list.size(); ++i) {
            eng::ui::Button* b = s->heroButtons[i];
            EXPECT_EQ(b->getTag(), list[i]->id);
            EXPECT_EQ(b->getPositionY(), 60);
            EXPECT_EQ(b->getLocalZOrder(), 1);
            // Finding a button by hero id on the strip itself is what the moving and refreshing
            // tests rely on.
            EXPECT_EQ(s->getChildByTag(list[i]->id), b);
        }
        EXPECT_EQ(s->heroCount, c.count);
    }
}

TEST_F(HeroListViewTest, HeroButtonShowsHeadNameLevelAndStatus) {
    HeroListView* s = strip(heroes({7}, HERO_MARCHING));
    eng::ui::Button* b = s->heroButtons[0];
    EXPECT_EQ(b->getNormalPicture().name, "new/pic/hero_head/small/h7.png");
    EXPECT_EQ(b->getPressedPicture().name, "new/pic/hero_head/small/h7.png");
    auto* name = eng::ui::seekWidgetByName<eng::ui::Text>(b, "heroName");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "hero7");
    EXPECT_EQ(name->getFontSize(), 18);
    EXPECT_EQ(name->getTag(), HeroListView::kNameTextTag);
    // The bar is reached through its text, as the parent of the name; the level mark is reached
    // the same way.
    auto* bar = name->getParent();
    EXPECT_EQ(bar->getContentSize(), eng::Size(100, 20));
    EXPECT_EQ(bar->getPosition(), Vec2(50, 10));
    auto* level = eng::ui::seekWidgetByName<eng::ui::Text>(b, "heroLevel");
    ASSERT_NE(level, nullptr);
    // The fixture gives the heroes no level, so the expected text is taken from the cached hero
    // instead of a fixed number.
    EXPECT_EQ(level->getString(), std::to_string(DataCacheManager::getInstance()->getHeroById(7)->getLevel()));
    EXPECT_EQ(level->getParent()->getPosition(), Vec2(10, 10));
    EXPECT_EQ(level->getParent()->getLocalZOrder(), 101);
    // The status icon has a fixed tag inside the hero's own button.
    auto* icon = dynamic_cast<eng::ui::ImageView*>(b->getChildByTag(HeroListView::kStatusIconTag));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureFile(), "new/public/hero_status_30.png");
    EXPECT_EQ(icon->getPosition(), Vec2(90, 90));
    EXPECT_EQ(icon->getLocalZOrder(), 101);
    // The highlight lies behind the buttons.
    EXPECT_EQ(s->highlight->getLocalZOrder(), 0);
    EXPECT_EQ(s->highlight->getFileName(), "new/public/high_light100.png");
}

// The name bar and the marks are placed for a 100-point head: a head picture of another size is
// drawn on a 100 x 100 button, so the marks stay on its corners and inside the strip.
TEST_F(HeroListViewTest, EveryHeadButtonIsAHundredSquareWhateverItsPicture) {
    const struct {
        const char* name;
        int w, h;
    } cases[] = {{"smaller head", 72, 72}, {"head of the strip's own size", 100, 100}, {"larger, not square", 128, 120}};
    // Each case takes a new id and so its own picture file and its own cached hero.
    int id = 21;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<HeroPtr> list = heroes({id});
        // This must come after heroes(), which writes a 100 x 100 picture under the same name, and
        // before the strip is built. In the other order every case would test the same size.
        picture("new/pic/hero_head/small/h" + std::to_string(id) + ".png", c.w, c.h);
        HeroListView* s = strip(list);
        eng::ui::Button* b = s->heroButtons[0];
        EXPECT_EQ(b->getContentSize(), eng::Size(100, 100));
        // Centred at (70, 60): the head spans 20..120 across and 10..110 up the 120-high strip.
        EXPECT_EQ(b->getBoundingBox().origin, Vec2(20, 10));
        ++id;
    }
}

TEST_F(HeroListViewTest, InitialSelectionIsReportedBeforeSetHeroVectorReturns) {
    struct Case {
        const char* name;
        int selectId;
        int reported;
        int index;
    };
    const Case cases[] = {
        {"id 0 selects the first", 0, 11, 0},
        {"the third hero's id", 13, 13, 2},
        {"an id not in the list selects the first", 99999, 11, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same four ids are used in each case, so the cache is emptied to keep a single hero
        // per id. The owner's records are emptied too, because the owner is shared by the cases.
        DataCacheManager::getInstance()->heroList.clear();
        owner->picks.clear();
        owner->types.clear();
        HeroListView* s = strip(heroes({11, 12, 13, 14}), c.selectId);
        // Equality with a one-element list means exactly one report, not merely that the right
        // hero was among them.
        EXPECT_EQ(owner->picks, std::vector<int>{c.reported});
        // The initial report looks like a finished tap, so a handler that ignores other touch
        // types still acts on it.
        EXPECT_EQ(owner->types, std::vector<TouchEventType>{eng::ui::TOUCH_EVENT_ENDED});
        EXPECT_EQ(s->selectedHeroId, c.reported);
        EXPECT_EQ(s->selectedIndex, c.index);
        EXPECT_TRUE(s->highlight->isVisible());
        EXPECT_EQ(s->highlight->getPosition(), s->heroButtons[c.index]->getPosition());
        s->removeFromParent();
    }
}

TEST_F(HeroListViewTest, EmptyListSelectsAndReportsNothing) {
    HeroListView* s = strip({});
    EXPECT_TRUE(owner->picks.empty());
    EXPECT_EQ(s->selectedHeroId, 0);
    EXPECT_FALSE(s->highlight->isVisible());
    // With no buttons there is no selected hero to move and no icon to redraw; both calls must
    // return without touching heroButtons.
    s->moveFace(1);
    s->refreshHeroStatus(5);
    EXPECT_TRUE(s->heroButtons.empty());
}

TEST_F(HeroListViewTest, TappingAHeroSelectsAndReportsIt) {
    HeroListView* s = strip(heroes({21, 22, 23}));
    driver.frame();
    ASSERT_TRUE(driver.tap(s->heroButtons[2]));
    // 21 is the initial report and 23 the tap.
    EXPECT_EQ(owner->picks, (std::vector<int>{21, 23}));
    EXPECT_EQ(s->selectedIndex, 2);
    EXPECT_EQ(s->highlight->getPosition(), Vec2(310, 60));
    // Without a target taps only move the highlight.
    HeroListView* orphan = HeroListView::create();
    // Placed at y 800, clear of the 120-high strip at y 500, so the tap below can only hit this
    // one.
    driver.scene()->addChild(orphan, 108);
    orphan->setPosition(100, 800);
    // With a null target and selector the initial selection has nobody to go to, yet it is still
    // made.
    orphan->setHeroVector(heroes({31, 32}), nullptr, nullptr, 0);
    driver.frame();
    ASSERT_TRUE(driver.tap(orphan->heroButtons[1]));
    EXPECT_EQ(orphan->selectedHeroId, 32);
    EXPECT_EQ(orphan->highlight->getPosition(), Vec2(190, 60));
    // Still the two picks from the first strip: neither the initial selection nor the tap on the
    // second strip reached the owner.
    EXPECT_EQ(owner->picks.size(), 2u);
}

TEST_F(HeroListViewTest, MoveFaceSwapsTheSelectedHeroWithItsNeighbour) {
    HeroListView* s = strip(heroes({41, 42, 43}));
    driver.frame();
    // The last hero cannot move right; the first cannot move left; other steps do nothing.
    driver.tap(s->heroButtons[2]);
    s->moveFace(1);
    EXPECT_EQ(buttonXs(s), (std::vector<float>{70, 190, 310}));
    EXPECT_EQ(s->selectedIndex, 2);
    driver.tap(s->heroButtons[0]);
    s->moveFace(-1);
    s->moveFace(2);
    s->moveFace(0);
    EXPECT_EQ(buttonXs(s), (std::vector<float>{70, 190, 310}));
    EXPECT_EQ(s->selectedIndex, 0);

    // From here buttons are looked up by tag, because after a move an index in heroButtons no
    // longer matches the order of the ids.
    driver.tap(s->getChildByTag(42));
    s->moveFace(-1);
    EXPECT_EQ(s->heroButtons[0]->getTag(), 42);
    EXPECT_EQ(s->heroButtons[1]->getTag(), 41);
    EXPECT_EQ(s->getChildByTag(42)->getPositionX(), 70);
    EXPECT_EQ(s->getChildByTag(41)->getPositionX(), 190);
    EXPECT_EQ(s->highlight->getPosition(), Vec2(70, 60));
    EXPECT_EQ(s->selectedIndex, 0);
    // The order goes from 42, 41, 43 to 41, 42, 43 and then to 41, 43, 42, so the selected index
    // runs 0, 1, 2 and follows hero 42.
    s->moveFace(1);
    s->moveFace(1);
    EXPECT_EQ(s->heroButtons[2]->getTag(), 42);
    EXPECT_EQ(s->getChildByTag(42)->getPositionX(), 310);
    EXPECT_EQ(s->getChildByTag(43)->getPositionX(), 190);
    EXPECT_EQ(s->selectedIndex, 2);
    // The list it was given keeps its order; tapping a moved button still finds its place.
    EXPECT_EQ(s->heroes, (std::vector<int>{41, 42, 43}));
    // Hero 43 is third in the given list but now second on the strip; the expected index 1 shows
    // that the place is taken from the current button order.
    driver.tap(s->getChildByTag(43));
    EXPECT_EQ(s->selectedIndex, 1);
}

TEST_F(HeroListViewTest, RefreshHeroStatusRedrawsTheIconFromTheCache) {
    // 30000 x 100000 does not fit an int: the icon's tag must not depend on the hero id.
    HeroListView* s = strip(heroes({7, 30000}));
    for (int id : {7, 30000}) {
        SCOPED_TRACE(id);
        HeroPtr hero = DataCacheManager::getInstance()->getHeroById(id);
        // Only the cached hero changes here. The strip is given just the id and has to read the
        // new status from the cache.
        hero->status = HERO_DEAD;
        s->refreshHeroStatus(id);
        auto* button = s->getChildByTag(id);
        ASSERT_NE(button, nullptr);
        auto* icon = dynamic_cast<eng::ui::ImageView*>(button->getChildByTag(HeroListView::kStatusIconTag));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getTextureFile(), "new/public/hero_status_50.png");
        EXPECT_EQ(icon->getPosition(), Vec2(90, 90));
        EXPECT_EQ(icon->getLocalZOrder(), 101);
        int icons = 0;
        // Each match adds one. A count of 1 shows that the old icon was replaced or reused, not
        // left under a second one with the same tag.
        for (eng::Node* n : button->getChildren()) icons += n->getTag() == HeroListView::kStatusIconTag;
        EXPECT_EQ(icons, 1);
    }
    // A hero the cache no longer has, or one the strip never showed, changes nothing.
    DataCacheManager::getInstance()->heroList.clear();
    // Hero 7 still has a button but is gone from the cache, while 8 has neither. The icon must
    // stay as the last refresh left it.
    s->refreshHeroStatus(7);
    s->refreshHeroStatus(8);
    auto* icon = dynamic_cast<eng::ui::ImageView*>(s->getChildByTag(7)->getChildByTag(HeroListView::kStatusIconTag));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->getTextureFile(), "new/public/hero_status_50.png");
}

} // namespace
