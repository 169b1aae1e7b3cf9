/*
 * Lets the player give a hero soldiers, food and a strategy from a manor, or dismiss the hero's
 * troop. A touch on a head loads that hero into the shared troop object; type buttons, sliders and
 * edit boxes then change this object and redraw from it, and saving sends its values. Hero record,
 * manor, food and the stock of the manor layer change only in the server's reply. During guide
 * step "BDBZ", overlays lead through the same handlers, with clipCallBack() and the timers moving
 * from one overlay to the next.
 */
#include "manor/OrganSoilderLayer.h"

#include <algorithm>
#include <map>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "hero/HeroInfoSkill.h"
#include "login/CodeMaps.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/Layout.h"
#include "ui/AmountEntry.h"
#include "ui/ChooseBox.h"
#include "ui/ClippingGuide.h"
#include "ui/HeroListView.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"
#include "worldmap/MainScene.h"

namespace {

using eng::Vec2;

std::string soldierPicture(int type) { return "new/city_in/soilder" + std::to_string(type) + ".png"; }

}  // namespace

OrganSoilderLayer* OrganSoilderLayer::create(int manor) { return g_createScreen<OrganSoilderLayer>(manor); }

bool OrganSoilderLayer::init(int manor) {
    if (!BaseLayer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/organ_soilder.json");
    frame = g_layoutChild<eng::ui::ImageView>(root, "imageBg");
    frame->setPosition(Vec2(root->getContentSize().width / 2, root->getContentSize().height / 2));
    moveCloseItemByFrame(frame, 50, 50);
    g_layoutChild<eng::ui::Button>(frame, "btnLeft");
    g_layoutChild<eng::ui::Button>(frame, "btnRight");
    manorName = g_layoutChild<eng::ui::Text>(frame, "txtMamorName");
    soldierText = g_layoutChild<eng::ui::Text>(frame, "txtSoilderNum1");
    foodBox = amount_entry::makeBox(frame, Vec2(285, 202), eng::Size(110, 35), 10, this);
    foodBox->setName("foodBox");
    soldierBox = amount_entry::makeBox(frame, Vec2(285, 245), eng::Size(110, 35), 10, this);
    soldierBox->setName("soldierBox");
    soldierSlider = g_layoutChild<eng::ui::Slider>(frame, "sliderSoilder");
    soldierSlider->setTag(kSoldierSliderTag);
    soldierSlider->addEventListenerSlider(this, sliderpercentchangedselector(OrganSoilderLayer::sliderPercentChanged));
    foodSlider = g_layoutChild<eng::ui::Slider>(frame, "sliderFood");
    foodSlider->setTag(kFoodSliderTag);
    foodSlider->addEventListenerSlider(this, sliderpercentchangedselector(OrganSoilderLayer::sliderPercentChanged));
    roundText = g_layoutChild<eng::ui::Text>(frame, "txtRound");
    saveButton = g_layoutChild<eng::ui::Button>(frame, "btnSave");
    dismissButton = g_layoutChild<eng::ui::Button>(frame, "btnDismiss");
    goalButton = g_layoutChild<eng::ui::Button>(frame, "btnGoal");
    const std::pair<eng::ui::Button*, int> buttons[] = {{saveButton, kSaveTag}, {dismissButton, kDismissTag},
                                                        {goalButton, kGoalTag}};
    // The tags set here are what btnCallBack() switches on.
    for (const auto& b : buttons) {
        b.first->setTag(b.second);
        b.first->addTouchEventListener(this, toucheventselector(OrganSoilderLayer::btnCallBack));
    }
    goalText = g_layoutChild<eng::ui::Text>(frame, "txtGoal");
    // Index 0 gives "imgSoilder", the place of the chosen picture; the higher ones give the places
    // of the type buttons, which placeholder() looks up later.
    for (int t = 0; t <= TroopOrganisation::kTypes; ++t)
        g_layoutChild<eng::ui::Widget>(frame, t ? "imgSoilder" + std::to_string(t) : std::string("imgSoilder"));
    roundText->setString("0");
    soldierText->setString("0/0");
    // An unknown manor leaves the layout's text in place, and the screen still opens.
    if (ManorPtr m = DataCacheManager::getInstance()->getManorById(manor)) manorName->setString(m->name);
    troop.loadFactor = TroopOrganisation::loadFactorOf(UserInfo::getInstance()->transportS);
    manorId = manor;
    return true;
}

// Searches the running scene by tag. The result is null when there is no scene or no such layer,
// so callers test it and go on without stock.
ManorLayer2* OrganSoilderLayer::manorLayer() const {
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    return scene ? dynamic_cast<ManorLayer2*>(scene->getChildByTag(kManorTag)) : nullptr;
}

Vec2 OrganSoilderLayer::placeholder(const std::string& name) const {
    eng::Node* n = eng::ui::seekWidgetByName(frame, name);
    // A missing widget gives the origin, so the caller still gets a usable position.
    return n ? n->getPosition() : Vec2::ZERO;
}

// The picture comes back without a parent; the caller adds the count label and puts it into the
// frame.
eng::ui::ImageView* OrganSoilderLayer::chosenPicture(int type) const {
    auto* picture = eng::ui::ImageView::create(soldierPicture(type));
    picture->setName("chosenSoilder");
    picture->setPosition(placeholder("imgSoilder"));
    // Drawn larger than the type buttons, at the picture's own proportions, so that its count label
    // lies on it.
    const eng::Node* box = eng::ui::seekWidgetByName(frame, "imgSoilder");
    const eng::Size own = picture->getContentSize();
    // The size tests keep the divisions below from a zero, for instance when the picture has no
    // size.
    if (box && own.width > 0 && own.height > 0) {
        const eng::Size room = box->getContentSize();
        // The smaller ratio makes the picture fit both ways: 60 x 80 in a room of 120 x 120 gives
        // min(2, 1.5) = 1.5, so 90 x 120.
        const float scale = std::min(room.width / own.width, room.height / own.height);
        if (scale > 0) {
            // Switched off first, so that the size set next holds instead of the picture's own.
            picture->ignoreContentAdaptWithSize(false);
            picture->setContentSize(eng::Size(own.width * scale, own.height * scale));
        }
    }
    return picture;
}

eng::ui::Button* OrganSoilderLayer::typeButton(int type) const {
    // Null when the type has no button at the moment, as buttons are removed once their free count
    // reaches 0.
    return dynamic_cast<eng::ui::Button*>(frame->getChildByTag(kTypeButtonBase + type));
}

std::string OrganSoilderLayer::labelOf(const eng::Node* node) {
    const eng::Node* strip = node ? node->getChildByTag(kLabelStripTag) : nullptr;
    auto* text = strip ? dynamic_cast<const eng::ui::Text*>(strip->getChildByTag(kLabelTextTag)) : nullptr;
    // A missing node, strip or text gives an empty string.
    return text ? text->getString() : "";
}

// Does nothing when the node, its strip or its text is missing, so callers may pass the result of
// a failed search.
void OrganSoilderLayer::setLabel(eng::Node* node, int value) {
    eng::Node* strip = node ? node->getChildByTag(kLabelStripTag) : nullptr;
    if (auto* text = strip ? dynamic_cast<eng::ui::Text*>(strip->getChildByTag(kLabelTextTag)) : nullptr)
        text->setString(std::to_string(value));
}

void OrganSoilderLayer::createSoilderBlackBackText(eng::Node* node, int stripTag, const std::string& text,
                                                   int textTag) {
    g_addBlackPanel(node, stripTag, eng::Size(78, 20), Vec2(20, 20), text, textTag);
}

void OrganSoilderLayer::createSoilderButton(int type, int count) {
    const int tag = kTypeButtonBase + type;
    // An old button of this type goes first, so calling this again replaces it and the tag stays
    // unique in the frame.
    frame->removeChildByTag(tag);
    auto* b = eng::ui::Button::create(soldierPicture(type), soldierPicture(type), "");
    b->setName("soilder" + std::to_string(type));
    b->setPressedActionEnabled(true);
    b->setPosition(placeholder("imgSoilder" + std::to_string(type)));
    b->setTag(tag);
    b->addTouchEventListener(this, toucheventselector(OrganSoilderLayer::btnCallBack));
    createSoilderBlackBackText(b, kLabelStripTag, std::to_string(count), kLabelTextTag);
    // The tag also serves as drawing order. typeButton() finds the button by it, and btnCallBack()
    // subtracts the base to get the type.
    frame->addChild(b, tag, tag);
}

void OrganSoilderLayer::createSoilderImage(int type, eng::Node* touched) {
    // A refused type leaves the picture, sliders and boxes as they are.
    if (!troop.chooseType(type)) return;
    frame->removeChildByTag(kChosenTag);
    auto* picture = chosenPicture(type);
    createSoilderBlackBackText(picture, kLabelStripTag, "1", kLabelTextTag);
    frame->addChild(picture, kChosenTag, kChosenTag);
    const int limit = troop.troopLimit();
    // The slider shows the share of one soldier in whole percent: a limit of 40 gives 2, a limit
    // of 250 gives 0. The test avoids dividing by a limit of 0.
    soldierSlider->setPercent(limit > 0 ? std::min(100 / limit, 100) : 0);
    // Read after chooseType(), so the label shows what is left once the choice is made.
    const int left = troop.freeOf(type);
    // The touched button may be removed below while its own touch handler is still running; this
    // reference keeps it alive until the method ends.
    eng::RefPtr<eng::Node> keep(touched);
    if (touched) {
        if (left != 0)
            setLabel(touched, left);
        else
            touched->removeFromParent();
    }
    // A new choice starts with one soldier and no food, and therefore with no rounds.
    soldierBox->setText("1");
    foodBox->setText("0");
    roundText->setString("0");
}

void OrganSoilderLayer::onEnter() {
    BaseLayer::onEnter();
    // The strip doubles as the mark of a first entry. Coming back to the screen must not rebuild
    // the buttons or lose the current choice.
    if (heroStrip) return;
    if (ManorLayer2* layer = manorLayer())
        for (const auto& entry : layer->soldiers) {
            // freeOf() gives a reference, so this line stores the manor's stock as the free count.
            troop.freeOf(entry.first) = entry.second;
            createSoilderButton(entry.first, entry.second);
        }
    heroStrip = HeroListView::create();
    heroStrip->setName("heroStrip");
    heroStrip->setPosition(Vec2(77, 560));
    frame->addChild(heroStrip, kStripTag, kStripTag);
    // Touches on the heads arrive in btnHeadCallBack(), which takes the hero's id from the tag of
    // the touched node.
    heroStrip->setHeroVector(DataCacheManager::getInstance()->getHerosCanBeOrgan(g_currentSelectedCity.id()), this,
                             toucheventselector(OrganSoilderLayer::btnHeadCallBack), 0);
    if (GuideStep::isAt("BDBZ"))
        GuideStep::show(this, kGuideTag, kGuideTypeStep, this, toucheventselector(OrganSoilderLayer::clipCallBack),
                        Vec2(420, 645), "guide_to_bdbz2");
}

void OrganSoilderLayer::btnHeadCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    // Buttons of all types are cleared first, because only types in the layer's stock get a new
    // one below.
    for (int t = 1; t <= TroopOrganisation::kTypes; ++t) frame->removeChildByTag(kTypeButtonBase + t);
    frame->removeChildByTag(kChosenTag);
    ManorLayer2* layer = manorLayer();
    // Unsaved choices for the previous hero are dropped by reloading the free counts from the
    // stock; without a manor layer there are none.
    troop.resetFree(layer ? layer->soldiers : std::map<int, int>{});
    if (layer)
        for (const auto& entry : layer->soldiers) createSoilderButton(entry.first, entry.second);
    troop.heroId = node->getTag();
    HeroPtr hero = troop.hero();
    frame->removeChildByTag(kSkillTag);
    if (hero && hero->skill > 0) {
        auto* skill = eng::ui::Button::create("new/pic/skill/" + std::to_string(hero->skill) + ".png", "", "");
        skill->setName("btnSkill");
        skill->setPosition(Vec2(450, 295));
        const float w = skill->getContentSize().width;
        // Brings the picture to a width of 70: one 140 wide is scaled by 0.5. A picture without
        // width keeps its scale.
        if (w > 0) skill->setScale(70 / w);
        skill->setTag(kSkillTag);
        skill->addTouchEventListener(this, toucheventselector(OrganSoilderLayer::btnCallBack));
        frame->addChild(skill, kSkillTag, kSkillTag);
    }
    // An id without a hero record is cleared. showHeroTroop() then empties the screen.
    if (!hero) troop.heroId = 0;
    showHeroTroop();
}

