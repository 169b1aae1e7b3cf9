/*
 * Shows three soldier types at a time, one category per page, and opens the amount screen for the
 * type whose recruit button is pressed. showValuesByClick fills the three rows and tags each
 * recruit button with its type; btnCallBack tells category tags from type tags, asks lockOf, and
 * then opens RecruiSoilderSubLayer. The guide runs over the same path: clipCallBack hands its
 * overlay to btnCallBack, so a step's number doubles as the tag of the button it stands for.
 */
#include "manor/RecruiSoilderLayer.h"

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "manor/RecruiSoilderSubLayer.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

std::string number(int v) { return std::to_string(v); }

}  // namespace

// An overlay may hang on the screen itself or on the running scene, as step 202 does, so the
// screen is tried first and the scene is the fallback.
void g_dismissRecruitGuide(eng::Node* screen, int tag) {
    if (screen && screen->getChildByTag(tag))
        GuideStep::dismiss(screen, tag);
    else
        GuideStep::dismiss(runningScene(), tag);
}

RecruiSoilderLayer* RecruiSoilderLayer::create(int manorId) {
    return eng::createAutoreleased<RecruiSoilderLayer>(manorId);
}

bool RecruiSoilderLayer::init(int manor) {
    if (!BaseLayer::init()) return false;
    manorId = manor;
    imageBg = loadFramedLayout("new/recrui_soilder.json");
    image1 = g_layoutChild<eng::ui::Widget>(imageBg, "image1");
    for (size_t i = 0; i < rows.size(); ++i) {
        // Layout names count from 1 while rows counts from 0: rows[0] takes txtName1, btnRecuri1
        // and so on.
        const std::string k = number(static_cast<int>(i) + 1);
        Row& r = rows[i];
        r.name = g_layoutChild<eng::ui::Text>(image1, "txtName" + k);
        r.memo = g_layoutChild<eng::ui::Text>(image1, "txtMemo" + k);
        r.food = g_layoutChild<eng::ui::Text>(image1, "txtFood" + k);
        r.iron = g_layoutChild<eng::ui::Text>(image1, "txtIron" + k);
        r.wood = g_layoutChild<eng::ui::Text>(image1, "txtWood" + k);
        r.recruits = g_layoutChild<eng::ui::Text>(image1, "txtRecuri" + k);
        r.recruit = g_layoutChild<eng::ui::Button>(image1, "btnRecuri" + k);
        r.recruit->addTouchEventListener(this, toucheventselector(RecruiSoilderLayer::btnCallBack));
        r.picture = g_layoutChild<eng::ui::ImageView>(image1, "imagePic" + k);
    }
    for (int c = 0; c < 3; ++c) {
        auto* b = g_layoutChild<eng::ui::Button>(imageBg, "btnSoilder" + number(c + 1));
        // showValuesByClick looks these buttons up as 99 + c with c from 1, which matches only
        // while kFirstCategoryTag is 100.
        b->setTag(kFirstCategoryTag + c);
        b->addTouchEventListener(this, toucheventselector(RecruiSoilderLayer::btnCallBack));
    }
    // Must differ from the first category's tag, or showValuesByClick would return at once and
    // leave the rows unfilled.
    shownCategory = 0;
    showValuesByClick(kFirstCategoryTag);
    if (GuideStep::isAt("ZMXB")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // The layer has no parent yet during init, so the first overlay goes on the running scene.
        addGuide(202, runningScene(), eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_zmxb6", true);
    }
    return true;
}

void RecruiSoilderLayer::onEnter() { BaseLayer::onEnter(); }

// Returns the text key of the reason a type is locked, or null when it is open or outside 1 to 9.
// Types come in threes per branch: type 6 gives (6 - 1) / 3 = 1, the horse entry, and place 5 % 3
// = 2, so it stays locked until horseS reaches 12. Type 5 has place 1 and opens at 6.
const char* RecruiSoilderLayer::lockOf(int type) {
    const UserInfo* u = UserInfo::getInstance();
    struct Lock {
        int level;
        const char* first;
        const char* second;
    };
    if (type < 1 || type > 9) return nullptr;
    const Lock locks[] = {{u->infantryS, "recrui_infantry_limit1", "recrui_infantry_limit2"},
                          {u->horseS, "recrui_horse_limit1", "recrui_horse_limit2"},
                          {u->engineerS, "recrui_engineer_limit1", "recrui_engineer_limit2"}};
    const Lock& l = locks[(type - 1) / 3];
    const int place = (type - 1) % 3;  // 0 never locked
    if (place == 1 && l.level <= 5) return l.first;
    if (place == 2 && l.level <= 11) return l.second;
    return nullptr;
}

// Switches the page to the category with this tag and does nothing if it is already shown. Tag 101
// matches c = 2, whose rows take types 3 * 2 - 3 + k, that is 4, 5 and 6. The other category
// buttons lose their highlight on the way.
void RecruiSoilderLayer::showValuesByClick(int tag) {
    if (tag == shownCategory) return;
    for (int c = 1; c <= 3; ++c) {
        auto* button = dynamic_cast<eng::ui::Button*>(imageBg->getChildByTag(99 + c));
        if (99 + c != tag) {
            if (button) button->setHighlighted(false);
            continue;
        }
        shownCategory = tag;
        if (button) button->setHighlighted(true);
        for (int k = 1; k <= 3; ++k) {
            const int type = 3 * c - 3 + k;
            Row& r = rows[static_cast<size_t>(k - 1)];
            SoilderPtr s = DataCacheManager::getInstance()->getSoilder(type);
            // A type the catalogue lacks leaves its row hidden rather than showing another's values.
            r.recruit->setTag(type);
            r.recruit->setVisible(s != nullptr);
            if (!s) {
                eng::log("soldier recruiting: no soldier type %d in the catalogue", type);
                for (eng::ui::Text* t : {r.name, r.memo, r.food, r.iron, r.wood, r.recruits}) t->setString("");
            } else {
                r.name->setString(s->name);
                r.memo->setString(s->comment);
                r.food->setString(number(s->need_food));
                r.iron->setString(number(s->need_iron));
                r.wood->setString(number(s->need_wood));
                r.recruits->setString(number(s->need_recuri));
            }
            // The position has to be read before the old picture is removed, since removal may
            // free it. The new picture takes over the place, the name and the row's pointer, so
            // the next switch finds it again.
            const eng::Vec2 at = r.picture ? r.picture->getPosition() : eng::Vec2::ZERO;
            if (r.picture) r.picture->removeFromParentAndCleanup(true);
            auto* picture = eng::ui::ImageView::create(g_formatString("new/city_in/soilder%d.png", {type}));
            picture->setName("imagePic" + number(k));
            picture->setPosition(at);
            image1->addChild(picture);
            r.picture = picture;
        }
    }
}

// Serves the category buttons, the recruit buttons and the guide overlays alike, going only by the
// sender's tag. Tags outside the three categories and 1 to 9 are ignored.
void RecruiSoilderLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    if (tag >= kFirstCategoryTag && tag <= kFirstCategoryTag + 2) {
        showValuesByClick(tag);
        return;
    }
    if (tag < 1 || tag > 9) return;
    // A locked type ends in a pop-up with its reason, before any amount screen is made.
    if (const char* lock = lockOf(tag)) {
        g_addPopBox(g_getText(lock), true);
        return;
    }
    if (RecruiSoilderSubLayer* amount = RecruiSoilderSubLayer::create(tag)) addNestedScreen(amount);
}

