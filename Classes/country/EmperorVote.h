#pragma once
// The voting screen over the election screen: the candidates ten to a page ("election.list") with
// their standing; a row's vote button gives all the player's votes to that candidate
// ("election.vote"), and the row's count grows by them.
#include <string>

#include "country/PagedList.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"

class EmperorVote : public BaseLayer {
public:
    enum ButtonTag { kRowVote = 1, kLeft = 2, kRight = 3, kGo = 4 };
    static constexpr int kVotesTag = 5;
    static constexpr int kPageSize = 10;

    ENG_CREATE_FUNC(EmperorVote)
    bool init() override;

    void getCandidateList(int page);
    bool electionListCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void vote(eng::Node* confirmButton);
    bool electionVoteCallBack(eng::VariantMap* reply);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    eng::ui::Text* txtPage = nullptr;
    eng::ui::TextField* TextFldPage = nullptr;
    PagedList paging;
    TemplateRows rows;
    int ticketsNum = 0;
    int votedFor = 0;

    std::string getTypeName() const override { return "EmperorVote"; }

private:
    EmperorVote() = default;
};
