#pragma once
// The props page, tab 4 of the hero information window: the player's props used on heroes
// (catalogue types 20 and 25), eight boxes a page, the picked box's description, and the use button
// that sends the prop's own command for the window's current hero (some ask an amount or a
// character first). On success it applies the prop's effect to the cached hero and props and builds
// its boxes again on the same page.
//
// Each box carries its prop id; the stack is looked up by that id when used. The page keeps the
// hero's id, which the window rewrites on a hero switch.
#include <string>

#include "core/Hero.h"
#include "core/PlayerRecords.h"
#include "core/ReplyHandler.h"
#include "equipment/ItemGrid.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Text.h"

class HeroInfo4 : public eng::Layer {
public:
    static constexpr int kUseTag = 100;
    static constexpr int kPickerZOrder = 10000;

    static HeroInfo4* create(int heroId);
    ~HeroInfo4() override;
    void onEnter() override;
    using eng::Layer::init;
    virtual bool init(int heroId);

    void showHeroInfo();
    static eng::ui::Widget* getPicWithTwoLine(const UserPro* stack, int x, int y);
    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void useProInputCallBack(eng::Node* sender);
    void chooseBoxCallBack(eng::Node* sender);
    bool usePropCallBack(eng::VariantMap* reply);
    void updateMemory();

    // What a use of propId does to the hero (chosenCharacter for prop 210 on a hero of template 0).
    static void applyPropToHero(Hero& hero, int propId, int chosenCharacter);

    static const ItemGridStyle kGridStyle;
    ItemGrid grid;
    int heroId = 0;
    int usedAmount = 1;
    int usedPropId = 0;  // the prop the last request used
    int chosenCharacter = 0;
    eng::ui::Text* explainText = nullptr;
    eng::ui::Button* useButton = nullptr;

    std::string getTypeName() const override { return "HeroInfo4"; }

protected:
    HeroInfo4();

private:
    void send(const std::string& cmd, eng::VariantMap params);
    UserProPtr selectedStack() const;
};
