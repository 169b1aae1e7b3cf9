#pragma once
// The player window and its pages against the loopback game server: the country fixture (engine,
// shipped layouts and string table, a logged-in connection, the main menu, replies from plain maps)
// with this client's player "Zhao" of 魏, rank 60, and the pictures the profile measures.
#include "tests/country/CountryTestSupport.h"

#include "core/SafeFormat.h"
#include "player/PersonInfo.h"
#include "player/UserTab.h"
#include "ui/ClippingGuide.h"
#include "ui/WarnBox.h"

namespace player_test {
using namespace country_test;

constexpr const char* kOwnName = "Zhao";
constexpr const char* kOwnCountry = "魏";

class PlayerTest : public CountryTest {
protected:
    void SetUp() override {
        CountryTest::SetUp();
        for (const char* p : {"new/public/honour.png", "new/public/honour1.png", "new/public/honour2.png",
                              "new/public/honour3.png", "new/public/honour4.png"})
            picture(p, 40, 40);
        picture("new/pic/hero_head/male3.png", 400, 400);
        picture("new/pic/hero_head/female1.png", 100, 100);
        UserInfo* u = UserInfo::getInstance();
        u->name = kOwnName;
        u->country = kOwnCountry;
        u->rank = 60;
        u->image = "male3";
        u->resume = "旧签名";
        u->supply = 30;
        u->food = 100;
        u->fresh_code.clear();
        eng::UserDefault::getInstance()->deleteValueForKey("gameuser_tab_idx");
    }

    // Opens the window as the main menu does, or as a list of players does for a name.
    UserTab* openWindow(const std::string& name = "") {
        UserTab* window = UserTab::create(name);
        if (name.empty()) {
            menu->addChild(window, 20);
        } else {
            window->isNested = true;
            menu->addChild(window, 1000);
        }
        driver.frame();
        return window;
    }
    static PersonInfo* profileOf(UserTab* window) {
        const auto& pages = window->contentLayer->getChildren();
        return pages.empty() ? nullptr : dynamic_cast<PersonInfo*>(pages.front());
    }
    // A reply of another player as "game_user.get_info_by_name" gives it.
    static VariantMap otherPlayer(const std::string& name = "Lu", int rank = 30, const std::string& country = kOwnCountry) {
        return {{"image", Variant("female1")}, {"experi", Variant(0)},     {"name", Variant(name)},
                {"country", Variant(country)}, {"honour", Variant(7)},     {"rank", Variant(rank)},
                {"id", Variant(4711)},         {"reputation", Variant(12)}, {"genius", Variant(34)},
                {"resume", Variant("他的签名")}};
    }
    // A named window whose fetch has been answered with that reply.
    PersonInfo* viewed(const VariantMap& reply, const std::string& name = "Lu") {
        answerWith("game_user.get_info_by_name", reply);
        window = openWindow(name);
        settle("game_user.get_info_by_name", ++fetches);
        driver.frame();
        return profileOf(window);
    }
    void closePopups() { scene()->removeChildByTag(kPopBoxTag); }
    static eng::Node* buttonTagged(PersonInfo* page, int tag) { return page->tempLayer->getChildByTag(tag); }

    UserTab* window = nullptr;
    size_t fetches = 0;
};

} // namespace player_test
