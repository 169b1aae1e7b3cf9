#pragma once
// The details of the selected city, opened by the inner city's details button: its bonuses, the
// manors built against its limit, stability, defence and traffic, and its two rights (who may see
// it, who may build a manor in it) given as ranks. A player of rank 60 or more may change the
// rights ("city.see_auth", "city.create_auth"); the refresh button asks for the city's status
// again ("city.status"). It shows g_currentSelectedCity whatever it was opened with, and leaves by
// its close button.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class CityInfoLayer : public BaseLayer {
public:
    static constexpr int kSeeTag = 1;
    static constexpr int kCreateTag = 2;
    static constexpr int kRefreshTag = 3;
    static constexpr int kRightsRank = 59;  // ranks above it may change the rights
    static constexpr int kChooserZ = 10000;

    static CityInfoLayer* create(int cityId);
    // The int is kept only as what the screen was opened with.
    virtual bool init(int value);
    using BaseLayer::init;
    void onEnter() override;

    // The selected city's values into the texts.
    void showCityInfoData();
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The choosers' results: the sender's tag is the chosen rank code.
    void chooseBoxSeeCallBack(eng::Node* sender);
    void chooseBoxCreateCallBack(eng::Node* sender);
    bool cityInfoServerCallback(eng::VariantMap* reply);
    bool cityAuthModifyServerCallback(eng::VariantMap* reply);

    int cityId = 0;
    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Text* txtName = nullptr;
    eng::ui::Text* txtResources = nullptr;
    eng::ui::Text* txtCopper = nullptr;
    eng::ui::Text* txtRecruit = nullptr;
    eng::ui::Text* txtLand = nullptr;
    eng::ui::Text* txtStable = nullptr;
    eng::ui::Text* txtDefence = nullptr;
    eng::ui::Text* txtTraffic = nullptr;
    eng::ui::Text* txtHeart = nullptr;
    eng::ui::Text* txtcheck = nullptr;
    eng::ui::Text* txtBuild = nullptr;
    eng::ui::Button* btncheck = nullptr;
    eng::ui::Button* btnBuild = nullptr;
    eng::ui::Button* btnRefresh = nullptr;
    eng::ui::Button* btnConfirm = nullptr;

    std::string getTypeName() const override { return "CityInfoLayer"; }

private:
    // A right asked for and not yet answered; the city keeps its old right until the server agrees.
    struct PendingRight {
        int cityId = 0;
        int rank = 0;
    };
    void openChooser(bool see);
    void askRight(bool see, int rank);
    PendingRight pendingSee_;
    PendingRight pendingCreate_;
};
