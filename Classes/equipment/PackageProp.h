#pragma once
// The prop page, tab 1 of the bag window: the player's props in the item grid, the description of
// the selected one, and its use button. What a use does depends on the prop's catalogue type
// (planPropUse): a number picker, a request at once, the broadcast dialog or a refusal. Every use
// reply comes to usePropCallBack, which applies it (applyPropUse) and updates the grid. At guide
// step "JZJZ" the page leads the player to the first prop and its use, and after the use hands the
// guide to the manor screen and closes the bag.
#include <string>

#include "equipment/ItemGrid.h"
#include "platform/base/Variant.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "platform/engine/Scene.h"

struct UserPro;
class PackageTab2;

class PackageProp : public eng::Layer {
public:
    static constexpr int kUseButtonTag = 102;
    static constexpr int kGuideTag = 105;

    ENG_CREATE_FUNC(PackageProp)
    ~PackageProp() override;
    void onEnter() override;
    bool init() override;

    // Builds every page from the cache, keeping pageIndex and the guide cell.
    void showProp();
    // Remembers the page on view and builds again.
    void rebuild();
    // One stack's icon, 80 wide, anchored at its bottom-left corner; not added anywhere.
    static eng::ui::Widget* getPicWithTwoLine(const UserPro* stack, int x, int y);
    // A stack's cell in the grid: its prop id, its icon at the icon point, its name and count.
    static ItemGrid::Cell cellOf(UserPro* stack, const eng::Vec2& iconAt);

    void pageViewEvent(eng::Ref* sender, eng::ui::PageViewEventType type);
    void propSelectCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void getNumCallBack15(eng::Node* sender);
    void getNumCallBack40(eng::Node* sender);
    void getNumCallBack50(eng::Node* sender);
    void getNumCallBack55(eng::Node* sender);
    void getNumCallBackOther(eng::Node* sender);
    void getNumAutoBuildCallBack(eng::Node* sender);
    bool usePropCallBack(eng::VariantMap* reply);
    void updateMemory(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The bag window holding this page (its parent's parent's parent), or nullptr with a log line.
    PackageTab2* bagWindow() const;

    ItemGrid grid;
    eng::ui::Text* detailText = nullptr;
    eng::ui::Button* useButton = nullptr;
    eng::ui::ListView* listView = nullptr;
    int useCount = 0;
    eng::WeakRef<eng::ui::Button> guideCell;

    std::string getTypeName() const override { return "PackageProp"; }

protected:
    PackageProp();

private:
    // Sends cmd for useCount props of the selected cell's prop (with the manor shown when asked).
    void sendUse(const std::string& cmd, bool withManor);
    void pickedNumber(eng::Node* sender, const char* cmd, bool withManor);
    void guideToManor();

    int usePropId_ = 0;
    int useManorId_ = 0;
};