// Loads the hero's state into troop and the controls. A waiting hero brings a saved troop; for
// another status, or without a hero, all is set to empty. Callers remove the old chosen picture
// beforehand, since this method only adds one.
void OrganSoilderLayer::showHeroTroop() {
    HeroPtr hero = troop.hero();
    const int limit = troop.troopLimit();
    if (hero && hero->status == HERO_WAITING) {
        auto* picture = chosenPicture(hero->soilder_type);
        createSoilderBlackBackText(picture, kLabelStripTag, std::to_string(hero->soilder_num), kLabelTextTag);
        frame->addChild(picture, kChosenTag, kChosenTag);
        // The fields are set directly, without chooseType(), because these soldiers left the stock
        // when the troop was organised and the free counts must not drop again.
        troop.type = hero->soilder_type;
        troop.count = hero->soilder_num;
        troop.food = hero->food;
        troop.strategy = hero->strategy;
        amount_entry::show(foodBox, troop.food);
        amount_entry::show(soldierBox, troop.count);
        amount_entry::moveSlider(soldierSlider, troop.count, limit);
        amount_entry::moveSlider(foodSlider, troop.food, hero->getLoadSpace());
        soldierText->setString(std::to_string(troop.count) + "/" + std::to_string(limit));
        roundText->setString(std::to_string(troop.fights()));
        dismissButton->setVisible(true);
        dismissButton->setHighlighted(false);
    } else {
        soldierText->setString("0/" + std::to_string(limit));
        foodBox->setText("0");
        soldierBox->setText("0");
        troop.type = troop.count = troop.food = 0;
        soldierSlider->setPercent(0);
        foodSlider->setPercent(0);
        roundText->setString("0");
        // Start value for a hero without a waiting troop, until the player chooses another in the
        // strategy box.
        troop.strategy = 10;
        dismissButton->setVisible(false);
        dismissButton->setHighlighted(true);
    }
    auto text = g_swordmanStrategyMap.find(troop.strategy);
    // A strategy missing from the map shows an empty text.
    goalText->setString(text == g_swordmanStrategyMap.end() ? "" : text->second);
}

