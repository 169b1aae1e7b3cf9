#pragma once
// The applicants page, tab 4 of the army-group window, shown to the commander and the deputies: the
// players who applied to the group, a page at a time ("army_group.applicantlist"), each accepted or
// refused with one tap ("army_group.approve"); the page reloads one frame after a decision.
#include <string>

#include "country/PagedList.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Layout.h"

// The page a reload asks for: the one before when the current page, from 2 on, shows at most one
// row; else the current one.
int g_applicantReloadPage(int current, int shownRows);

class ApplyList : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum ButtonTag { kAgree = 1, kRefuse = 2, kLeft = 3, kRight = 4, kGo = 5 };

    ENG_CREATE_FUNC(ApplyList)
    bool init() override;

    void getApplyInfo(int page);
    bool applicantListCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool approveAgreeCallBack(eng::VariantMap* reply);
    bool approveRefuseCallBack(eng::VariantMap* reply);
    void initTimerOnce(float dt);
    void editBoxReturn(eng::ui::EditBox*) override {}

    eng::ui::Layout* temLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    PagedList paging;
    TemplateRows rows;

    std::string getTypeName() const override { return "ApplyList"; }

private:
    ApplyList() = default;
    bool decided(eng::VariantMap* reply, const char* successKey);
};
