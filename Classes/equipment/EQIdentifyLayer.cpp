/*
 * Shows the unidentified pieces, sends the chosen one to the server and writes the revealed values
 * into the cached piece. init fills the grid once; a tap stores the cell in selectedButton_, whose
 * tag is the piece id that identify sends and the reply's handler looks up again. Copper is taken
 * off the local count only once the server has accepted. At guide step "ZBJD" overlays drive the
 * same path: clipCallBack removes the tapped one, acts for the player where needed and shows the
 * next, until the screen closes.
 */
#include "equipment/EQIdentifyLayer.h"

#include "city/InnerCity2.h"
#include "core/DataCacheManager.h"
#include "core/TextTable.h"
#include "core/UpgradeEffect.h"
#include "core/UserInfo.h"
#include "platform/base/Log.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Director.h"
#include "platform/engine/Sprite.h"
#include "ui/ClippingGuide.h"
#include "ui/EquipmentProductButton.h"
#include "ui/PopupFunctions.h"
#include "worldmap/MainScene.h"

namespace {
constexpr int kGuideSceneZ = 20000;
constexpr int kEffectZ = 1000;
constexpr int kIconInCellZ = 10;
constexpr float kIdentifyShift = 100;
const char* const kGuideCode = "ZBJD";

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }
}  // namespace

EQIdentifyLayer::EQIdentifyLayer() = default;
EQIdentifyLayer::~EQIdentifyLayer() = default;

bool EQIdentifyLayer::init() {
    if (!BaseLayer::init()) return false;
    frame.load(this, "new/eq_identify.json", "txtEquipName", this, pagevieweventselector(EQIdentifyLayer::pageViewEvent));
    priceLabel = frame.find<eng::ui::Text>("txtIcon1");
    copperLabel = frame.find<eng::ui::Text>("txtIcon2");
    identifyButton = frame.find<eng::ui::Button>("btnCheckup");
    identifyButton->setTag(kIdentifyTag);
    identifyButton->setPositionX(identifyButton->getPositionX() - kIdentifyShift);
    identifyButton->addTouchEventListener(this, toucheventselector(EQIdentifyLayer::btnEndTouchEvent));
    showCopper();

    const std::vector<EquipmentProductPtr> pieces = DataCacheManager::getInstance()->getNotIdentifiedEquipmentProducts();
    frame.fill(pieces, this, toucheventselector(EQIdentifyLayer::btnEQSelectedEvent));
    // Must follow the fill, which makes the cells. The reference is weak, so it reads as null once
    // the cell is gone.
    if (GuideStep::isAt(kGuideCode) && !pieces.empty()) guidedButton_.reset(frame.cellOf(pieces.front()->id));

    selectedButton_.reset(nullptr);
    price = kPrice;
    priceLabel->setString(std::to_string(price));
    // The first overlay takes the piece's id as its step number; clipCallBack knows it by
    // comparing the tag with the id of the first unidentified piece.
    if (GuideStep::isAt(kGuideCode) && !pieces.empty())
        guide(this, pieces.front()->id, eng::Vec2(140, 360), "guide_to_zbjd2", false, GuideStep::kZOrder);

    frame.addProbabilityButton(identifyButton, kProbaTag, this, toucheventselector(EQIdentifyLayer::btnEndTouchEvent));
    return true;
}

void EQIdentifyLayer::onEnter() { BaseLayer::onEnter(); }

void EQIdentifyLayer::showCopper() { copperLabel->setString(std::to_string(UserInfo::getInstance()->copper)); }

void EQIdentifyLayer::btnEQSelectedEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (!cell) return;
    EquipmentProductPtr piece = DataCacheManager::getInstance()->getEquipmentPById(cell->getTag());
    if (!piece) {
        eng::log("identify: piece %d is no longer in the bag", cell->getTag());
        return;
    }
    selectedButton_.reset(cell);
    frame.replaceLargeIcon(*piece);
    frame.showPiece(*piece);
}

// The grid is filled only in init, so no page has to be remembered for a refill.
void EQIdentifyLayer::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType) {}

void EQIdentifyLayer::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    auto* node = dynamic_cast<eng::Node*>(sender);
    if (!node) return;
    if (node->getTag() == kIdentifyTag) identify();
    else if (node->getTag() == kProbaTag) workshop::askProbability(this, kHelpId, reply_selector(EQIdentifyLayer::probaCallBack));
}

void EQIdentifyLayer::identify() {
    // The weak reference is false when nothing was tapped or the cell is gone. The tag is read
    // from the button below, so a selection has to be established first.
    if (!workshop::canPay(static_cast<bool>(selectedButton_), price)) return;
    eng::VariantMap params;
    params["ep_id"] = selectedButton_->getTag();
    sendRequest("equipment_product.recognize", params, reply_selector(EQIdentifyLayer::EQIdentifyLayerCallback));
}

bool EQIdentifyLayer::probaCallBack(eng::VariantMap* reply) { return workshop::showProbability(this, reply); }