// Redraws what depends on the soldier count, but not the soldier slider, which the caller has to
// have in place. foodCut tells that the food was lowered along with the count; the food slider
// then stands at its end and the box is rewritten. Otherwise the amount of food stays, and only
// its slider is placed anew against the present capacity.
void OrganSoilderLayer::showCount(bool foodCut) {
    const int cap = troop.capacity();
    if (foodCut) {
        foodSlider->setPercent(100);
        amount_entry::show(foodBox, troop.food);
    } else {
        amount_entry::moveSlider(foodSlider, troop.food, cap);
    }
    roundText->setString(std::to_string(troop.fights()));
    soldierText->setString(std::to_string(troop.count) + "/" + std::to_string(troop.troopLimit()));
    amount_entry::show(soldierBox, troop.count);
    setLabel(frame->getChildByTag(kChosenTag), troop.count);
    refreshChosenTypeButton();
}

void OrganSoilderLayer::refreshChosenTypeButton() {
    const int left = troop.freeOf(troop.type);
    eng::ui::Button* button = typeButton(troop.type);
    if (left != 0) {
        // The count passed here shows only until the next line replaces the label with the free
        // count.
        if (!button) createSoilderButton(troop.type, troop.count);
        setLabel(typeButton(troop.type), left);
    } else if (button) {
        // With no free soldiers left the type cannot be picked, so its button goes; a later change
        // that frees some makes it again.
        button->removeFromParent();
    }
}

