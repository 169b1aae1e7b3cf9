/*
 * Runs the recruit hall screen around one candidate hero held by the server. init binds the
 * layout's widgets and requests the current candidate; candidate replies pass through
 * showSwordmanValue, which fills the labels and the state that later touches consult: shown,
 * baseId, candidateId and lives. Touches go through btnEndTouchEvent, which asks first when a
 * valuable candidate would be lost and otherwise hands the tag to act. cryOutCallback picks the
 * cost to book from lastTouchedTag, and confirmCallback moves the hero into the local list and
 * empties the panel. Guide overlays share one tag and are replaced step by step in clipCallBack.
 */
#include "city/RecuriHeroLayer.h"

#include "city/QuicklyRH.h"
#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/Helpers.h"
#include "core/SafeFormat.h"
#include "core/StartupData.h"
#include "core/TextTable.h"
#include "core/UpgradeEffect.h"
#include "core/UserInfo.h"
#include "core/WidgetHelpers.h"
#include "hero/HeroInfoSkill.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Sprite.h"
#include "platform/ui/ImageView.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/ViewInfo.h"
#include "worldmap/MainScene.h"
#include "worldmap/TopMenu.h"

namespace {

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// Gives null when no scene is running or the scene carries no main menu, so callers check the
// result before using it.
TopMenu* mainMenu() {
    eng::Scene* scene = runningScene();
    return scene ? scene->getChildByTag<TopMenu>(kTopMenuTag) : nullptr;
}

std::string number(int v) { return std::to_string(v); }

// Tag put on the made-up menu item below, by which callTopMenuDate is told which entry to open.
constexpr int kManorListMenuTag = 15;

// Overlay 106 lies on the main menu after the hall has closed, so its touch goes to this relay,
// which the overlay owns, rather than to the hall.
class ManorListRelay : public eng::Node {
public:
    ENG_CREATE_FUNC(ManorListRelay)
    void clipCallBack(eng::Ref*, eng::ui::TouchEventType) {
        // The relay is a child of the overlay that dismiss takes away, so without this reference
        // the object could be destroyed while its own method is still running.
        eng::RefPtr<ManorListRelay> keep(this);
        TopMenu* menu = mainMenu();
        if (!menu) {
            eng::log("recruit hall guide: no main menu for the manor list");
            return;
        }
        GuideStep::dismiss(menu, RecuriHeroLayer::kGuideTag);
        // No real menu entry is pressed here; the item exists just to carry the tag into
        // callTopMenuDate.
        auto* item = eng::MenuItem::create();
        item->setTag(kManorListMenuTag);
        menu->callTopMenuDate(item);
    }
    std::string getTypeName() const override { return "ManorListRelay"; }
};

}  // namespace

// One attribute is enough, and the limit itself does not count: 54 is still ordinary, 55 makes a
// master.
bool RecuriHeroLayer::Candidate::isMaster() const {
    return kungfu > kMasterAbove || intell > kMasterAbove || leadership > kMasterAbove || tough > kMasterAbove;
}

// Shifts the time by eight hours and takes the second of the day. For 18000 (05:00 UTC) that is
// 46800, hour 13, so "0"; 12:59 local time still has hour 12 and gives "12".
std::string RecuriHeroLayer::refreshHour(long long serverTimeSec) {
    const long long day = 24 * 3600;
    long long secondOfDay = (serverTimeSec + 8 * 3600) % day;
    // The remainder keeps the sign of a negative time, so a day is added to bring it into 0 to
    // 86399: -7200 becomes 79200, hour 22.
    if (secondOfDay < 0) secondOfDay += day;
    return secondOfDay / 3600 <= 12 ? "12" : "0";
}

