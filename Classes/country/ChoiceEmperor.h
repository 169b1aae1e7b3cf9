#pragma once
// The emperor election screen, opened from the country information page: the last result or that an
// election is running, its deadline or the date of the next one ("election.elect_status"), standing
// for emperor ("election.stand_for") and the voting screen. Until the status reply has come, both
// actions are refused as outside an election; everything else is the server's rule.
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// The two texts of an election status reply; an empty notice keeps the layout's text.
struct ElectionTexts {
    bool electing = false;
    std::string notice;
    std::string times;
};
ElectionTexts g_electionTexts(const eng::VariantMap& params);

class ChoiceEmperor : public BaseLayer {
public:
    enum ButtonTag { kElect = 1, kVote = 2 };
    static constexpr int kVoteZOrder = 5000;

    ENG_CREATE_FUNC(ChoiceEmperor)
    bool init() override;

    bool electStatusCallBack(eng::VariantMap* reply);
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void sureElect(eng::Node* confirmButton);
    bool standForCallBack(eng::VariantMap* reply);

    eng::ui::ImageView* imageBg = nullptr;
    eng::ui::Text* txtNotice = nullptr;
    eng::ui::Text* txtTimes = nullptr;
    bool electing = false;

    std::string getTypeName() const override { return "ChoiceEmperor"; }

private:
    ChoiceEmperor() = default;
};