// Serves the screen's own sliders and the guide's, which carry the same tags. The tag therefore
// tells soldiers from food, and comparing the pointer tells whose slider it is.
void OrganSoilderLayer::sliderPercentChanged(eng::Ref* sender, eng::ui::SliderEventType) {
    auto* slider = dynamic_cast<eng::ui::Slider*>(sender);
    if (!slider) return;
    const int percent = std::clamp(slider->getPercent(), 0, 100);
    const bool chosen = frame->getChildByTag(kChosenTag) != nullptr;
    if (slider->getTag() == kSoldierSliderTag) {
        // Without a chosen picture there is no type to count, so the screen's slider and box fall
        // back to 0.
        if (!chosen) {
            soldierSlider->setPercent(0);
            soldierBox->setText("0");
            // Without soldiers to organise the guide still goes on.
            if (slider != soldierSlider) guideSliderPassed(sender, kSoldierSliderTag, percent);
            return;
        }
        showCount(troop.setCountFromPercent(percent));
        // clipCallBack() hides this slider while the guide shows its own, so it is made visible
        // again here.
        soldierSlider->setVisible(true);
        guideSliderPassed(sender, kSoldierSliderTag, percent);
    } else if (slider->getTag() == kFoodSliderTag) {
        if (!chosen) {
            foodSlider->setPercent(0);
            foodBox->setText("0");
            if (slider != foodSlider) guideSliderPassed(sender, kFoodSliderTag, percent);
            return;
        }
        troop.setFoodFromPercent(percent);
        amount_entry::show(foodBox, troop.food);
        roundText->setString(std::to_string(troop.fights()));
        guideSliderPassed(sender, kFoodSliderTag, percent);
    }
}