// The layout has to be loaded before any child lookup. Labels get their local values at once,
// while the candidate itself appears only when the reply to the request below arrives.
bool RecuriHeroLayer::init() {
    if (!BaseLayer::init()) return false;
    g_loadScreenLayout(this, "new/zhaoxianguan.json");
    imageBg = g_layoutChild<eng::ui::Widget>(this, "Image_bg");
    if (eng::Node* root = imageBg->getParent()) {
        const eng::Size s = root->getContentSize();
        imageBg->setPosition(eng::Vec2(s.width / 2, s.height / 2));
    }
    moveCloseItemByFrame(imageBg, 50, 50);
    setHelpBtnByFrame(imageBg, 0, 0, g_getText("help_recrui_hero"));

    image1 = g_layoutChild<eng::ui::Widget>(imageBg, "Image_1");
    image2 = g_layoutChild<eng::ui::Widget>(imageBg, "Image_2");
    // The two markers serve only to tell where the skill button and the portrait go. Their
    // positions are kept for showSwordmanValue, which creates those images anew for each
    // candidate.
    for (auto [name, place] : {std::pair{"Image_jn", &skillPlace}, std::pair{"Image_tx", &portraitPlace}}) {
        auto* marker = g_layoutChild<eng::ui::Widget>(image1, name);
        *place = marker->getPosition();
        // The position is read before this, since removal may destroy the marker.
        marker->removeFromParent();
    }
    auto text1 = [this](const char* name) { return g_layoutChild<eng::ui::Text>(image1, name); };
    auto text2 = [this](const char* name) { return g_layoutChild<eng::ui::Text>(image2, name); };
    lblName = text1("Panel_10/lbl_wjmc");
    lblKungfu = text1("lbl_wl");
    lblIntell = text1("lbl_zl");
    lblLeadership = text1("lbl_ts");
    lblTough = text1("lbl_jr");
    lblCharacter = text1("lbl_tx");
    lblInfantry = text1("lbl_bb");
    lblHorse = text1("lbl_qb");
    lblEngineer = text1("lbl_gb");
    lblPolitic = text1("lbl_nz");
    lblDescription = text1("ScrollView_14/lbl_js");
    lblHeroes = text1("lbl_xywj");
    lblScience = text1("lbl_wjsx");
    lblSoul = text1("lbl_jp");
    lblSkill = text1("lbl_jn");
    lblPrice = text2("lbl_tq");
    lblCounter = text2("lbl_bckzm");
    lblTotal = text2("lbl_hj");
    lblDaily = text2("lbl_mrxzm");
    lblRefresh = text2("lbl_sxsj");

    btnTake = g_layoutChild<eng::ui::Button>(image1, "btn_zm");
    btnProp = g_layoutChild<eng::ui::Button>(image2, "btn_dbyx");
    btnQuick = g_layoutChild<eng::ui::Button>(image2, "btnDrunk");
    btnCopper = g_layoutChild<eng::ui::Button>(image2, "btn_jbyh");
    // Tag and listener are set together because all four buttons share one handler that tells them
    // apart by tag alone.
    for (auto [b, tag] : {std::pair{btnTake, kTakeTag}, std::pair{btnProp, kPropDrawTag},
                          std::pair{btnQuick, kQuickTag}, std::pair{btnCopper, kCopperDrawTag}}) {
        b->setTag(tag);
        b->addTouchEventListener(this, toucheventselector(RecuriHeroLayer::btnEndTouchEvent));
    }
    // Moves the button left to make room for the odds button, which is placed from this shifted
    // position: an x of 300 becomes 250, and the odds button lands at 360.
    btnCopper->setPosition(btnCopper->getPosition() - eng::Vec2(50, 0));
    lblDescription->setString(g_getText("no_hero_error"));

    const UserInfo* u = UserInfo::getInstance();
    showHeroCount();
    // The sum is made in 64 bits and then clamped, so a huge value cannot overflow int.
    lblScience->setString(number(g_clampedInt(u->leasshipS + 1LL)));
    lblSoul->setString(number(u->soul));
    lblCounter->setString(g_formatString("%d/15", {u->recru_times}));
    lblDaily->setString("30");
    lblRefresh->setString(refreshHour(g_serverTime_sec));
    lblPrice->setString(number(kDrawPrice));
    lblTotal->setString("");

    // State is cleared before the request goes out, so until the reply comes the hall counts as
    // having no candidate: a take only shows the notice and a draw asks nothing.
    lastTouchedTag = baseId = candidateId = lives = capturedCount = 0;
    sendRequest("user_swordman.last_cry_out", {}, reply_selector(RecuriHeroLayer::lastCryOutCallback));
    // Starts the guide chain at step 109, which hangs on the running scene rather than on the
    // hall; clipCallBack searches both places.
    if (GuideStep::isAt("ZMWJ")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        addGuide(109, runningScene(), eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_recuri_hero9", true);
    }

    btnOdds = g_createCustomButton(g_getText("probability"), 2);
    btnOdds->setTitleFontSize(20);
    btnOdds->setName("btnProbability");
    btnOdds->setPosition(btnCopper->getPosition() + eng::Vec2(110, 0));
    btnOdds->addTouchEventListener(this, toucheventselector(RecuriHeroLayer::btnEndTouchEvent));
    // The third argument sets the tag by which btnEndTouchEvent recognises this button, which is
    // not part of the layout file.
    image2->addChild(btnOdds, 10, kOddsTag);
    return true;
}

void RecuriHeroLayer::onEnter() { BaseLayer::onEnter(); }

// Puts every overlay under the same kGuideTag whatever its step, so the previous one must be
// dismissed before the next is added. The step number comes back to clipCallBack as the sender's
// tag.
void RecuriHeroLayer::addGuide(int step, eng::Node* parent, const eng::Vec2& at, const char* key, bool girl) {
    GuideStep::show(parent, kGuideTag, step, this, toucheventselector(RecuriHeroLayer::clipCallBack), at, key, girl);
}

// Counts captured heroes along with the owned ones. The list size is widened to a signed 64-bit
// value before the sum, and the total is clamped to int.
void RecuriHeroLayer::showHeroCount() {
    lblHeroes->setString(
        number(g_clampedInt(static_cast<long long>(DataCacheManager::getInstance()->heroList.size()) + capturedCount)));
}

// ---- the candidate ----

void RecuriHeroLayer::removeEffect(int tag) {
    // A missing child is simply ignored, which lets callers clear tags without knowing whether
    // anything is shown.
    if (eng::Node* child = image1->getChildByTag(tag)) {
        child->stopAllActions();
        child->removeFromParent();
    }
}

// Serves both the first reply and each draw. The old portrait, skill button and life badge go
// first, because new ones are added under the same tags and would otherwise pile up. A map without
// "id" ends the work there, leaving the texts as they were.
void RecuriHeroLayer::showSwordmanValue(const eng::VariantMap& m) {
    for (int tag : {kPortraitTag, kSkillTag, kLifeTag}) removeEffect(tag);
    if (!eng::vfind(m, "id")) return;
    candidateId = eng::vInt(m, "id");
    if (eng::vfind(m, "life")) lives = eng::vInt(m, "life");
    if (lives != 0) {
        auto* badge = eng::ui::ImageView::create("new/public/life.png");
        badge->setPosition(eng::Vec2(50, image1->getContentSize().height - 130));
        auto* count = eng::ui::Text::create(number(lives), "new/fonts/Marker Felt.ttf", 25);
        count->setColor(eng::Color3B::WHITE);
        count->setPosition(eng::Vec2(15, badge->getContentSize().height - 25));
        badge->addChild(count);
        image1->addChild(badge, 1500, kLifeTag);
    }

    Candidate c;
    SwordmanPtr famous;
    // A known template makes the candidate famous and supplies all its figures from the catalogue.
    // An unknown one is logged and falls through to the ordinary branch, which reads the figures
    // from the reply.
    if (eng::vfind(m, "base_id")) {
        const int id = eng::vInt(m, "base_id");
        famous = DataCacheManager::getInstance()->getSwordman(id);
        if (famous) {
            baseId = id;
        } else {
            eng::log("recruit hall: hero template %d is not in the catalogue; shown as an ordinary candidate", id);
        }
    }
    if (famous) {
        const Swordman& s = *famous;
        c.kungfu = s.kungfu;
        c.tough = s.tough;
        c.intell = s.intell;
        c.leadership = s.leadership;
        c.infantry = s.infantry_trend;
        c.horse = s.horse_trend;
        c.engineer = s.engineer_trend;
        c.politic = s.politic_trend;
        c.characters = s.characters;
        c.name = s.name;
        c.image = s.image;
        c.skill = s.skill;
        c.description = s.comment;
        auto* skill = eng::ui::Button::create(g_formatString("%s%d.png", {std::string("new/pic/skill/"), s.skill}));
        skill->setPosition(skillPlace);
        skill->addTouchEventListener(this, toucheventselector(RecuriHeroLayer::btnEndTouchEvent));
        // The skill number doubles as the z-order, and btnEndTouchEvent reads it back from there
        // to open the skill screen. Changing this z-order would open the wrong skill.
        image1->addChild(skill, s.skill, kSkillTag);
    } else {
        // -1 keeps an ordinary candidate apart from 0, which means none, and below the 1 from
        // which the famous question is asked.
        baseId = -1;
        c.leadership = eng::vInt(m, "leadership");
        c.kungfu = eng::vInt(m, "kungfu");
        c.tough = eng::vInt(m, "tough");
        c.intell = eng::vInt(m, "intell");
        c.infantry = eng::vInt(m, "infantry_trend");
        c.horse = eng::vInt(m, "horse_trend");
        c.engineer = eng::vInt(m, "engineer_trend");
        c.politic = eng::vInt(m, "politic_trend");
        c.characters = eng::vInt(m, "characters");
        c.name = eng::vString(m, "name");
        c.image = eng::vString(m, "image");
        c.description = g_getText("hero_resume");
    }
    // Kept so that a later draw can test isMaster without another request.
    shown = c;

    lblName->setString(c.name);
    // The label is reused, so it is set back to white first and no earlier hero's colour can
    // remain where setHeroColor applies none.
    lblName->setColor(eng::Color3B::WHITE);
    DataCacheManager::getInstance()->setHeroColor(baseId, lblName);
    lblKungfu->setString(number(c.kungfu));
    lblLeadership->setString(number(c.leadership));
    lblTough->setString(number(c.tough));
    lblIntell->setString(number(c.intell));
    // Looked up with find, so an unknown code shows an empty text and adds no entry to the shared
    // map.
    auto character = g_swordmanCharacterMap.find(c.characters);
    lblCharacter->setString(character != g_swordmanCharacterMap.end() ? character->second : "");
    if (c.isMaster()) g_addPopBox(g_getText("is_master_hero"), true);
    lblInfantry->setString(number(c.infantry));
    lblHorse->setString(number(c.horse));
    lblEngineer->setString(number(c.engineer));
    lblPolitic->setString(number(c.politic));
    auto* portrait = eng::ui::ImageView::create(gGetHeroHeadPath(c.image, false));
    portrait->setPosition(portraitPlace);
    image1->addChild(portrait, 2, kPortraitTag);
    lblDescription->setString(c.description);
}

// Follows a successful take. Resetting shown and baseId lets the next draw go ahead without a
// question, and candidateId 0 makes the take button answer with the notice instead of a request.
// The life badge is left to the caller.
void RecuriHeroLayer::clearCandidate() {
    removeEffect(kPortraitTag);
    removeEffect(kSkillTag);
    showHeroCount();
    for (eng::ui::Text* t : {lblName, lblKungfu, lblLeadership, lblTough, lblIntell, lblCharacter, lblInfantry,
                             lblHorse, lblEngineer, lblPolitic})
        t->setString("");
    shown = Candidate();
    candidateId = 0;
    baseId = 0;
    lblDescription->setString(g_getText("no_hero_error"));
}

// ---- buttons ----

void RecuriHeroLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    // Also called by clipCallBack with a guide node as sender. Guide steps 1 and 4 have the same
    // numbers as kCopperDrawTag and kTakeTag, so touching those overlays acts like pressing the
    // button; renumbering either side would break the guide.
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    const int tag = node->getTag();
    lastTouchedTag = tag;
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    switch (tag) {
    case kCopperDrawTag:
    case kPropDrawTag:
    case kQuickTag:
        // Famous is tested before master, so a candidate that is both brings up one question only.
        // The tag goes into the box and returns through btnAskCallBack, which resumes the same
        // action.
        if (baseId >= 1) {
            g_addWarnBox(g_getText("famous_hero_ask"), this, callfuncN_selector(RecuriHeroLayer::btnAskCallBack), tag);
        } else if (shown.isMaster()) {
            g_addWarnBox(g_getText("master_hero_ask"), this, callfuncN_selector(RecuriHeroLayer::btnAskCallBack), tag);
        } else {
            act(tag);
        }
        break;
    case kTakeTag:
        if (candidateId == 0) {
            g_addPopBox(g_getText("no_hero_error"), true);
            break;
        }
        sendRequest("user_swordman.confirm_recru", {{"id", eng::Variant(candidateId)}},
                    reply_selector(RecuriHeroLayer::confirmCallback));
        break;
    case kSkillTag:
        if (HeroInfoSkill* skill = HeroInfoSkill::create(node->getLocalZOrder())) addNestedScreen(skill, 1000);
        break;
    case kOddsTag:
        sendRequest("help.help_detail", {{"id", eng::Variant(4)}}, reply_selector(RecuriHeroLayer::probaCallBack));
        break;
    default: break;
    }
}

