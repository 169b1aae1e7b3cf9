#pragma once
// The forum's board chooser, opened from a post list's board button. It lists the web service's
// zones, one row each; touching a zone shows that zone's boards in a panel under its row, and
// touching a board opens that board's post list in the chooser's place.
#include <string>
#include <vector>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class ForumModel : public BaseLayer {
public:
    static constexpr int kBoardsPanelTag = 500;

    static ForumModel* create();
    bool init() override;
    void onEnter() override { BaseLayer::onEnter(); }

    void showZone();
    bool ForumZoneCallBack(eng::VariantMap* reply);
    bool ForumModelCallBack(eng::VariantMap* reply);
    void httpConnect(eng::Node* unused);
    void zoneCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void boardCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    std::string getTypeName() const override { return "ForumModel"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    int selectedZone = 0;
    // The zones shown, in row order.
    std::vector<int> zones;

private:
    ForumModel() = default;
    // The layout's first row, the model of every zone row.
    eng::RefPtr<eng::ui::Widget> rowModel_;
};
