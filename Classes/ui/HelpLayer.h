#pragma once
// The help pages: first-level topics from "new/plist/help.plist", each opening a block of entry
// buttons below it, each entry opening its text below the block. Opened at a page code 100 x topic +
// entry (0: the topic list only). It also holds the guide's last step "CKBZ": opened during it, it
// reports the step and shows the guide's closing overlay, whose touch leads to the world map.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

class HelpLayer : public BaseLayer {
public:
    static constexpr int kBlockTagBase = 1000000;
    static constexpr int kGuideStep = 1000001;
    static constexpr int kGuideTag = 1000002;

    static HelpLayer* create(int pageCode);
    ~HelpLayer() override;
    void onEnter() override;
    virtual bool initWithPageCode(int code);

    void btnFirstItemEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnSecondItemEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool freshCodeCallback(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // Height of an entry's text: by its bytes (26 a line of 20) or its line feeds (25 each), + 20.
    static float textHeightFor(const std::string& content);

    eng::ui::ImageView* frameImage = nullptr;
    eng::ui::ListView* helpListView = nullptr;
    eng::VariantList topics;
    int openTopic = 0;
    int pageCode = 0;

    std::string getTypeName() const override { return "HelpLayer"; }

private:
    void fillTopicList();
    // The "array" of topic t (1 up); empty for a topic that does not exist.
    const eng::VariantList& entriesOf(int t) const;
    // Removes the entry blocks and the entry texts asked for from the list, last item first.
    void removeOpened(bool blocks, bool texts);
};
