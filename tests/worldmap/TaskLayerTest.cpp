// The task window from the main menu against the loopback game server: the three tabs and their
// kinds, a kind without tasks, a finished task chosen before the first one, the details put
// between the list's own rows, the award that reloads the tab, the tab kept for the next opening,
// and the guide step "LQRW" from the greeting to the inner city.
#include "WorldMapTestSupport.h"

#include <atomic>
#include <map>
#include <set>

#include "city/InnerCity2.h"
#include "ui/ChineseText.h"
#include "ui/ClippingGuide.h"
#include "worldmap/TaskLayer.h"

using namespace worldmap_test;

namespace {

// One row of the server's answer to "task.list". A status of 1 marks a finished task, as with 202,
// which gets the finish mark and is chosen before the unfinished 201.
struct Task {
    int id;
    const char* name;
    int status;
};

// The handlers build each answer from kinds and finished at the moment of the request. A test
// therefore changes what the server knows by assigning to these two members, and has to do so
// before the action that sends the next request.
class TaskLayerTest : public WorldMapTest {
protected:
    void SetUp() override {
        WorldMapTest::SetUp();
        innerCityPictures();
        picture("new/menu/finish.png", 80, 40);
        picture("new/public/button19.png", 108, 52);
        picture("new/public/button20.png", 108, 52);
        // The guide code and the stored tab both decide how the window opens, so each test starts
        // with no guide running and no tab stored. A test that needs either one sets it before
        // calling open.
        UserInfo::getInstance()->fresh_code.clear();
        eng::UserDefault::getInstance()->deleteValueForKey(TaskLayer::kTabKey);
        menu = runMainScene();
        connect();
        // Each kind's tasks, by the "type" asked for.
        server->onExtension("task.list", [this](const ts::ExtensionCall& call) {
            // settle compares this count with the number of requests sent. Every handler a test
            // installs for one of the three task requests has to raise it too, or settle waits
            // until it gives up.
            ++answered;
            auto p = sfs::SFSObject::newInstance();
            auto list = sfs::SFSArray::newInstance();
            // The map's operator[] adds an empty kind for a type it does not know, so such a
            // request gets an empty "tasks_array" and not a refusal.
            for (const Task& t : kinds[call.params ? call.params->getInt("type") : 0]) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("id", t.id);
                o->putUtfString("name", t.name);
                o->putInt("status", t.status);
                list->addSFSObject(o);
            }
            p->putSFSArray("tasks_array", list);
            return p;
        });
        server->onExtension("task.details", [this](const ts::ExtensionCall& call) {
            ++answered;
            const int id = call.params ? call.params->getInt("id") : 0;
            auto p = sfs::SFSObject::newInstance();
            // This status comes from finished and not from Task::status. A test that changes one
            // has to keep the other in step, or the row's mark and the take button will disagree.
            p->putInt("status", finished.count(id) ? 1 : 0);
            // Each text carries its key and the task's id, for example "targets of 101", so that
            // settle and the tests can tell whose details the window shows.
            for (const char* k : {"targets", "awards", "guides", "details"})
                p->putUtfString(k, std::string(k) + " of " + std::to_string(id));
            return p;
        });
    }
    // Opens the window from the main menu and waits until its first tab has listed and detailed.
    TaskLayer* open(bool waitForDetails = true) {
        auto* layer = TaskLayer::create();
        menu->addChild(layer, 20);
        driver.frame();
        if (waitForDetails) settle(layer);
        return layer;
    }
    // Answers "task.get_award" with the params fill makes.
    void answerAward(std::function<void(sfs::SFSObjectPtr&)> fill) {
        server->onExtension("task.get_award", [this, fill](const ts::ExtensionCall&) {
            ++answered;
            auto p = sfs::SFSObject::newInstance();
            if (fill) fill(p);
            return p;
        });
    }
    // Waits until every task request has been answered and the window shows the answers: the rows
    // of the kind last asked for and, when a task is selected, its details (unless refused).
    void settle(TaskLayer* layer, bool detailsShown = true) {
        auto quiet = [&] {
            // Equal counts mean that no task request is still on its way. They do not show that
            // the window has used the answers, which is why the overlay, the rows and the texts
            // are looked at as well.
            const size_t asked = requests("task.list").size() + requests("task.details").size() +
                                 requests("task.get_award").size();
            if (asked != static_cast<size_t>(answered.load()) || scene()->getChildByTag(kWaitingLayerTag)) return false;
            std::vector<int> want, shown;
            // A tab's type is ten times its number, so tab 2 is compared with kinds[20]. On tab 0,
            // where the guide's greeting waits, no kind is listed yet and the row check below is
            // skipped.
            for (const Task& t : kinds[layer->currentTab * 10]) want.push_back(t.id);
            // Hidden items are left out, and the remaining tags must match the server's list in
            // number and order.
            for (eng::ui::Widget* row : layer->taskList->getItems())
                if (row->isVisible()) shown.push_back(row->getTag());
            if (layer->currentTab != 0 && shown != want) return false;
            if (!detailsShown || layer->selectedTaskId == 0) return true;
            const std::vector<std::string> texts = detailTexts(layer);
            // Index 0 is the list's own first row, shown as "|", and index 1 the targets text.
            // With 202 selected the wait ends when that text reads "targets of 202"; old details
            // of another task do not pass.
            return texts.size() > 1 && texts[1] == "targets of " + std::to_string(layer->selectedTaskId);
        };
        // A fatal assertion inside a helper returns from the helper and not from the test. After a
        // timeout the test runs on, and its later failures may merely follow from this one.
        ASSERT_TRUE(pumpUntil(quiet));
        driver.frame();
    }
    int lastListed() const {
        auto asked = requests("task.list");
        return asked.empty() ? -1 : asked.back()->getInt("type");
    }
    int lastDetailed() const {
        auto asked = requests("task.details");
        return asked.empty() ? -1 : asked.back()->getInt("id");
    }
    // Turns the detail list into something a test can compare in one step: items that are not
    // ChineseText become "|", the others their string. This keeps the order visible as well as the
    // content.
    static std::vector<std::string> detailTexts(TaskLayer* layer) {
        std::vector<std::string> out;
        for (eng::ui::Widget* w : layer->detailList->getItems())
            out.push_back(dynamic_cast<ChineseText*>(w) ? static_cast<eng::ui::Text*>(w)->getString() : "|");
        return out;
    }
    static bool marked(eng::ui::Widget* row) { return row->getChildByTag(TaskLayer::kFinishMarkTag) != nullptr; }
    ClippingGuide* guideOn(eng::Node* parent) const {
        return parent ? dynamic_cast<ClippingGuide*>(parent->getChildByTag(TaskLayer::kGuideTag)) : nullptr;
    }
    // The step is checked before the tap, so a guide that skipped or repeated a step fails here
    // with the expected step's number and does not go on from the wrong place.
    void tapGuide(eng::Node* parent, int step) {
        ClippingGuide* g = guideOn(parent);
        ASSERT_NE(g, nullptr) << step;
        ASSERT_EQ(g->step, step);
        if (popup()) driver.advance(2.1);
        driver.tapAt(g->guidePoint);
        driver.frame();
    }

