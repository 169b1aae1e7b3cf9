#pragma once
// The horizontal strip of hero buttons a screen puts at its top or bottom to pick one of the
// player's heroes. Each button (tag = hero id) shows the small head picture, the name, the level and
// the status icon; a highlight marks the selected hero, and every selection is reported to the owner.
//
// The strip holds hero ids, never the cache's records: the status refresh reads the cache anew.
#include <vector>

#include "core/Hero.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"

class HeroListView : public eng::ui::ScrollView {
public:
    static constexpr float kPlaceWidth = 120;
    static constexpr float kHeadSize = 100;
    // Child tags inside a hero button.
    static constexpr int kNameTextTag = 10;
    static constexpr int kStatusIconTag = 90;

    ENG_CREATE_FUNC(HeroListView)
    ~HeroListView() override;
    bool init() override;

    // Called once, right after create(). selectedHeroId 0 (or an id not in the list) selects the
    // first hero. The initial selection is reported before this returns; an empty list reports nothing.
    virtual void setHeroVector(const std::vector<HeroPtr>& heroes, eng::Ref* target,
                               eng::ui::SEL_TouchEvent callback, int selectedHeroId);
    // Moves the selected hero's button one place: -1 left, +1 right; other values do nothing.
    void moveFace(int direction);
    // Redraws one hero's status icon from the data cache.
    void refreshHeroStatus(int heroId);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // Centre x of the button at place p (from 0).
    static float placeX(int place) { return kPlaceWidth * place + 70; }
    static std::string statusPicture(int status);

    eng::Sprite* highlight = nullptr;
    bool leaveFirstPlaceFree = false;
    std::vector<int> heroes;  // ids in the order given to setHeroVector
    int selectedIndex = -1;
    eng::WeakRef<eng::Ref> target;
    eng::ui::SEL_TouchEvent callback = nullptr;
    int selectedHeroId = 0;
    int heroCount = 0;
    std::vector<eng::ui::Button*> heroButtons;  // children of the strip, left to right

    std::string getTypeName() const override { return "HeroListView"; }

protected:
    // Places beyond the heroes' own that a scrolling row keeps free.
    virtual int extraPlaces() const { return 0; }
    eng::ui::Button* makeHeroButton(const Hero& hero);
};