void OrganSoilderLayer::guideSliderPassed(eng::Ref* sender, int sliderTag, int percent) {
    // Up to 10 percent counts as not yet moved, and the guide's slider stays.
    if (percent <= 10) return;
    const bool chosen = frame->getChildByTag(kChosenTag) != nullptr;
    // The guide's own slider is the sender here; the overlay goes, so keep the sender alive.
    eng::RefPtr<eng::Ref> keep(sender);
    if (sliderTag == kSoldierSliderTag) {
        if (!GuideStep::isAt("BDBZ")) return;
        soldierSlider->setVisible(true);
        // The screen's slider takes over the position reached on the guide's slider.
        if (chosen) soldierSlider->setPercent(percent);
        removeGuide();
        // The food overlay follows from the timer, after this slider event has finished, and not
        // while the old overlay is being taken down.
        scheduleOnce(schedule_selector(OrganSoilderLayer::initTimerOnce1), 0);
        return;
    }
    // Undoes the hiding in initTimerOnce1(). The step is checked only further down, before the
    // overlay for saving is shown.
    foodSlider->setVisible(true);
    if (chosen) foodSlider->setPercent(percent);
    removeGuide();
    if (GuideStep::isAt("BDBZ"))
        GuideStep::show(this, kGuideTag, kSaveTag, this, toucheventselector(OrganSoilderLayer::clipCallBack),
                        Vec2(235, 245), "guide_to_bdbz3");
}

void OrganSoilderLayer::editBoxEditingDidEnd(eng::ui::EditBox* box) {
    const bool chosen = frame->getChildByTag(kChosenTag) != nullptr;
    if (box == soldierBox) {
        if (!chosen) {
            soldierSlider->setPercent(0);
            soldierBox->setText("0");
            return;
        }
        const bool cut = troop.setCountTyped(amount_entry::read(box));
        // The typed count does not move the slider by itself, and showCount() leaves it alone, so
        // it is set here from the accepted count.
        amount_entry::moveSlider(soldierSlider, troop.count, troop.troopLimit());
        showCount(cut);
    } else if (box == foodBox) {
        if (!chosen) {
            foodSlider->setPercent(0);
            foodBox->setText("0");
            return;
        }
        troop.setFoodTyped(amount_entry::read(box));
        amount_entry::moveSlider(foodSlider, troop.food, troop.capacity());
        // Writes the accepted amount back, which may differ from the typed one.
        amount_entry::show(foodBox, troop.food);
        roundText->setString(std::to_string(troop.fights()));
    }
}

