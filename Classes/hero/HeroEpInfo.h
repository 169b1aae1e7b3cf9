#pragma once
// The equipment detail pop-up: one piece for one hero of the hero information window, with its
// icon, name, level demand, kind, bind state and eight values, and for a piece the hero does not
// wear the difference to the worn piece of its kind. It puts the piece on or takes it off
// ("user_swordman.put_on" / ".take_off") and binds or unbinds it ("equipment_product.bind" /
// ".unbind"), applies each success to the cache, has the window rebuild its page and closes. The
// attributes and equipment pages open it on the window; it continues the guide step "ZBJD".
//
// It keeps the two ids and looks the hero and the piece up at each use.
#include <string>

#include "core/Hero.h"
#include "core/PlayerRecords.h"
#include "core/ReplyHandler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

class HeroInfoTab;

class HeroEpInfo : public BaseLayer {
public:
    static constexpr int kEquipTag = 0;
    static constexpr int kBindTag = 4;
    static constexpr int kGuideTag = 1;
    static constexpr int kIconZOrder = 200;
    static constexpr int kValueCount = 8;

    static HeroEpInfo* create(int productId, int heroId);
    ~HeroEpInfo() override;
    void onEnter() override;
    using BaseLayer::init;
    virtual bool init(int productId, int heroId);

    void showInfo();
    void showCompareInfo();
    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void cycleEquip(eng::Node* sender);
    void cancelBindEquip(eng::Node* sender);
    bool putOnServerCallBack(eng::VariantMap* reply);
    bool takeOffServerCallBack(eng::VariantMap* reply);
    bool bindCallBack(eng::VariantMap* reply);
    bool unBindCallBack(eng::VariantMap* reply);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);

    // The eight totals in the order of the value texts: force, brains, captain, tough, infantry,
    // horse, engineer, politic.
    static void totals(const EquipmentProduct& piece, int out[kValueCount]);
    // The hero's slot of a catalogue kind (10, 15, 20, 30); nullptr for another kind.
    static EquipmentProductPtr* slotOfKind(Hero& hero, int kind);

    int productId = 0;
    int heroId = 0;
    bool worn = false;
    bool viewMode = false;
    eng::ui::Widget* frame = nullptr;
    eng::ui::Widget* iconPlace = nullptr;
    eng::ui::Text *nameText = nullptr, *gradeText = nullptr, *typeText = nullptr, *bindText = nullptr;
    eng::ui::Text* valueTexts[kValueCount] = {};
    eng::ui::Text* diffTexts[kValueCount] = {};
    eng::ui::Button* equipButton = nullptr;
    eng::ui::Button* bindButton = nullptr;

    std::string getTypeName() const override { return "HeroEpInfo"; }

private:
    HeroInfoTab* window();
    // The hero and the piece as they stand now; false (and the pop-up closing) when either is gone.
    bool lookUp(HeroPtr* hero, EquipmentProductPtr* piece);
    void send(const std::string& cmd, eng::VariantMap params, SEL_ReplyHandler handler);
    bool bindReply(eng::VariantMap* reply, const std::string& cmd, const char* successKey, int state);
    void close();
};