bool EQIdentifyLayer::EQIdentifyLayerCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "equipment_product.recognize");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("identify_ep_succ"), true);

    eng::ui::Button* cell = selectedButton_.get();
    EquipmentProductPtr piece = cell ? DataCacheManager::getInstance()->getEquipmentPById(cell->getTag()) : nullptr;
    // Past this check cell cannot be null, because a piece is only looked up through one; adding
    // the new icon to the cell relies on that.
    if (!piece) {
        // The copper was spent on the server; the piece has left the bag meanwhile.
        eng::log("identify: the identified piece is no longer in the bag");
        UserInfo::getInstance()->resGetOrConsume(workshop::kCopperRes, -price);
        showCopper();
        return true;
    }
    piece->identified = true;
    workshop::readPieceValues(*params, piece.get());
    workshop::resortPiece(piece);

    if (piece->quality == 40) {
        eng::Sprite* effect = eng::Sprite::create();
        effect->setPosition(frame.imgEquip->getPosition());
        frame.imageBg->addChild(effect, kEffectZ, kEffectTag);
        // The layer may be closed while the animation runs, so the closing action holds it weakly
        // and does nothing once it is gone.
        eng::WeakRef<EQIdentifyLayer> self(this);
        effect->runAction(eng::Sequence::create(getUpgradeAniWithType(40), eng::CallFunc::create([self] {
            if (self) self->removeEffect(kEffectTag);
        })));
    }

    UserInfo::getInstance()->resGetOrConsume(workshop::kCopperRes, -price);
    showCopper();
    frame.showBaseValues(*piece);

    frame.replaceLargeIcon(*piece);
    // The grid is not refilled, so the cell keeps its place and its tag and gets the revealed icon
    // as a child.
    if (EquipmentProductButton* shown = EquipmentProductButton::create(piece.get())) {
        shown->setAnchorPoint(eng::Vec2(0, 0));
        cell->addChild(shown, kIconInCellZ);
    }
    if (GuideStep::isAt(kGuideCode)) guideOnScene(206, "guide_to_zbjd10");
    return true;
}

// Called by the last action of the effect's own sequence; an effect that has already been removed
// is simply skipped.
void EQIdentifyLayer::removeEffect(int tag) {
    eng::Node* effect = frame.imageBg->getChildByTag(tag);
    if (!effect) return;
    effect->stopAllActions();
    effect->removeFromParentAndCleanup(true);
}

void EQIdentifyLayer::guide(eng::Node* parent, int step, const eng::Vec2& hole, const char* textKey, bool girl,
                            int zOrder) {
    GuideStep::show(parent, kGuideTag, step, this, toucheventselector(EQIdentifyLayer::clipCallBack), hole, textKey,
                    girl, zOrder);
}

void EQIdentifyLayer::guideOnScene(int step, const char* textKey) {
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // The hole lies 20 to the right of the centre: a window of 640 by 960 gives (340, 480).
    guide(runningScene(), step, eng::Vec2(win.width / 2 + 20, win.height / 2), textKey, true, kGuideSceneZ);
}

// The steps run from the first piece's id to 200 (identify), then 206, 207, 208 and 205 (close).
// Step 206 is shown by the reply to the identification, not from here.
void EQIdentifyLayer::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType) {
    auto* step = dynamic_cast<eng::Node*>(sender);
    if (!step) return;
    const int tag = step->getTag();
    eng::Scene* scene = runningScene();
    eng::Node* menu = scene ? scene->getChildByTag(kTopMenuTag) : nullptr;
    // The overlay may hang on the scene's top menu, on this layer or on the scene itself. The
    // first place that has it is cleared before the next step is shown under the same tag.
    if (menu && menu->getChildByTag(kGuideTag)) GuideStep::dismiss(menu, kGuideTag);
    else if (getChildByTag(kGuideTag)) GuideStep::dismiss(this, kGuideTag);
    else if (scene) GuideStep::dismiss(scene, kGuideTag);

    const std::vector<EquipmentProductPtr> pieces = DataCacheManager::getInstance()->getNotIdentifiedEquipmentProducts();
    if (!pieces.empty() && pieces.front()->id == tag) {
        // Stands in for the player's tap on the cell, so that step 200 finds a piece selected.
        if (guidedButton_) btnEQSelectedEvent(guidedButton_.get(), eng::ui::TOUCH_EVENT_ENDED);
        guide(this, 200, eng::Vec2(350, 640), "guide_to_zbjd3", false, GuideStep::kZOrder);
        return;
    }
    switch (tag) {
    case 200: identify(); break;
    case 205: {
        // Closing may drop the last reference to the layer while this method is still running;
        // keep holds it to the end of the block.
        eng::RefPtr<EQIdentifyLayer> keep(this);
        if (auto* city = scene ? dynamic_cast<InnerCity2*>(scene->getChildByTag(kInnerCityTag)) : nullptr)
            city->freshClipGuide();
        btnCloseCallBack(closeButton, eng::ui::TOUCH_EVENT_ENDED);
        break;
    }
    case 206: guideOnScene(207, "guide_to_zbjd11"); break;
    case 207: guideOnScene(208, "guide_to_zbjd12"); break;
    case 208: guide(this, 205, eng::Vec2(570, 150), "guide_to_close", false, GuideStep::kZOrder); break;
    default: break;
    }
}