void OrganSoilderLayer::btnCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node) return;
    const int tag = node->getTag();
    // The hero is checked before the tag, so without one each of these buttons ends in the same
    // message.
    HeroPtr hero = troop.hero();
    if (!hero) {
        g_addPopBox(g_getText("soilder_organ_hero"), true);
        return;
    }
    if (tag > kTypeButtonBase && tag <= kTypeButtonBase + TroopOrganisation::kTypes) {
        const int t = tag - kTypeButtonBase;
        // Touching the type already chosen must not start it again with one soldier.
        if (t == troop.type && frame->getChildByTag(kChosenTag)) return;
        // A type without a free soldier cannot be taken: its free count would go below 0.
        if (troop.freeOf(t) < 1) return;
        if (troop.type != 0 && frame->getChildByTag(kChosenTag)) {
            // The type is copied first because its button is refreshed after dropType() has given
            // the soldiers back.
            const int c = troop.type;
            troop.dropType();
            // The old type's button is missing if all its soldiers had been taken; it is then made
            // again with the restored count.
            if (eng::ui::Button* old = typeButton(c))
                setLabel(old, troop.freeOf(c));
            else
                createSoilderButton(c, troop.freeOf(c));
        }
        createSoilderImage(t, node);
        return;
    }
    switch (tag) {
    case kSaveTag: {
        // Type 0 stands for no chosen soldiers.
        if (troop.type == 0) {
            g_addPopBox(g_getText("set_soilder_first"), true);
            return;
        }
        // A waiting troop with the same soldiers, food and strategy is not sent again. A hero who
        // is not waiting never matches, so a first save goes out.
        if (hero->status == HERO_WAITING && hero->soilder_num == troop.count && hero->soilder_type == troop.type &&
            hero->food == troop.food && hero->strategy == troop.strategy)
            return;
        eng::VariantMap params;
        params["manor_id"] = eng::Variant(manorId);
        params["cSwordman_id"] = eng::Variant(hero->id);
        params["food"] = eng::Variant(troop.food);
        params["strategy"] = eng::Variant(troop.strategy);
        params["solider_num"] = eng::Variant(troop.count);
        params["solider_id"] = eng::Variant(troop.type);
        sendRequest("manor.organize", params, reply_selector(OrganSoilderLayer::manorSoilderServerCallback));
        return;
    }
    case kDismissTag: {
        eng::VariantMap params;
        params["csId"] = eng::Variant(hero->id);
        // Shares its reply handler with saving; the handler tells the two apart by the command in
        // the reply.
        sendRequest("manor.dismiss", params, reply_selector(OrganSoilderLayer::manorSoilderServerCallback));
        return;
    }
    case kGoalTag: {
        ChooseBox* box = ChooseBox::create();
        box->setParams(this, callfuncN_selector(OrganSoilderLayer::chooseBoxCallBack),
                       g_getText("soilder_organ_strategy"), g_swordmanStrategyMap, troop.strategy);
        addChild(box, 10000);
        return;
    }
    case kSkillTag:
        if (HeroInfoSkill* skill = HeroInfoSkill::create(hero->skill)) {
            // Set before the skill screen is added to this one.
            skill->isNested = true;
            addChild(skill, 1000);
        }
        return;
    default: return;
    }
}

void OrganSoilderLayer::chooseBoxCallBack(eng::Node* chosen) {
    if (!chosen) return;
    // Changes the local choice only; the hero's record gets it with the reply to a save or a
    // dismissal.
    troop.strategy = chosen->getTag();
    auto text = g_swordmanStrategyMap.find(troop.strategy);
    goalText->setString(text == g_swordmanStrategyMap.end() ? "" : text->second);
}

