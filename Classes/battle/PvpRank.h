#pragma once
// The arena ranking over the arena console: the leading players in the order the server sends
// them ("compete.top_list", asked once), each row with head, name, country, title, fame, level,
// army group and power; the power button opens that player's arena heroes.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class PvpRank : public BaseLayer {
public:
    static constexpr int kHeroInfoZOrder = 1000;

    ENG_CREATE_FUNC(PvpRank)
    ~PvpRank() override;
    void onEnter() override;
    bool init() override;

    void getPvpRankInfo();
    bool getListCallBack(eng::VariantMap* reply);
    void competeInfoCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtNum = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtCountry = nullptr;
    eng::ui::Text* txtKnighthood = nullptr;
    eng::ui::Text* txtLevel = nullptr;
    eng::ui::Text* txtArmy = nullptr;
    eng::ui::Text* txtFame = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "PvpRank"; }
};
