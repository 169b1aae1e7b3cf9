#pragma once
// The role-creation screen, opened by the dispatcher on "game_user.country_list". The player picks a
// country (flag pages of the open countries around a "random country" page), a sex, a head picture,
// a hero character and a nickname (typed, or drawn from "new/plist/name.plist"), then sends
// "game_user.create_role". The screen does not leave by itself: the server follows with
// "game_user.info", and the dispatcher opens the loading scene. The channel role report of the new
// role goes out once that "game_user.info" has filled the profile (when this screen leaves).
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"
#include "platform/ui/Button.h"
#include "platform/ui/EditBox.h"
#include "platform/ui/Layout.h"
#include "platform/ui/PageView.h"
#include "platform/ui/Text.h"

class CreateRole : public eng::Layer, public eng::ui::EditBoxDelegate {
public:
    enum Tag { kMale = 0, kFemale = 1, kBuild = 2, kChoose = 3, kRandom = 4, kBack = 5,
               kHeadLeft = 6, kHeadRight = 7, kCountryLeft = 8, kCountryRight = 9 };
    static constexpr int kMaleHeads = 28;
    static constexpr int kFemaleHeads = 10;

    // A new scene holding a new screen built from the reply (may be null: no countries).
    static eng::Scene* scene(eng::VariantMap* reply);
    static CreateRole* create(eng::VariantMap* reply);
    ~CreateRole() override;

    void onEnter() override;
    void onExit() override;
    void onKeyReleased(eng::EventKeyboard::KeyCode key, eng::Event* event) override;
    virtual bool init(eng::VariantMap* reply);
    using eng::Layer::init;

    void editBoxReturn(eng::ui::EditBox*) override {}

    void btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);
    void checkBoxEvent(eng::Ref* sender, eng::ui::CheckBoxEventType type);
    void chooseBoxCallBack(eng::Node* node);
    bool createRoleCallBack(eng::VariantMap* reply);
    // Puts a random name (surname and two name parts) into the nickname box.
    void getRandomName(int male);
    // The back button's confirmation: back to the login screen.
    void gotoLoginCallBack(eng::Node* node);

    // The push alias of a stored e-mail account: its last "@" removed unless it is the first
    // character, then its last "." likewise.
    static std::string aliasFromEmail(const std::string& email);

    eng::ui::Layout* layer1 = nullptr;
    eng::ui::PageView* headPageView = nullptr;
    eng::ui::PageView* countryPageView = nullptr;
    eng::ui::EditBox* nicknameBox = nullptr;
    eng::ui::EditBox* hiddenBox = nullptr;
    eng::ui::CheckBox* maleBox = nullptr;
    eng::ui::CheckBox* femaleBox = nullptr;
    eng::ui::Button* chooseButton = nullptr;
    eng::ui::Text* explainText = nullptr;
    eng::VariantMap countryListParams;
    int chosenCountry = -1;
    int chosenCharacter = 10;

    std::string getTypeName() const override { return "CreateRole"; }

private:
    void fillHeadPages(bool male);
    void fillCountryPages();
    void turn(eng::ui::PageView* view, int step);
    void sendCreate();
    void reportNewRole();

    eng::RefPtr<eng::ui::Widget> templatePage_;
    // Set by a successful reply: the profile's role before it, to tell the new role's info apart.
    bool roleCreated_ = false;
    int roleIdBefore_ = 0;
};