// Books the server's consent to a save or a dismissal into hero, manor, stock and food. False
// means that the reply belongs to another command. A refused reply, or one whose hero is no longer
// found, counts as handled and changes nothing.
bool OrganSoilderLayer::manorSoilderServerCallback(eng::VariantMap* reply) {
    const std::string cmd = reply ? eng::vString(*reply, "cmd") : "";
    if (cmd != "manor.organize" && cmd != "manor.dismiss") return false;
    const eng::VariantMap* params = replyParams(reply, cmd);
    if (!params || showReplyMessage(*params)) return true;
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(manorId);
    HeroPtr hero = troop.hero();
    ManorLayer2* layer = manorLayer();
    UserInfo* user = UserInfo::getInstance();
    if (!hero) return true;
    // Adds delta to the manor layer's soldiers of that type, negative when they join the hero;
    // without a layer it does nothing.
    auto stock = [layer](int type, int delta) {
        if (layer) layer->maintainMs(type, delta);
    };
    if (cmd == "manor.organize") {
        // A first troop takes its full numbers from manor and food. The other branch books only
        // the difference from the troop the hero already has.
        if (hero->status == HERO_NOT_ORGANISED) {
            hero->status = HERO_WAITING;
            hero->city_id = g_currentSelectedCity.id();
            hero->status_time = g_serverTime_sec;
            hero->soilder_type = troop.type;
            hero->soilder_num = troop.count;
            hero->food = troop.food;
            if (heroStrip) heroStrip->refreshHeroStatus(hero->id);
            if (manor) manor->troops = wideSum(manor->troops, -troop.count);
            user->resGetOrConsume(RES_FOOD, -hero->food);
            stock(troop.type, -troop.count);
        } else {
            // Positive when soldiers come back: from 50 to 30 gives 20, from 30 to 50 gives -20.
            // The subtraction runs in long long, so it cannot overflow before the clamp.
            const int change = g_clampedInt(static_cast<long long>(hero->soilder_num) - troop.count);
            if (hero->soilder_type == troop.type) {
                stock(troop.type, change);
            } else {
                // On a change of type the old soldiers return in full and the new ones leave in
                // full: 50 of type 1 replaced by 30 of type 2 books +50 and -30, while the manor's
                // total rises by 20.
                stock(hero->soilder_type, hero->soilder_num);
                stock(troop.type, -troop.count);
            }
            if (manor) manor->troops = wideSum(manor->troops, change);
            // The old type and number are overwritten only now, after the stock has been booked
            // from them.
            hero->soilder_type = troop.type;
            hero->soilder_num = troop.count;
            // Books the difference, so it must come before the hero's food is replaced: from 200
            // to 150 returns 50, from 150 to 200 consumes 50.
            user->resGetOrConsume(RES_FOOD, static_cast<long long>(hero->food) - troop.food);
            hero->food = troop.food;
        }
        hero->strategy = troop.strategy;
        dismissButton->setVisible(true);
        dismissButton->setHighlighted(false);
        g_addPopBox(g_getText("soilder_organ_succ"), true);
        // The step is reported on the next frame, after this handler has returned.
        if (GuideStep::isAt("BDBZ")) scheduleOnce(schedule_selector(OrganSoilderLayer::initTimerOnce), 0);
        return true;
    }
    // In a dismissal each amount is given back before its field is cleared; the other way round,
    // zero soldiers or zero food would return.
    stock(hero->soilder_type, hero->soilder_num);
    hero->soilder_type = 0;
    if (manor) manor->troops = wideSum(manor->troops, hero->soilder_num);
    hero->soilder_num = 0;
    hero->status = HERO_NOT_ORGANISED;
    hero->map_point = 0;
    hero->city_id = 0;
    hero->mandated = false;
    hero->strategy = troop.strategy;
    if (heroStrip) heroStrip->refreshHeroStatus(hero->id);
    user->resGetOrConsume(RES_FOOD, hero->food);
    hero->food = 0;
    // Runs the head's own touch handler, which reloads the free counts from the updated stock and
    // shows the hero without a troop. It comes after the bookings for that reason.
    if (heroStrip)
        if (eng::Node* b = heroStrip->getChildByTag(hero->id)) btnHeadCallBack(b, eng::ui::TOUCH_EVENT_ENDED);
    g_addPopBox(g_getText("soilder_dismiss_succ"), true);
    return true;
}

void OrganSoilderLayer::removeGuide() { GuideStep::dismiss(this, kGuideTag); }

