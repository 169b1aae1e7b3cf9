/*
 * Draws a ring of buttons for one manor place and turns a tap into a server command. The opener
 * must set manorLayer after create and before the ring enters the scene, because onEnter reads the
 * place through it to build the buttons and the text. A button's tag carries the chosen action
 * through the touch handler, through the question box where one is asked, and into send. That
 * method names the manor layer as the reply's target and removes the ring, so nothing after it may
 * count on the ring being in the scene.
 */
#include "manor/SmallManorPopLayer.h"

#include <algorithm>

#include "core/Formulas.h"
#include "core/MyListener.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "login/LoadingScene.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "ui/PopupFunctions.h"
#include "ui/PopupParts.h"

namespace {

// An index outside the table is logged and gives the origin, so the button is misplaced instead of
// the array being read past its end.
eng::Vec2 ringPoint(int i) {
    if (i < 0 || static_cast<size_t>(i) >= g_circleButtonPositon.size()) {
        eng::log("manor ring: no ring position %d", i);
        return eng::Vec2::ZERO;
    }
    return g_circleButtonPositon[static_cast<size_t>(i)];
}

// Whole minutes left, rounded up as the server asks for them.
int minutesLeft(int endT) { return g_secondsUntil(endT) / 60 + 1; }

}  // namespace

SmallManorPopLayer* SmallManorPopLayer::create(int tag, const eng::Vec2& position) {
    return eng::createAutoreleased<SmallManorPopLayer>(tag, position);
}

// Only the picture is made here, growing from a tenth to full size in half a second. The buttons
// depend on manorLayer, which create does not receive, so they wait for onEnter.
bool SmallManorPopLayer::init(int tag, const eng::Vec2& position) {
    if (!eng::Layer::init()) return false;
    placeTag = tag;
    picture = eng::Sprite::create("new/map/promt.png");
    picture->setName("ringPicture");
    picture->setPosition(position);
    picture->setOpacity(198);
    addChild(picture, kPictureTag, kPictureTag);
    picture->setScale(0.1f);
    picture->runAction(eng::ScaleTo::create(0.5f, 1.0f));
    return true;
}

// Takes the base off the tag to get the position. The result is null once the manor layer is gone,
// so the handlers check it.
ManorBuilding* SmallManorPopLayer::currentPlace() const {
    ManorLayer2* layer = manorLayer.get();
    return layer ? layer->place(placeTag - ManorLayer2::kPlaceTagBase) : nullptr;
}

eng::ui::Button* SmallManorPopLayer::button(int tag) const {
    return picture ? dynamic_cast<eng::ui::Button*>(picture->getChildByTag(tag)) : nullptr;
}

// Hung on the picture, the buttons grow with it; the tag is also what the button method finds them
// by.
void SmallManorPopLayer::addButton(const std::string& key, int point, int tag, eng::Ref* target,
                                   eng::ui::SEL_TouchEvent handler) {
    auto* b = eng::ui::Button::create("new/city_in/anniu.png", "new/city_in/anniu2.png", "");
    b->setName("ring" + std::to_string(tag));
    b->setTitleText(g_getText(key));
    b->setTitleFontSize(18);
    b->setPosition(ringPoint(point));
    b->setTag(tag);
    b->addTouchEventListener(target, handler);
    picture->addChild(b, 0, tag);
}

