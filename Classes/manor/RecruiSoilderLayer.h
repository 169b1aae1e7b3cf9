#pragma once
// Soldier recruiting, opened from the recruit button of the manor's place 6: nine soldier types in
// three categories (infantry 1-3, cavalry 4-6, engineers 7-9), one category shown at a time with
// each type's name, description and costs from the soldier catalogue. The second and third type of
// a category stay locked until that category's science level passes 5 and 11. A recruit button
// opens the amount screen for its type as a child of this screen. Sends nothing itself.
#include <array>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "ui/BaseLayer.h"

// Removes a guide overlay under that tag from the screen, or else from the running scene.
void g_dismissRecruitGuide(eng::Node* screen, int tag);

class RecruiSoilderLayer : public BaseLayer {
public:
    static constexpr int kFirstCategoryTag = 100;  // infantry; 101 cavalry, 102 engineers
    static constexpr int kGuideTag = 201;

    static RecruiSoilderLayer* create(int manorId);
    virtual bool init(int manorId);
    void onEnter() override;

    // Shows the category of that button tag (100 to 102); the shown one again changes nothing.
    void showValuesByClick(int categoryTag);
    // Category buttons (100-102) and recruit buttons (tag = the type).
    void btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    void clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type);
    // The amount screen's part of the guide is over: the last overlay, at the close button.
    void guideToClose();

    // The lock text key of a type at the player's science levels, or nullptr when it is open.
    static const char* lockOf(int soldierType);

    struct Row {
        eng::ui::Text* name = nullptr;
        eng::ui::Text* memo = nullptr;
        eng::ui::Text* food = nullptr;
        eng::ui::Text* iron = nullptr;
        eng::ui::Text* wood = nullptr;
        eng::ui::Text* recruits = nullptr;
        eng::ui::Button* recruit = nullptr;
        eng::Node* picture = nullptr;
    };
    int manorId = 0;
    int shownCategory = 0;
    eng::ui::Widget* imageBg = nullptr;
    eng::ui::Widget* image1 = nullptr;
    std::array<Row, 3> rows;

    std::string getTypeName() const override { return "RecruiSoilderLayer"; }

private:
    void addGuide(int step, eng::Node* parent, const eng::Vec2& at, const char* key, bool girl);
};
