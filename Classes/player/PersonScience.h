#pragma once
// The sciences page, tab 2 of the own player window: the player's twelve sciences from UserInfo,
// each with its level, present effect, next effect and price, and one upgrade a request
// ("game_user.science"). A gold price is asked first. An accepted upgrade raises the level and
// charges the price here. During the guide steps "ZMWJ" and "JZJZ" the page leads the player
// through one upgrade and then into the inner city.
#include <string>

#include "core/ReplyHandler.h"
#include "core/UserInfo.h"
#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListView.h"

namespace science {

constexpr int kCount = 12;
constexpr const char* kGoldPicture = "new/city_in/huangjin.png";
constexpr const char* kCopperPicture = "new/city_in/coin.png";

// One science: its level in UserInfo, top level, the two text keys of its effect, the effect
// number at level L (factor x L + base), its format, and the first of its three gold-priced
// levels (-1: always copper).
struct Science {
    int UserInfoFields::*level;
    int topLevel;
    const char* firstKey;
    const char* lastKey;
    int factor;
    int base;
    const char* format;
    int goldFrom;
};
// The table by kind 0..11; nullptr outside.
const Science* find(int kind);

struct Price {
    int amount = 0;
    bool gold = false;
};
// The price of going from level to level + 1.
Price price(int kind, int level);
// The currency picture a row shows at that level.
std::string currencyPicture(int kind, int level);
// The effect text with that number.
std::string effect(int kind, int number);

struct Texts {
    std::string now, next, price, level;
};
Texts texts(int kind, int level);
// The kind's level in the profile; 0 for an unknown kind.
int levelOf(int kind);

} // namespace science

class PersonScience : public eng::Layer {
public:
    static constexpr int kRowPictureTag = 1000;
    static constexpr int kRowCurrencyTag = 1001;
    static constexpr int kRowBadgeTag = 1002;
    static constexpr int kUpgradeTag = 1;
    static constexpr int kGuideTag = 3;
    static constexpr int kFirstGuideStep = 4;
    static constexpr int kSecondGuideStep = 1;

    ENG_CREATE_FUNC(PersonScience)
    ~PersonScience() override;
    void onEnter() override;
    bool init() override;

    void drawItem(int kind);
    void getScienceInfo();
    science::Texts getInfos(int kind) const;
    static std::string getInfos1(int kind, int level);
    static science::Texts getInfos2(int kind, int level);
    int getNeedConsume(int kind) const;

    void btnTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void upgradeAsk(eng::Node* sender);
    bool scienceUpCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::ListView* listView1 = nullptr;
    int chosenKind = 0;

    std::string getTypeName() const override { return "PersonScience"; }

protected:
    PersonScience() = default;

private:
    void sendUpgrade();
    // The inner city the guide goes on to after the upgrade, when its city exists.
    void enterGuideCity();
};