    TopMenu* menu = nullptr;
    // The keys are the types the tabs ask for. Kind 10 has no finished task, so its first is
    // chosen. In kind 20 the finished tasks come second and third, which tells the first finished
    // task from both the first and the last row. Kind 30 is empty.
    std::map<int, std::vector<Task>> kinds{
        {10, {{101, "Main one", 0}, {102, "Main two", 0}}},
        {20, {{201, "Side one", 0}, {202, "Side two", 1}, {203, "Side three", 1}}},
        {30, {}},
    };
    // Must name the same ids that have status 1 in kinds.
    std::set<int> finished{202, 203};
    // Replies given so far by the task handlers. The test framework builds a new fixture for each
    // test, so the count starts at zero together with the test.
    std::atomic<int> answered{0};
};

TEST_F(TaskLayerTest, EachTabListsItsKindAndSelectsAFinishedTaskFirst) {
    struct Case {
        int tab, type;
        std::vector<int> rows;
        int selected;  // 0: none
        std::vector<bool> marks;
    };
    const Case cases[] = {
        {1, 10, {101, 102}, 101, {false, false}},
        {2, 20, {201, 202, 203}, 202, {false, true, true}},
        {3, 30, {}, 0, {}},
    };
    TaskLayer* layer = open();
    EXPECT_EQ(layer->tabCount, 3);
    EXPECT_FALSE(layer->tabButton4->isVisible());
    EXPECT_EQ(layer->tabButton1->getTitleText(), g_getText("task_title1"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // Taken before the tap, so that for the empty tab 3 an unchanged count proves that no
        // details were asked for. By then tabs 1 and 2 have asked for 101 and 202.
        const size_t details = requests("task.details").size();
        // open has already listed tab 1, so the first round checks that opening and taps nothing.
        if (c.tab != 1) {
            ASSERT_TRUE(driver.tapWidget(layer->getTabButton(c.tab)));
            settle(layer);
        }
        EXPECT_EQ(layer->currentTab, c.tab);
        EXPECT_EQ(lastListed(), c.type);
        EXPECT_TRUE(layer->getTabButton(c.tab)->isSelected());
        // Fatal on purpose, because the loop below reads the list by index and relies on this
        // number of rows.
        ASSERT_EQ(g_shownRows(layer->taskList), static_cast<int>(c.rows.size()));
        for (size_t i = 0; i < c.rows.size(); ++i) {
            auto* row = dynamic_cast<eng::ui::Button*>(layer->taskList->getItem(i));
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->getTag(), c.rows[i]);
            EXPECT_EQ(marked(row), c.marks[i]) << i;
            EXPECT_EQ(row->isSelected(), row->getTag() == c.selected) << i;
        }
        EXPECT_EQ(layer->selectedTaskId, c.selected);
        if (c.selected) {
            EXPECT_EQ(lastDetailed(), c.selected);
            EXPECT_EQ(layer->takeButton->isVisible(), finished.count(c.selected) == 1);
        } else {
            EXPECT_EQ(requests("task.details").size(), details);  // nothing to detail
        }
    }
}

