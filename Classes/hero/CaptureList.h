#pragma once
// Pages 2 to 4 of the hero tab window: the player's heroes held captive by others (kind 2), the
// captives the player holds (kind 3) and the capture log (kind 4). Each asks the game server for
// one page of records at a time ("page_no" from 1, page 1 when built) and turns pages with the
// previous, next and go buttons. A captive row opens the hero's information window, the player
// window of its owner or capturer, and the rescue (kind 2) or visit (kind 3) pop-up.
#include <string>

#include "core/ReplyHandler.h"
#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Text.h"

class CaptureList : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    static constexpr int kPreviousTag = 1;
    static constexpr int kNextTag = 2;
    static constexpr int kGoTag = 3;
    static constexpr int kVisitTag = 10;
    static constexpr int kRescueTag = 20;
    static constexpr int kPopupZOrder = 1000;

    // What tells the three pages apart.
    struct Kind {
        int kind;
        const char* command;
        const char* arrayKey;
        const char* buttonKey;  // row button's title, nullptr: no row button
        int buttonTag;
    };
    static const Kind kKinds[3];
    static const Kind* kindOf(int kind);

    static CaptureList* create(int kind);
    ~CaptureList() override;
    void onEnter() override;
    using eng::Layer::init;
    virtual bool init(int kind);

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Makes page the current one and asks for it; other kinds send nothing.
    void getCaptureList(int page);
    bool heroCapturedListCallBack(eng::VariantMap* reply);
    bool heroCaptureListCallBack(eng::VariantMap* reply);
    bool captureRecordCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void herobtnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void btnPersonTouchCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    int kind = 0;
    int currentPage() const { return paging.current; }
    int totalPages() const { return paging.total; }

    eng::ui::Widget* root = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnLeft = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Button* btnGo = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    // Holds its own reference to the layout's row, so a page after an empty one still has rows.
    TemplateRows rows;

    std::string getTypeName() const override { return "CaptureList"; }

private:
    bool takeList(eng::VariantMap* reply, const Kind& k);
    void drawCaptive(eng::ui::Widget* row, const eng::VariantMap& record, const Kind& k);
    void drawLog(eng::ui::Widget* row, const eng::VariantMap& record);
    void openPopup(int heroId, int type);
};