// Goes straight to act, past the checks in btnEndTouchEvent, so the question is not asked a second
// time.
void RecuriHeroLayer::btnAskCallBack(eng::Node* sender) {
    if (sender) act(sender->getTag());
}

// The button tag is sent as "consume", 1 for copper and 3 for the prop, so these two constants are
// part of the request and cannot be renumbered freely.
void RecuriHeroLayer::act(int tag) {
    if (tag == kCopperDrawTag || tag == kPropDrawTag) {
        sendRequest("user_swordman.cry_out", {{"consume", eng::Variant(tag)}},
                    reply_selector(RecuriHeroLayer::cryOutCallback));
    } else if (tag == kQuickTag) {
        if (QuicklyRH* quick = QuicklyRH::create()) addNestedScreen(quick, 1000);
    }
}

// ---- replies ----

bool RecuriHeroLayer::lastCryOutCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.last_cry_out");
    if (!params) return false;
    showSwordmanValue(*params);
    // Read apart from the candidate, because showSwordmanValue returns early when there is none
    // and the hero total must still be updated.
    if (eng::vfind(*params, "captured_num")) capturedCount = eng::vInt(*params, "captured_num");
    showHeroCount();
    return true;
}

// A stack of 2 drops to 1 and stays; a stack of 1 drops to 0 and is removed. Nothing happens when
// the cache holds no such stack.
void RecuriHeroLayer::usePropDraw() {
    DataCacheManager* cache = DataCacheManager::getInstance();
    if (UserProPtr prop = cache->getUserPropertyByProId(kDrawProp)) {
        prop->count -= 1;
        if (prop->count < 1) cache->removeFromUserPropertys(kDrawProp);
    }
}