// Tab 2 first leaves the finished task 202 selected with its take button showing. The empty tab 3
// then has to reset the selection to 0 while the old texts stay, so the button must go by the
// selection and not by what can still be read.
TEST_F(TaskLayerTest, AnEmptyKindKeepsTheDetailsAndTakesNoAward) {
    TaskLayer* layer = open();
    ASSERT_TRUE(driver.tapWidget(layer->getTabButton(2)));
    settle(layer);
    ASSERT_TRUE(layer->takeButton->isVisible());
    const std::vector<std::string> shown = detailTexts(layer);
    ASSERT_TRUE(driver.tapWidget(layer->getTabButton(3)));
    settle(layer);
    EXPECT_EQ(g_shownRows(layer->taskList), 0);
    EXPECT_EQ(layer->selectedTaskId, 0);
    EXPECT_EQ(detailTexts(layer), shown);
    // The handler is called directly, so the check holds whether or not the button could be tapped
    // at this point.
    layer->btnEndTouchEvent(layer->takeButton, eng::ui::TOUCH_EVENT_ENDED);
    driver.frame();
    EXPECT_TRUE(requests("task.get_award").empty());
}

TEST_F(TaskLayerTest, DetailsGoBetweenTheListsOwnRowsAndReplaceThoseOfTheLastTask) {
    TaskLayer* layer = open();
    // The list's four own rows stand at the even indices and each text follows its own row. Texts
    // simply added at the end would give four "|" in a row and fail here.
    const std::vector<std::string> first = {"|", "targets of 101", "|", "awards of 101", "|", "guides of 101",
                                            "|", "details of 101"};
    EXPECT_EQ(detailTexts(layer), first);
    ASSERT_TRUE(driver.tapWidget(layer->taskList->getItem(1)));
    settle(layer);
    EXPECT_EQ(layer->selectedTaskId, 102);
    EXPECT_TRUE(dynamic_cast<eng::ui::Button*>(layer->taskList->getItem(1))->isSelected());
    EXPECT_FALSE(dynamic_cast<eng::ui::Button*>(layer->taskList->getItem(0))->isSelected());
    const std::vector<std::string> second = {"|", "targets of 102", "|", "awards of 102", "|", "guides of 102",
                                             "|", "details of 102"};
    EXPECT_EQ(detailTexts(layer), second);

    // A refused detail changes nothing.
    server->onExtension("task.details", [this](const ts::ExtensionCall&) {
        ++answered;
        auto p = sfs::SFSObject::newInstance();
        p->putUtfString("message", "任务不存在");
        return p;
    });
    ASSERT_TRUE(driver.tapWidget(layer->taskList->getItem(0)));
    // A refusal brings no new texts, so settle is told not to wait for those of the selected task.
    settle(layer, false);
    EXPECT_EQ(popupText(), "任务不存在");
    EXPECT_EQ(detailTexts(layer), second);
}

