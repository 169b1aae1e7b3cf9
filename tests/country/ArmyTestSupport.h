#pragma once
// The army-group screens against the loopback game server: the country fixture with a player who
// commands group 7, canned replies for the window's pages, and the ways the window opens.
#include "CountryTestSupport.h"

#include "country/ArmyTab.h"
#include "ui/ClippingGuide.h"
#include "ui/WarnBox.h"

namespace country_test {

inline VariantMap armyInfoReply(int depot = 2000) {
    return {{"name", Variant("青龙军")}, {"commander", Variant("孙权")}, {"pepoleno", Variant(12)},
            {"troops", Variant(5000)},   {"reputation", Variant(300)},  {"depot", Variant(depot)},
            {"anno", Variant("团结一心")}};
}

// Member n of a page: 1 the commander, 2 a deputy, the others ordinary members.
inline VariantMap member(int id, int job, const std::string& name, int supply = 1000) {
    return {{"id", Variant(id)},           {"name", Variant(name)},         {"job", Variant(job)},
            {"official_position", Variant(10)}, {"reputation", Variant(12345)}, {"supply", Variant(supply)},
            {"rank", Variant(30)},         {"experience", Variant(0)},      {"head", Variant("h1")}};
}

inline VariantMap memberPage(const std::vector<VariantMap>& members, int total = 1) {
    return {{"total_page", Variant(total)}, {"army_group_members_array", rowsOf(members)}};
}

class ArmyTest : public CountryTest {
protected:
    void SetUp() override {
        CountryTest::SetUp();
        for (const char* p : {"new/public/wenzibeijing3.png", "new/city_in/juntuan.png"}) picture(p, 80, 40);
        UserInfo* user = UserInfo::getInstance();
        user->army_group_id = 7;
        user->army_group_name = "青龙军";
        user->army_job = 0;
        user->fresh_code.clear();
        answerWith("army_group.info", armyInfoReply());
        answerWith("army_group.memberlist",
                   memberPage({member(11, 0, "孙权"), member(12, 1, "周瑜"), member(13, 2, "鲁肃"), member(14, 2, "吕蒙")}));
        answerWith("army_group.applicantlist", {{"total_page", Variant(1)}, {"army_group_applicants_array", rowsOf({})}});
    }

    // The main menu's army-group button, as the menu handles it.
    void tapArmyButton() {
        eng::RefPtr<eng::Node> sender(eng::Node::create());
        sender->setTag(10);
        menu->callTopMenuDate(sender.get());
        driver.frame();
    }
    ArmyTab* window() const { return dynamic_cast<ArmyTab*>(scene()->getChildByTag(kArmyTabTag)); }
    // Opens the window from the main menu and lets the information reply arrive.
    ArmyTab* openArmy(size_t infoRequestsBefore = 0) {
        tapArmyButton();
        settle("army_group.info", infoRequestsBefore + 1);
        return window();
    }
    template <class T>
    T* page(ArmyTab* w) const {
        return w && !w->contentLayer->getChildren().empty() ? dynamic_cast<T*>(w->contentLayer->getChildren().front())
                                                             : nullptr;
    }
    void chooseTab(ArmyTab* w, int tab) {
        w->tabEndTouchEvent(w->getTabButton(tab), eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
    }
    void confirm() {
        ASSERT_NE(warnBox(), nullptr);
        driver.advance(1.0);  // the box's bounce
        ASSERT_TRUE(driver.tap(warnBox()->confirmButton));
    }
    // The guide overlay with that tag on node.
    static ClippingGuide* guide(eng::Node* on, int tag) {
        return on ? dynamic_cast<ClippingGuide*>(on->getChildByTag(tag)) : nullptr;
    }
    // Lets slides and one-frame timers end.
    void settleScreens() { driver.advance(1.0); }
};

} // namespace country_test
