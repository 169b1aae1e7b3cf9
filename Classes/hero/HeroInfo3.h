#pragma once
// The equipment page, tab 3 of the hero information window: the player's identified pieces that no
// hero wears, twelve boxes a page, with a page counter. A box opens the equipment detail pop-up
// for that piece and the window's current hero, where it can be put on. The boxes do not depend on
// the hero: a hero switch only rewrites heroId.
#include <string>

#include "core/PlayerRecords.h"
#include "equipment/ItemGrid.h"
#include "platform/engine/Scene.h"

class HeroInfo3 : public eng::Layer {
public:
    static constexpr int kGuideTag = 3;

    static HeroInfo3* create(int heroId);
    ~HeroInfo3() override;
    void onEnter() override;
    using eng::Layer::init;
    virtual bool init(int heroId);

    void showEquipmentInfo();
    // Builds again from the cache, back on the page on view (or the one before when it has gone).
    void refreshPageView();
    static eng::ui::Widget* getPicWithTwoLine(const EquipmentProduct* piece, int x, int y);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    static const ItemGridStyle kGridStyle;
    ItemGrid grid;
    int heroId = 0;

    std::string getTypeName() const override { return "HeroInfo3"; }

protected:
    HeroInfo3();
};
