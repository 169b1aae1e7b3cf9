#pragma once
// Heroes across the account's servers, tab 5 of the settings window: up to three heroes the game
// server lists for the player, as boxes in a row; a selected hero's description, and taking or
// unbinding it after a question. Both end on the storage page, tab 4.
#include <optional>
#include <string>
#include <string_view>

#include "core/ReplyHandler.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace herocycle {

constexpr int kBoxes = 3;

// The fields of a hero entry's "csStr" the page reads.
struct HeroEntry {
    int templateId = 0;
    int heroId = 0;
    std::string topLabel;
};
// nullopt, with a log line, for an entry too short or whose ids are not numbers.
std::optional<HeroEntry> readHeroEntry(std::string_view csStr);

}  // namespace herocycle

class HeroCycle : public eng::Layer {
public:
    enum Tag { kTakeTag = 10000, kUnbindTag = 10001, kHeroIdTag = 10002, kNameTag = 10003 };
    static constexpr int kStorageTab = 4;

    static HeroCycle* create();
    ~HeroCycle() override;
    void onEnter() override;
    bool init() override;

    void initTimerOnce(float delay);
    void showBindHero();
    bool recycleSwordmansCallBack(eng::VariantMap* reply);
    void btnCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void getHeroAskCallBack(eng::Node* node);
    void sureUnbindCallBack(eng::Node* node);
    bool getSwordmanCallBack(eng::VariantMap* reply);
    bool unBindSwordmanCallBack(eng::VariantMap* reply);

    std::string getTypeName() const override { return "HeroCycle"; }

    eng::ui::ListView* heroRow = nullptr;
    eng::ui::ScrollView* explainArea = nullptr;
    eng::ui::Text* explainText = nullptr;
    eng::ui::Button* takeButton = nullptr;
    eng::ui::Button* unbindButton = nullptr;
    eng::WeakRef<eng::ui::Button> selectedBox;

private:
    std::string selectedName() const;
    int selectedHeroId() const;
    // Makes the settings window show the storage page on the next frame, outside the reply.
    void openStorageTab();
};
