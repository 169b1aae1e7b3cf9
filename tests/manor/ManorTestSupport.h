#pragma once
// The manor scene over the world map's small land: the player's manor 501 in city 20001, pictures
// of known sizes for the places, badges, rings and soldiers, and a loopback game server whose
// "manor.info" reply the test writes as a list of places.
#include "tests/worldmap/WorldMapTestSupport.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "manor/ManorLayer2.h"
#include "manor/SmallManorPopLayer.h"
#include "platform/sfs/SFSArray.h"
#include "platform/ui/Text.h"

namespace manor_test {

using namespace worldmap_test;

constexpr int kManor = 501;
constexpr int kCity = 20001;
constexpr int kNow = 1000000;

// One listed place of "manor.info".
struct Listed {
    int pos, bId, lvl = 1;
    bool busy = false;
    int endT = 0;
    int id = 0;
};

class ManorTest : public WorldMapTest {
public:
    void SetUp() override {
        WorldMapTest::SetUp();
        for (int b : {0, 8, 10, 20, 30, 40, 50, 60}) {
            picture("new/city_in/place" + std::to_string(b) + ".png", 140, 160);
            picture("new/city_in/place" + std::to_string(b) + "_2.png", 140, 160);
        }
        picture("new/city_in/manor_bg.png", 1136, 1136);
        picture("new/city_in/lvl.png", 40, 40);
        for (int i = 0; i < 3; ++i) picture("new/city_in/cuizi" + std::to_string(i) + ".png", 60, 60);
        picture("new/city_in/anniu.png", 70, 70);
        picture("new/city_in/anniu2.png", 70, 70);
        for (const char* p : {"to_city", "to_city2", "to_world", "to_world2"})
            picture(std::string("new/city_in/") + p + ".png", 100, 100);
        for (int t = 1; t <= 9; ++t) picture("new/city_in/soilder" + std::to_string(t) + ".png", 80, 80);
        picture("new/pic/skill/7.png", 140, 140);
        auto manor = std::make_shared<Manor>();
        manor->id = kManor;
        manor->city_id = kCity;
        manor->name = "Pine Hill";
        manor->queue = 3;
        manor->troops = 500;
        cache()->manorList.push_back(manor);
        g_currentSelectedCity.setId(kCity);
        connect();
        g_serverTime_sec = kNow;
    }

    static DataCacheManager* cache() { return DataCacheManager::getInstance(); }
    static ManorPtr manor() { return cache()->getManorById(kManor); }

    // The "manor.info" reply: the listed places, the soldier stock and the counts.
    void answerInfo(std::vector<Listed> listed, std::vector<std::pair<int, int>> stock = {}, int busy = 2,
                    int recruits = 40) {
        answer("manor.info", [=](sfs::SFSObjectPtr& p) {
            holdUntilTheSceneRuns();
            auto places = sfs::SFSArray::newInstance();
            for (const Listed& l : listed) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("id", l.id ? l.id : 100 + l.pos);
                o->putInt("pos", l.pos);
                o->putInt("bId", l.bId);
                o->putInt("lvl", l.lvl);
                o->putBool("isBuild", l.busy);
                o->putInt("endT", l.endT);
                places->addSFSObject(o);
            }
            p->putSFSArray("bulidings", places);
            auto soldiers = sfs::SFSArray::newInstance();
            for (const auto& s : stock) {
                auto o = sfs::SFSObject::newInstance();
                o->putInt("type", s.first);
                o->putInt("sum", s.second);
                soldiers->addSFSObject(o);
            }
            p->putSFSArray("soliders", soldiers);
            p->putInt("is_bulid_num", busy);
            p->putInt("recrui_num", recruits);
        });
    }

    // The server's side of "manor.info" waits until the new scene runs: the request leaves while
    // the scene is built, and its reply is meant for the scene the player then sees.
    void holdUntilTheSceneRuns() const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!sceneRuns_ && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::atomic<bool> sceneRuns_{true};

    // The manor scene, running, with its "manor.info" answered.
    ManorLayer2* openManor() {
        sceneRuns_ = false;
        driver.runScene(ManorLayer2::scene(kManor, false));
        sceneRuns_ = true;
        // The request leaves before the scene runs, so wait for its effect rather than the overlay.
        EXPECT_TRUE(pumpUntil([&] { return requests("manor.info").size() >= infoAsked_ + 1; }));
        ++infoAsked_;
        EXPECT_TRUE(pumpUntil([&] { return layer()->placesLoaded || popup(); }));
        driver.frame();
        return layer();
    }
    size_t infoAsked_ = 0;
    ManorLayer2* layer() const { return dynamic_cast<ManorLayer2*>(scene()->getChildByTag(kManorTag)); }
    SmallManorPopLayer* ring() const { return layer() ? layer()->getOpenRing() : nullptr; }
    eng::ui::Button* ringButton(int tag) const { return ring() ? ring()->button(tag) : nullptr; }
    // Opens the ring of a place as a tap on its button would.
    SmallManorPopLayer* openRing(int pos) {
        eng::ui::Button* b = layer()->placeButton(pos);
        EXPECT_NE(b, nullptr);
        if (b) layer()->btnCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
        driver.frame();
        return ring();
    }
    std::vector<int> ringTags() const {
        std::vector<int> tags;
        if (ring())
            for (eng::Node* n : ring()->picture->getChildren())
                if (dynamic_cast<eng::ui::Button*>(n)) tags.push_back(n->getTag());
        return tags;
    }
    // The server answers a building command with the params fill makes.
    void answerBuild(const std::string& cmd, std::function<void(sfs::SFSObjectPtr&)> fill) { answer(cmd, fill); }
    std::string countdownOf(int pos) const {
        eng::Node* b = layer()->placeButton(pos);
        eng::Node* panel = b ? b->getChildByTag(ManorLayer2::kCountdownTag) : nullptr;
        auto* text = panel ? panel->getChildByTag<eng::ui::Text>(ManorLayer2::kCountdownTextTag) : nullptr;
        return text ? text->getString() : "";
    }
    bool animated(int pos) const {
        eng::Node* b = layer()->placeButton(pos);
        return b && b->getChildByTag(ManorLayer2::kBuildAnimTag);
    }
    std::string badgeOf(int pos) const {
        eng::Node* b = layer()->placeButton(pos);
        eng::Node* badge = b ? b->getChildByTag(ManorLayer2::kBadgeTag) : nullptr;
        auto* text = badge ? badge->getChildByTag<eng::ui::Text>(ManorLayer2::kBadgeTextTag) : nullptr;
        return text ? text->getString() : "";
    }
};

} // namespace manor_test