bool RecuriHeroLayer::cryOutCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.cry_out");
    if (!params) return false;
    // A reply that only brings a message ends here, before any cost is booked or the candidate
    // replaced.
    if (showReplyMessage(*params)) return true;
    UserInfo* u = UserInfo::getInstance();
    if (lastTouchedTag == kCopperDrawTag) {
        // The negative amount makes this a spending, here 58 copper.
        u->resGetOrConsume(RES_COPPER, -kDrawPrice);
        u->recru_times = wideSum(u->recru_times, -1);
        lblCounter->setString(g_formatString("%d/15", {u->recru_times}));
    } else {
        usePropDraw();
    }
    // Either kind of draw adds one soul.
    u->soul = wideSum(u->soul, 1);
    lblSoul->setString(number(u->soul));
    lblRefresh->setString(refreshHour(g_serverTime_sec));
    if (eng::vfind(*params, "base_id")) {
        auto* effect = eng::Sprite::create();
        effect->setPosition(eng::Vec2(portraitPlace.x, portraitPlace.y + 100));
        // Lies at 1000, above the portrait at 2. showSwordmanValue does not clear kEffectTag, so
        // the animation goes on playing over the new candidate.
        image1->addChild(effect, 1000, kEffectTag);
        // The animation may outlast the hall, so the callback holds a weak reference and does
        // nothing once the hall is gone.
        eng::WeakRef<RecuriHeroLayer> self(this);
        effect->runAction(eng::Sequence::create(getUpgradeAniWithType(50), eng::CallFunc::create([self] {
            if (self) self->removeEffect(kEffectTag);
        })));
    }
    showSwordmanValue(*params);
    return true;
}

