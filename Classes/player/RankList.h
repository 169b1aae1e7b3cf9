#pragma once
// One list page of the rankings window, of a kind 1 to 6 (the tab's tag): countries, players by
// level, players by reputation, heroes, the arena top list and army groups. It asks for page 1 as
// soon as it is made; five kinds page through the server with the arrows, the page text and the
// page box, the arena top list comes whole and gives the paging controls' place to its list.
// Rows open the player window, the hero window or an arena entry's heroes over the main menu.
#include <string>

#include "core/ReplyHandler.h"
#include "country/PagedList.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"

class RankList : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum Kind { kCountries = 1, kLevels = 2, kReputations = 3, kHeroes = 4, kArena = 5, kArmies = 6 };
    static constexpr float kArenaGrowth = 100;

    static RankList* create(int kind);
    ~RankList() override;
    void onEnter() override;
    virtual bool init(int kind);
    using eng::Layer::init;

    void editBoxEditingDidBegin(eng::ui::EditBox*) override {}
    void editBoxEditingDidEnd(eng::ui::EditBox*) override {}
    void editBoxTextChanged(eng::ui::EditBox*, const std::string&) override {}
    void editBoxReturn(eng::ui::EditBox*) override {}

    // Makes page the current one and asks for it.
    void getRankList(int page);

    bool countryRankListCallBack(eng::VariantMap* reply);
    bool userRankListCallBack(eng::VariantMap* reply);
    bool heroRankListCallBack(eng::VariantMap* reply);
    bool armyRankListCallBack(eng::VariantMap* reply);
    bool competeRankListCallBack(eng::VariantMap* reply);

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void nameTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void headTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void heroTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void powerTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    int currentPage() const { return paging.current; }
    int totalPages() const { return paging.total; }

    eng::ui::Layout* tempLayer = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Button* btnLeft = nullptr;
    eng::ui::Button* btnRight = nullptr;
    eng::ui::Button* btnGo = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::EditBox* pageBox = nullptr;
    int kind = 0;

    std::string getTypeName() const override { return "RankList"; }

protected:
    RankList() = default;

private:
    // A paged reply of the handler's command: rows from a template emptied of its children.
    bool takePagedReply(eng::VariantMap* reply, const char* command);
    void fillRows(const std::vector<eng::ui::Widget*>& made, const eng::VariantList& entries);

    PagedList paging;
    TemplateRows rows;
    bool grown_ = false;
};