void SmallManorPopLayer::onEnter() {
    eng::Layer::onEnter();
    ManorLayer2* layer = manorLayer.get();
    // memoText doubles as the mark that the ring is built, so entering the scene again adds no
    // second set of buttons.
    if (!layer || !picture || memoText) return;
    manorId = layer->manorId;
    const ManorBuilding* p = currentPlace();
    // The text lies over the ring's buttons: each line on a plate of its own above them, the lines
    // centred, so that the plates keep off the buttons' titles.
    memoPlate = eng::Node::create();
    memoPlate->setName("ringTextPlate");
    picture->addChild(memoPlate, 1);
    memoText = eng::ui::Text::create("", "", 18);
    memoText->setName("ringText");
    memoText->setPosition(eng::Vec2(110, 120));
    memoText->setTextColor(eng::Color4B(144, 169, 214, 255));
    memoText->setTextHorizontalAlignment(eng::ui::TextHAlignment::CENTER);
    picture->addChild(memoText, 2);
    if (!p) return;

    const auto now = toucheventselector(SmallManorPopLayer::btnNoConfrimCallBack);
    const auto ask = toucheventselector(SmallManorPopLayer::btnWithConfirmCallBack);
    if (p->bId == kWasteLand) {
        addButton("develop_ground", 0, kDevelopTag, this, ask);
    } else if (p->bId == kEmptyLand) {
        // For the five kinds the tag is the building type itself: the key into the manor layer's
        // kinds and the building_id that is sent.
        addButton("nong_chang", 0, 30, this, now);
        addButton("lin_chang", 1, 20, this, now);
        addButton("kuang_chang", 2, 10, this, now);
        addButton("min_ju", 3, 40, this, now);
        addButton("bing_ying", 4, 50, this, now);
    } else {
        if (p->isBuild) {
            addButton("stop_building", 0, kStopTag, this, ask);
            addButton("accel_building", 1, kFinishTag, this, ask);
            addButton("moment_building_all", 2, kFinishAllTag, this, ask);
        } else {
            // Level 20 is the top. getBuildingMemo changes to its top-level text at the same
            // bound, so the two must change together.
            if (p->lvl <= 19) {
                addButton("upgrade_building", 0, kUpgradeTag, this, now);
                addButton("upgrade_building_all", 2, kUpgradeAllTag, this, now);
            }
            addButton("remove_building", 1, kRemoveTag, this, ask);
        }
        // The troop buttons carry the manor layer's tags and call its handler directly, so they do
        // not pass through send.
        if (p->pos == 6) {
            const auto troops = toucheventselector(ManorLayer2::btnCallBack);
            addButton("recrui_soilder", 2, ManorLayer2::kRecruitTag, layer, troops);
            addButton("soilder_org", 3, ManorLayer2::kOrganiseTag, layer, troops);
            addButton("onekey_upgrade_building", 4, ManorLayer2::kUpgradeAllTag, layer, troops);
        }
    }
    if (p->bId == kWasteLand)
        showMemo(g_getText("huangdi_memo"));
    else if (p->bId == kEmptyLand)
        showMemo(g_getText("kongdi_memo"));
    else
        showMemo(getBuildingMemo(p));
}

// Measures the text unwrapped first, then limits it: a width of 410 is cut to 280 and wraps, one
// of 150 stays. The plates come last because they need the final lines and height.
void SmallManorPopLayer::showMemo(const std::string& text) {
    if (!memoText) return;
    memoText->setTextAreaSize(eng::Size::ZERO);
    memoText->setString(text);
    if (text.empty()) {
        if (memoPlate) memoPlate->removeAllChildren();
        return;
    }
    // Only a line longer than the widest description of a building wraps: a fifth line would reach
    // the titles of the buttons below or above.
    const float width = std::min(memoText->getContentSize().width, kMemoWidth);
    // The height of 1 only holds the place until the height of the wrapped lines is known.
    memoText->setTextAreaSize(eng::Size(width, 1));
    const float height = memoText->getAutoRenderSize().height;
    memoText->setTextAreaSize(eng::Size(width, height));
    const eng::Vec2 at = memoText->getPosition();
    layTextPlates(memoPlate, memoText->getLines(), memoText->getTextStyle(), at.x, at.y + height / 2, false);
}

// Sets the current level against the next; from level 20 on only the name and the output at 20 are
// given. The building time is split into three numbers: 3725 seconds become 1 hour, 2 minutes and
// 5 seconds.
std::string SmallManorPopLayer::getBuildingMemo(const ManorBuilding* p) const {
    ManorLayer2* layer = manorLayer.get();
    if (!p || !layer) return "";
    const BuildingType kind = p->getBuildingType(layer->kinds);
    const bool workshop = kind.type == 60;
    if (p->lvl >= 20)
        return g_formatString(g_getText(workshop ? "top_jianzaosi_memo" : "top_building_memo"),
                              {kind.name, kind.getOutput(20)});
    const int t = kind.getNeedTime(g_clampedInt(p->lvl + 1LL), layer->timeReduction());
    return g_formatString(g_getText(workshop ? "jianzaosi_memo" : "building_memo"),
                          {kind.name, kind.getOutput(p->lvl), kind.getOutput(g_clampedInt(p->lvl + 1LL)),
                           kind.getNeedResource(g_clampedInt(p->lvl + 1LL)), t / 3600, t / 60 % 60, t % 60});
}