// Follows one award through: the request names 202, the gift raises silver from 100 to 600, and
// the same tab is listed again. The second half sends a refusal through the same button and
// expects silver and the number of list requests to stay as they are.
TEST_F(TaskLayerTest, TakingAnAwardReloadsTheTabAndItsSummaryWaitsForATouch) {
    UserInfo::getInstance()->silver = 100;
    answerAward([](sfs::SFSObjectPtr& p) {
        auto gifts = sfs::SFSArray::newInstance();
        auto o = sfs::SFSObject::newInstance();
        o->putInt("id", RES_SILVER);
        o->putInt("quantity", 500);
        o->putInt("type", 30);
        gifts->addSFSObject(o);
        p->putSFSArray("giftArray", gifts);
    });
    TaskLayer* layer = open();
    ASSERT_TRUE(driver.tapWidget(layer->getTabButton(2)));
    settle(layer);
    const size_t lists = requests("task.list").size();
    // Changed before the tap, because the window asks for the list again as soon as the award is
    // answered. Task 202 is gone, so 203 is the first finished task left and must be chosen ahead
    // of 201.
    kinds[20] = {{201, "Side one", 0}, {203, "Side three", 1}};  // the server's list after the award
    ASSERT_TRUE(driver.tapWidget(layer->takeButton));
    // Between the award's answer and the new list request the counts in settle can be equal for a
    // moment. Waiting for the request first makes settle judge the reloaded tab.
    ASSERT_TRUE(pumpUntil([&] { return requests("task.list").size() == lists + 1; }));
    settle(layer);
    EXPECT_EQ(requests("task.get_award").back()->getInt("id"), 202);
    EXPECT_EQ(UserInfo::getInstance()->silver, 600);
    // Checked again once everything is quiet, to catch a second reload that the wait above would
    // not notice.
    ASSERT_EQ(requests("task.list").size(), lists + 1);
    EXPECT_EQ(lastListed(), 20);
    EXPECT_EQ(layer->currentTab, 2);
    EXPECT_EQ(g_shownRows(layer->taskList), 2);
    EXPECT_EQ(layer->selectedTaskId, 203);
    EXPECT_EQ(lastDetailed(), 203);
    ASSERT_NE(popup(), nullptr);
    EXPECT_FALSE(popupText().empty());
    driver.advance(3.0);
    EXPECT_NE(popup(), nullptr) << "the summary stays until touched";

    // A refused award changes nothing and reloads nothing.
    answerAward([](sfs::SFSObjectPtr& p) { p->putUtfString("message", "已领取"); });
    // The summary has to go first, so that popupText below reads the refusal.
    popup()->removeFromParent();
    const size_t again = requests("task.list").size();
    ASSERT_TRUE(driver.tapWidget(layer->takeButton));
    settle(layer);
    EXPECT_EQ(popupText(), "已领取");
    EXPECT_EQ(requests("task.list").size(), again);
    EXPECT_EQ(UserInfo::getInstance()->silver, 600);
}