// Each overlay gets the same kGuideTag, whatever its step, so one dismissal call serves them all.
void RecruiSoilderLayer::addGuide(int step, eng::Node* parent, const eng::Vec2& at, const char* key, bool girl) {
    GuideStep::show(parent, kGuideTag, step, this, toucheventselector(RecruiSoilderLayer::clipCallBack), at, key, girl);
}

void RecruiSoilderLayer::guideToClose() {
    // Pressing this overlay brings clipCallBack to its case 203, which closes the screen.
    addGuide(203, this, eng::Vec2(577, 150), "guide_to_close", false);
}

// Moves the guide on: 202 leads to 101, and 101 to 4. The touch type received is not looked at;
// TOUCH_EVENT_ENDED is passed on explicitly because btnCallBack ignores other types.
void RecruiSoilderLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Closing in step 203 may drop the last other reference to this layer while the method still
    // runs.
    eng::RefPtr<RecruiSoilderLayer> keep(this);
    const int step = node->getTag();
    // The old overlay goes first, because the next one is added under the same tag.
    g_dismissRecruitGuide(this, kGuideTag);
    switch (step) {
    case 202: addGuide(101, this, eng::Vec2(320, 875), "guide_to_zmxb2", false); break;
    case 101:
        // Tag 101 switches to the second category, which puts type 4 in the first row for the step
        // that follows.
        btnCallBack(sender, eng::ui::TOUCH_EVENT_ENDED);
        addGuide(4, this, eng::Vec2(505, 695), "guide_to_zmxb3", false);
        break;
    case 4: btnCallBack(sender, eng::ui::TOUCH_EVENT_ENDED); break;
    case 203: {
        auto* cache = DataCacheManager::getInstance();
        // Selects the city of the first cached manor before the manor scene refreshes its guide;
        // with no manors the selection stays as it was.
        if (!cache->manorList.empty()) g_currentSelectedCity.setId(cache->manorList.front()->city_id);
        eng::Scene* scene = runningScene();
        if (auto* manor = scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr)
            manor->freshClipGuide();
        // Closing comes last, after the manor layer, if the running scene holds one, has been told
        // to go on with the guide.
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    }
    default: break;
    }
}
