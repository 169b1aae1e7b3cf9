#pragma once
// The ring of titled buttons over a building of the inner city: one button per service the
// building offers the city shown. The rows are one table (building, tag, title, slot, condition,
// action) that the ring walks when it is made; later changes of the city's owner or of the
// player's manors do not reach an open ring. Three manor services refuse outside the player's own
// country. Screens open on the running scene at z-order 107 and lie above the ring; the fight modes,
// the world boss and the city outside replace the scene.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"

class SmallCityPopLayer : public eng::Layer {
public:
    static constexpr int kPictureTag = 101;
    static constexpr int kScreenZOrder = 107;
    static constexpr int kHeroTrainTag = 127;
    static constexpr int kAlwaysOutCity = 20020;

    // What a row needs of the city shown and the player.
    struct Facts {
        bool ownCountry = false;  // the city's owner country is the player's
        bool ownManor = false;    // the player has a manor in the city
        int cityId = 0;
    };
    enum class Shown { Always, OwnCountry, OwnCountryOrAlwaysOut, OwnManor };
    struct Row {
        int building;
        int tag;
        const char* titleKey;
        int slot;
        Shown shown;
        // Refused outside the own country with this text; nullptr when never refused.
        const char* refusal;
        std::function<void()> open;
    };
    static const std::vector<Row>& rows();
    static bool isShown(const Row& row, const Facts& facts);
    static Facts currentFacts();
    // The building's position on the city picture (0 to 6).
    static eng::Vec2 buildingPosition(int building);

    static SmallCityPopLayer* create(int building);
    virtual bool init(int building);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    int getBuilding() const { return building_; }
    eng::ui::Button* button(int tag) const;
    eng::Sprite* picture = nullptr;

    std::string getTypeName() const override { return "SmallCityPopLayer"; }

private:
    int building_ = 0;
    Facts facts_;  // as they were when the ring was made
};