TEST_F(TaskLayerTest, TheTabShownAtClosingOpensNextTime) {
    // In each case, kept is the value stored after closing and nextOpens the tab the next window
    // shows. They differ in the guide case: the window closes at tab 0, so 0 replaces the stored
    // 2, and the next opening turns 0 into tab 1. A stored 7 opens tab 1, which is then stored as
    // 1.
    struct Case {
        const char* name;
        int stored;  // -1: nothing stored
        const char* code;
        int chosen;  // tab chosen before closing, 0 none
        int kept, nextOpens;
    };
    const Case cases[] = {
        {"first opening", -1, "", 3, 3, 3},
        {"kept tab 2", 2, "", 0, 2, 2},
        {"closed during the guide", 2, "LQRW", 0, 0, 1},
        {"out of range", 7, "", 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* settings = eng::UserDefault::getInstance();
        if (c.stored < 0) settings->deleteValueForKey(TaskLayer::kTabKey);
        else settings->setIntegerForKey(TaskLayer::kTabKey, c.stored);
        // Has to be set before open, since the window chooses between the greeting and the stored
        // tab while it is opening.
        UserInfo::getInstance()->fresh_code = c.code;
        TaskLayer* layer = open();
        // Closing takes the window off the menu. This reference keeps the object alive so that
        // onStage can still be asked about it.
        eng::RefPtr<TaskLayer> keep(layer);
        if (c.chosen) {
            ASSERT_TRUE(driver.tapWidget(layer->getTabButton(c.chosen)));
            settle(layer);
        }
        // The guide's overlay lies over the window and has to go before the close button can be
        // tapped.
        if (GuideStep::isAt("LQRW")) GuideStep::dismiss(layer, TaskLayer::kGuideTag);
        ASSERT_TRUE(driver.tapWidget(layer->closeButton));
        driver.advance(0.6);
        EXPECT_FALSE(onStage(layer));
        // The default of -1 tells a missing entry from a stored 0, which is the value the guide
        // case expects.
        EXPECT_EQ(settings->getIntegerForKey(TaskLayer::kTabKey, -1), c.kept);
        UserInfo::getInstance()->fresh_code.clear();
        TaskLayer* next = open();
        EXPECT_EQ(next->currentTab, c.nextOpens);
        EXPECT_EQ(lastListed(), c.nextOpens * 10);
        next->removeFromParent();
    }
}

TEST_F(TaskLayerTest, GuideStepLQRWWalksTheTabsTakesTheAwardAndGoesToTheInnerCity) {
    UserInfo::getInstance()->fresh_code = "LQRW";
    // Tab 2 gets no finished task and tab 3 gets one, so the guide passes over tab 2 and stops for
    // the take button on tab 3.
    kinds[20] = {{201, "Side one", 0}};
    kinds[30] = {{301, "Daily one", 1}};
    finished = {301};
    answerAward(nullptr);
    answer("game_user.submit_fresh_code", [](sfs::SFSObjectPtr& p) { p->putUtfString("next_code", "ZBJD"); });
    TaskLayer* layer = open(false);
    eng::RefPtr<TaskLayer> keep(layer);
    // The greeting waits; nothing is asked before its tap.
    EXPECT_EQ(layer->currentTab, 0);
    EXPECT_TRUE(requests("task.list").empty());
    EXPECT_TRUE(guideOn(layer)->girlMode);
    tapGuide(layer, TaskLayer::kStepWelcome);
    settle(layer);
    EXPECT_EQ(lastListed(), 10);
    tapGuide(layer, TaskLayer::kStepTab2);
    settle(layer);
    EXPECT_EQ(lastListed(), 20);
    tapGuide(layer, TaskLayer::kStepTab3);
    settle(layer);
    EXPECT_EQ(lastListed(), 30);
    EXPECT_EQ(lastDetailed(), 301);

    // The finished daily task: the overlay points at the take button.
    kinds[30] = {{302, "Daily two", 0}};  // the server's list after the award
    finished.clear();
    const size_t lists = requests("task.list").size();
    tapGuide(layer, TaskLayer::kStepTakeAward);
    ASSERT_TRUE(pumpUntil([&] { return requests("task.list").size() == lists + 1; }));
    settle(layer);
    EXPECT_EQ(requests("task.get_award").back()->getInt("id"), 301);
    EXPECT_EQ(popup(), nullptr) << "no summary during the guide";
    EXPECT_EQ(layer->selectedTaskId, 302);
    // Tab 3 listed again without a finished task: the step is reported on the next frame.
    driver.advance(0.1);
    ASSERT_TRUE(roundTrip("game_user.submit_fresh_code"));
    driver.frame();
    EXPECT_EQ(requests("game_user.submit_fresh_code").back()->getUtfString("fresh_code"), "LQRW");
    EXPECT_EQ(UserInfo::getInstance()->fresh_code, "ZBJD");

    // The overlays so far hung on the window, but the hand-over one is a child of the running
    // scene. The closing step after it is on the window again.
    ClippingGuide* handOver = guideOn(scene());
    ASSERT_NE(handOver, nullptr);
    EXPECT_TRUE(handOver->girlMode);
    tapGuide(scene(), TaskLayer::kStepHandOver);
    tapGuide(layer, TaskLayer::kStepClose);
    driver.frame();
    // The tap has replaced the scene, so scene() is asked again here and nothing kept from the old
    // one is used.
    EXPECT_NE(dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag)), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(TaskLayer::kGuideCity));
}