bool RecuriHeroLayer::confirmCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "user_swordman.confirm_recru");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    DataCacheManager* cache = DataCacheManager::getInstance();
    HeroPtr hero = cache->herosStr2Entity(eng::vString(*params, "hero"));
    // An unreadable record changes nothing locally: the candidate stays on the panel and the list
    // is not touched.
    if (!hero) {
        eng::log("recruit hall: the taken hero's record is unreadable");
        return true;
    }
    if (lives != 0) hero->lives = lives;
    hero->bound = 0;
    // Has to come before clearCandidate, which recounts the heroes from this list.
    cache->heroList.push_back(hero);
    removeEffect(kLifeTag);
    g_addPopBox(g_formatString(g_getText("get_hero_tip"), {hero->name}), true);
    clearCandidate();
    if (GuideStep::isAt("ZMWJ")) {
        // The answer arrives in freshCodeCallback, which leads on to the overlay for the next
        // step.
        GuideStep::report("ZMWJ", this, reply_selector(RecuriHeroLayer::freshCodeCallback));
        return false;
    }
    return true;
}

bool RecuriHeroLayer::probaCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "help.help_detail");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    ViewInfo* odds = ViewInfo::create("new/public/probablity.png", eng::vString(*params, "title"),
                                      eng::vString(*params, "content"));
    // Added beside the hall in its parent, so a hall without a parent shows nothing.
    if (odds && getParent()) getParent()->addChild(odds, 150);
    return true;
}

