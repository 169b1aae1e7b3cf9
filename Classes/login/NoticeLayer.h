#pragma once
// The notice board of the login screen: the operator's notices ten titles to a page, fetched from
// the web service; tapping a title shows that notice's text under it. It keeps the date of the
// newest notice the player has opened ("noticeNewDate"), which marks unread notices with a badge.
#include <string>

#include "platform/base/Variant.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class NoticeLayer : public BaseLayer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPageSize = 10;
    static constexpr int kBadgeTag = 3;

    // newestDate: the newest notice date of the server list.
    static NoticeLayer* create(int newestDate);
    ~NoticeLayer() override;
    using BaseLayer::init;
    bool init(int newestDate);

    void editBoxReturn(eng::ui::EditBox*) override {}

    void initTimerOnce(float dt);
    void showNoticeList();
    void httpConnect(eng::Node* unused);
    bool noticeListHttpCallBack(eng::VariantMap* reply);
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    bool noticeContentHttpCallBack(eng::VariantMap* reply);

    std::string getTypeName() const override { return "NoticeLayer"; }

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnLeft = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Button* btnGo = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    int lastTag = 0;
    int pageCount = 1;
    int currentPage = 1;
    int newestNoticeDate = 0;

private:
    NoticeLayer() = default;
    // The layout's first row, kept out of the list as the model of every row.
    eng::RefPtr<eng::ui::Button> rowModel_;
};