TEST_F(TaskLayerTest, TheLastGuideStepInsideTheInnerCityClosesTheWindowThere) {
    UserInfo::getInstance()->fresh_code = "ZBJD";
    g_currentSelectedCity.setId(20001);
    driver.runScene(InnerCity2::scene(0));
    driver.frame();
    // The overlay from the inner city's own requests would keep settle waiting, as it does not
    // finish while a waiting layer is on the scene.
    MyListener::getInstance()->removeWaitingLayer();
    // The menu from SetUp belonged to the main scene, which runScene has just replaced. open adds
    // the window to this member, so it must point at the menu of the new scene.
    menu = dynamic_cast<TopMenu*>(scene()->getChildByTag(kTopMenuTag));
    ASSERT_NE(menu, nullptr);
    TaskLayer* layer = open();
    eng::RefPtr<TaskLayer> keep(layer);
    // clipCallBack tells the step by the sender's tag, so a bare button with that tag stands for
    // the overlay. The window must close while the scene and the selected city 20001 stay.
    eng::RefPtr<eng::ui::Button> step(eng::ui::Button::create());
    step->setTag(TaskLayer::kStepClose);
    layer->clipCallBack(step.get(), eng::ui::TOUCH_EVENT_ENDED);
    driver.advance(0.6);
    EXPECT_FALSE(onStage(layer));
    EXPECT_NE(dynamic_cast<InnerCity2*>(scene()->getChildByTag(kInnerCityTag)), nullptr);
    EXPECT_TRUE(g_currentSelectedCity.is(20001));
}

} // namespace