// Moves the guide on: the touched node's tag names the step it finished. The present overlay is
// removed first, then the step's action runs, which may show the next overlay.
void OrganSoilderLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    // The node can belong to the overlay removed below, and its tag is still needed afterwards.
    eng::RefPtr<eng::Node> keep(node);
    eng::Scene* scene = eng::Director::getInstance()->getRunningScene();
    // Overlays shown by this screen hang on it, except the hand-over one, which
    // freshCodeCallback() puts on the running scene.
    if (getChildByTag(kGuideTag))
        removeGuide();
    else if (scene)
        GuideStep::dismiss(scene, kGuideTag);
    switch (node->getTag()) {
    case kGuideTypeStep: {
        // The guide picks type 4 for the selected hero, as a tap on its button would; a manor
        // without free soldiers of it gives the first type that has some, one without any none.
        if (const int forcedType = troop.guideType(kGuideForcedType)) {
            // A temporary button that only carries the tag into btnCallBack(). It has no parent,
            // so this reference is what keeps it alive.
            eng::RefPtr<eng::ui::Button> forced(eng::ui::Button::create(soldierPicture(1), "", ""));
            forced->setTag(kTypeButtonBase + forcedType);
            forced->setPosition(placeholder("imgSoilder1"));
            btnCallBack(forced.get(), eng::ui::TOUCH_EVENT_ENDED);
            // The choice put its new free count on the temporary button, so the real one in the
            // frame is corrected here.
            if (frame->getChildByTag(kChosenTag)) refreshChosenTypeButton();
        } else {
            eng::log("troop organisation: no free soldiers for the guide to choose");
        }
        // Hidden while the guide shows a slider of its own; sliderPercentChanged() shows it again.
        soldierSlider->setVisible(false);
        GuideStep::showSlider(this, kGuideTag, kSoldierSliderTag, this,
                              sliderpercentchangedselector(OrganSoilderLayer::sliderPercentChanged), Vec2(460, 410));
        return;
    }
    // The node carries the save button's tag, so btnCallBack() saves as it does for the real
    // button.
    case kSaveTag: btnCallBack(node, eng::ui::TOUCH_EVENT_ENDED); return;
    case kGuideHandOverStep:
        GuideStep::show(this, kGuideTag, kGuideCloseStep, this, toucheventselector(OrganSoilderLayer::clipCallBack),
                        Vec2(570, 150), "guide_to_close");
        return;
    case kGuideCloseStep: {
        DataCacheManager* cache = DataCacheManager::getInstance();
        // Selects the city of the first cached manor before the manor layer goes on with its
        // guide; with an empty list the selection stays.
        if (!cache->manorList.empty()) g_currentSelectedCity.setId(cache->manorList.front()->city_id);
        if (ManorLayer2* layer = manorLayer()) layer->freshClipGuide();
        if (closeButton) btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        return;
    }
    default: return;
    }
}

void OrganSoilderLayer::initTimerOnce1(float) {
    // Checked again because the timer fires after the handler that set it has returned, and the
    // guide may have changed by then.
    if (!GuideStep::isAt("BDBZ")) return;
    foodSlider->setVisible(false);
    GuideStep::showSlider(this, kGuideTag, kFoodSliderTag, this,
                          sliderpercentchangedselector(OrganSoilderLayer::sliderPercentChanged), Vec2(460, 365), 600);
}

void OrganSoilderLayer::initTimerOnce(float) {
    // The answer comes to freshCodeCallback(), which shows the next overlay.
    GuideStep::report("BDBZ", this, reply_selector(OrganSoilderLayer::freshCodeCallback));
}

bool OrganSoilderLayer::freshCodeCallback(eng::VariantMap* reply) {
    switch (GuideStep::takeReport(reply)) {
    case GuideStep::Reply::NotMine: return false;
    // A refused report is still ours, so it counts as handled, but the guide shows nothing new.
    case GuideStep::Reply::Refused: return true;
    case GuideStep::Reply::Advanced: break;
    }
    if (GuideStep::isAt("HJLZ")) {
        const eng::Size win = eng::Director::getInstance()->getWinSize();
        // Put on the running scene and not on this layer, which is why clipCallBack() looks in
        // both places when it removes an overlay.
        GuideStep::show(eng::Director::getInstance()->getRunningScene(), kGuideTag, kGuideHandOverStep, this,
                        toucheventselector(OrganSoilderLayer::clipCallBack), Vec2(win.width / 2 + 20, win.height / 2),
                        "guide_to_hjlz", true);
    }
    return true;
}