// Pressing a kind button previews its description, a cancelled touch restores the empty-land text,
// and only a completed tap sends. Upgrades name the building by id, a new building by manor,
// position and kind.
void SmallManorPopLayer::btnNoConfrimCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    ManorLayer2* layer = manorLayer.get();
    if (!node || !layer) return;
    const int tag = node->getTag();
    // Matches 10, 20, 30, 40 and 50, which keeps the kinds apart from the action tags 1, 2 and 51
    // to 55.
    const bool kindButton = tag >= 10 && tag <= 50 && tag % 10 == 0;
    if (kindButton && memoText) {
        if (type == eng::ui::TOUCH_EVENT_BEGAN) {
            auto kind = layer->kinds.find(tag);
            if (kind != layer->kinds.end()) showMemo(kind->second.memo);
        } else if (type == eng::ui::TOUCH_EVENT_CANCELED) {
            showMemo(g_getText("kongdi_memo"));
        }
    }
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    ManorBuilding* p = currentPlace();
    if (!p) return;
    eng::VariantMap params;
    if (tag == kUpgradeTag || tag == kUpgradeAllTag) {
        params["mb_id"] = eng::Variant(p->id);
        send(tag == kUpgradeTag ? "manor_b.upgrade" : "manor_b.batch_upgrade", params, tag);
    } else if (kindButton) {
        params["manor_id"] = eng::Variant(manorId);
        params["position"] = eng::Variant(placeTag - ManorLayer2::kPlaceTagBase);
        params["building_id"] = eng::Variant(tag);
        send("manor_b.build", params, tag);
    }
}

// Sends nothing itself: it words the question and gives the tag to the box, and callBackByPopWin
// reads it back from the confirm button.
void SmallManorPopLayer::btnWithConfirmCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* node = dynamic_cast<eng::Node*>(sender);
    ManorLayer2* layer = manorLayer.get();
    if (type != eng::ui::TOUCH_EVENT_ENDED || !node || !layer) return;
    ManorBuilding* p = currentPlace();
    if (!p) return;
    const int tag = node->getTag();
    std::string question;
    switch (tag) {
    case kFinishTag:
        if (p->endT <= 0) {
            g_addPopBox(g_getText("building_is_end"), true);
            layer->closeRing();
            return;
        }
        // With 125 seconds left the question names 125 / 60 + 1 = 3 minutes; exactly 60 seconds
        // count as 2.
        question = g_formatString(g_getText("accel_building_ask"), {minutesLeft(p->endT)});
        break;
    case kFinishAllTag: {
        // Each building is rounded before adding, so 30 and 125 seconds left make 1 + 3 = 4
        // minutes. With no building under way no question appears.
        int sum = 0;
        for (const auto& entry : layer->places)
            if (entry.second.endT > 0) sum += minutesLeft(entry.second.endT);
        if (sum == 0) return;
        question = g_formatString(g_getText("accel_building_batch_ask"), {sum});
        break;
    }
    case kDevelopTag: {
        // Each developed place beyond 11 raises the figure by 20: with three of them the question
        // names 20 * (3 + 1) = 80.
        int developed = 0;
        for (const auto& entry : layer->places)
            if (entry.first > 11 && entry.second.bId != kWasteLand) ++developed;
        question = g_formatString(g_getText("develop_building_ask"), {20 * (developed + 1)});
        break;
    }
    case kRemoveTag: question = g_getText("remove_building_ask"); break;
    case kStopTag: question = g_getText("stop_building_ask"); break;
    default: return;
    }
    g_addWarnBox(question, this, callfuncN_selector(SmallManorPopLayer::callBackByPopWin), tag);
}

// The place is looked up afresh, since it may have changed while the question was open. Developing
// is sent by manor and position, the other commands by building id.
void SmallManorPopLayer::callBackByPopWin(eng::Node* confirm) {
    ManorBuilding* p = currentPlace();
    if (!confirm || !p) return;
    const int tag = confirm->getTag();
    eng::VariantMap params;
    switch (tag) {
    case kFinishTag: params["mb_id"] = eng::Variant(p->id); send("manor_b.moment_complete_build", params, tag); break;
    case kFinishAllTag:
        params["mb_id"] = eng::Variant(p->id);
        send("manor_b.moment_complete_build_batch", params, tag);
        break;
    case kDevelopTag:
        params["manor_id"] = eng::Variant(manorId);
        params["position"] = eng::Variant(placeTag - ManorLayer2::kPlaceTagBase);
        send("manor_b.develope", params, tag);
        break;
    case kRemoveTag: params["mb_id"] = eng::Variant(p->id); send("manor_b.remove", params, tag); break;
    case kStopTag: params["mb_id"] = eng::Variant(p->id); send("manor_b.stop", params, tag); break;
    default: break;
    }
}

// The layer receives the reply because the ring is removed right after sending. Without a layer
// nothing is sent and the ring stays.
void SmallManorPopLayer::send(const std::string& cmd, eng::VariantMap params, int tag) {
    ManorLayer2* layer = manorLayer.get();
    if (!layer) return;
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, layer,
                                                    reply_selector(ManorLayer2::manorBuildServerCallback), true);
    // Keeps the ring alive to the end of the method, even if forgetRing or removeFromParent gives
    // up the last other reference.
    eng::RefPtr<SmallManorPopLayer> keep(this);
    layer->forgetRing(tag);
    removeFromParent();
}
