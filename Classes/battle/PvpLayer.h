#pragma once
// The arena console (war type 30) over the replay scene. For now its factory and the challenge
// road only: the challenge button sends "compete.challenge"; a reply with a battle ("list") goes to
// the replay scene that holds the console, which plays it while the console slides out. Closing
// the console leaves the arena for the world map.
#include <string>

#include "platform/ui/Button.h"
#include "ui/BaseLayer.h"

class PvpLayer : public BaseLayer {
public:
    static constexpr int kOpponentId = 1;  // the stand-in challenges one opponent

    ENG_CREATE_FUNC(PvpLayer)
    bool init() override;
    void btnCloseCallBack(eng::Ref* sender, eng::ui::TouchEventType type) override;
    void challengeTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    bool challengeServerCallBack(eng::VariantMap* reply);

    eng::ui::Button* challengeButton = nullptr;
    std::string getTypeName() const override { return "PvpLayer"; }
};