// Overlay 107 appears only if the report advanced the guide and the new step is "ZMXB"; other
// answers to the report are consumed without a visible change.
bool RecuriHeroLayer::freshCodeCallback(eng::VariantMap* reply) {
    const GuideStep::Reply r = GuideStep::takeReport(reply);
    if (r == GuideStep::Reply::NotMine) return false;
    if (r == GuideStep::Reply::Advanced && GuideStep::isAt("ZMXB")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        addGuide(107, runningScene(), eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_zmxb", true);
    }
    return true;
}

// ---- guide ----

void RecuriHeroLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    // The overlays form two chains. 109, 1, 110 and 4 lead through a copper draw to a take; after
    // the take is reported, 107, 105 and 106 lead over the close button to the manor list.
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // Dismissing an overlay or closing the hall in step 105 may drop the last other reference to
    // this object, so it is held until the method ends.
    eng::RefPtr<RecuriHeroLayer> keep(this);
    TopMenu* menu = mainMenu();
    // Steps hang on different parents, so the overlay is looked for on the menu, then on the
    // scene, and otherwise taken to be on the hall. It goes before the switch adds the next one
    // under the same tag.
    if (menu && menu->getChildByTag(kGuideTag))
        GuideStep::dismiss(menu, kGuideTag);
    else if (runningScene() && runningScene()->getChildByTag(kGuideTag))
        GuideStep::dismiss(runningScene(), kGuideTag);
    else
        GuideStep::dismiss(this, kGuideTag);
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    const eng::Vec2 middle(win.width / 2 + 20, win.height / 2);
    switch (node->getTag()) {
    case 109: addGuide(1, this, eng::Vec2(125, 255), "guide_recuri_hero2", false); break;
    case 1:
        btnEndTouchEvent(sender, eng::ui::TOUCH_EVENT_ENDED);
        addGuide(110, runningScene(), middle, "guide_recuri_hero10", true);
        break;
    case 110: addGuide(4, this, eng::Vec2(520, 460), "guide_recuri_hero3", false); break;
    // No next overlay is added here; the chain goes on from the reply to the take.
    case 4: btnEndTouchEvent(sender, eng::ui::TOUCH_EVENT_ENDED); break;
    case 107: addGuide(105, this, eng::Vec2(570, 140), "guide_to_close", false); break;
    case 105: {
        // The hall closes first, and the last overlay is then placed on the main menu, which was
        // looked up beforehand.
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        if (!menu) {
            eng::log("recruit hall guide: no main menu for the manor list");
            break;
        }
        auto* relay = ManorListRelay::create();
        // The position is corrected for windows other than 640 by 1136. At that size it is (495,
        // 55); at 768 by 1024 it is (559, 111).
        ClippingGuide* next = GuideStep::show(
            menu, kGuideTag, 106, relay, toucheventselector(ManorListRelay::clipCallBack),
            eng::Vec2(win.width - 145 - (win.width - 640) / 2, 55 - (win.height - 1136) / 2), "guide_to_zmxb4");
        if (next) next->addChild(relay);
        break;
    }
    default: break;
    }
}
