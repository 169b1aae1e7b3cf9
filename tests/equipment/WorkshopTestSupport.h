#pragma once
// The blacksmith's workshop screens as a player meets them: the inner city of a selected city with
// its main menu, the screens opened on the running scene as the blacksmith ring opens them, the
// pieces and stones of the bag fixture, and the pictures the workshop draws.
#include "BagTestSupport.h"

#include "city/InnerCity2.h"
#include "city/SmallCityPopLayer.h"
#include "equipment/EQCompose.h"
#include "equipment/EQIdentifyLayer.h"
#include "equipment/EQRebuildLayer.h"
#include "ui/EquipmentProductButton.h"
#include "ui/MallBuy.h"
#include "ui/ViewInfo.h"

namespace workshop_test {

using namespace bag_test;

class WorkshopTest : public BagTest {
protected:
    void SetUp() override {
        BagTest::SetUp();
        for (int q : {10, 20, 30, 40}) picture("new/public/smallFrame" + std::to_string(q) + ".png", 100, 100);
        picture("new/public/probablity.png", 200, 60);
    }

    // The inner city scene with its main menu and the blacksmith building.
    InnerCity2* runInnerCity(int building = 0) {
        innerCityPictures();
        if (!g_currentSelectedCity) selectCity(20020, UserInfo::getInstance()->country_id);
        eng::Scene* s = InnerCity2::scene(building);
        driver.runScene(s);
        menu = s->getChildByTag<TopMenu>(kTopMenuTag);
        return s->getChildByTag<InnerCity2>(kInnerCityTag);
    }
    // A workshop screen as the blacksmith ring adds it.
    template <class Screen>
    Screen* open() {
        if (!city) city = runInnerCity();
        Screen* screen = Screen::create();
        scene()->addChild(screen, InnerCity2::kScreenZOrder);
        driver.frame();
        return screen;
    }

    // A piece not yet identified, with the quality and values the server has not revealed.
    static EquipmentProductPtr hidden(int id, int equipmentId = 1) {
        EquipmentProductPtr p = piece(id, equipmentId, 0);
        p->identified = false;
        return p;
    }
    // The buttons of a page of a workshop grid, in order.
    static std::vector<eng::ui::Button*> buttons(const workshop::WorkshopFrame& frame, int page) {
        std::vector<eng::ui::Button*> out;
        if (eng::ui::Widget* p = frame.pageView->getPage(page))
            for (eng::Node* child : p->getChildren())
                if (auto* b = dynamic_cast<eng::ui::Button*>(child)) out.push_back(b);
        return out;
    }
    bool tapPiece(const workshop::WorkshopFrame& frame, int pieceId) {
        eng::ui::Button* cell = frame.cellOf(pieceId);
        return cell && driver.tapWidget(cell);
    }
    // The sixteen panel values as shown, base then second.
    static std::vector<std::string> values(const workshop::WorkshopFrame& frame) {
        std::vector<std::string> out;
        for (auto* l : frame.baseLabels) out.push_back(l->getString());
        for (auto* l : frame.secondLabels) out.push_back(l->getString());
        return out;
    }
    // The mall's offer of a stone at 2 gold and its purchase, with gold to pay.
    void answerStoneOffer() {
        answer("mall.signle", [](sfs::SFSObjectPtr& p) {
            p->putInt("id", 9);
            p->putInt("price", 2);
            p->putInt("unit", 1);
        });
        answer("mall.buy", nullptr);
        UserInfo::getInstance()->gold = 100;
    }
    // The buy dialog a screen opened, nullptr when there is none.
    static MallBuy* mallBuyOf(eng::Node* screen) {
        for (eng::Node* child : screen->getChildren())
            if (auto* dialog = dynamic_cast<MallBuy*>(child)) return dialog;
        return nullptr;
    }
    void setCopper(int copper) { UserInfo::getInstance()->copper = copper; }
    int copper() const { return UserInfo::getInstance()->copper; }

    InnerCity2* city = nullptr;
};

}  // namespace workshop_test
