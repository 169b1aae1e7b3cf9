/*
 * Turns a tap on a prop cell into a use request and brings the reply back into the grid. The tap
 * selects a cell whose tag is the prop id; the use button plans from the prop's type and either
 * sends at once or opens a number picker, whose callbacks end in sendUse. useCount must be set
 * before sendUse, which notes the prop and manor ids. usePropCallBack works from these three
 * fields, so they have to keep their values until the reply arrives. During the guide,
 * clipCallBack drives the same handlers as a tap.
 */
#include "equipment/PackageProp.h"

#include "core/DataCacheManager.h"
#include "core/MyListener.h"
#include "core/TextTable.h"
#include "equipment/PackageTab2.h"
#include "equipment/PropUse.h"
#include "equipment/RadioProp.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "platform/engine/Director.h"
#include "platform/ui/ImageView.h"
#include "ui/BaseLayer.h"
#include "ui/ClippingGuide.h"
#include "ui/InputNumber.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "worldmap/MainScene.h"

namespace {

constexpr int kBroadcastZOrder = 5000;
constexpr int kPickerZOrder = 10000;
constexpr float kIconWidth = 80;

eng::Scene* runningScene() { return eng::Director::getInstance()->getRunningScene(); }

// The manor screen when it is the running scene's main layer; a tag-103 child of another kind is
// logged and does not count.
ManorLayer2* shownManorScreen() {
    eng::Scene* scene = runningScene();
    eng::Node* node = scene ? scene->getChildByTag(kManorTag) : nullptr;
    if (!node) return nullptr;
    auto* manor = dynamic_cast<ManorLayer2*>(node);
    if (!manor) eng::log("bag: the running scene's child %d is not the manor screen", kManorTag);
    return manor;
}

}  // namespace

PackageProp::PackageProp() : grid(kItemGridStyles[kGridPackageProp]) {}
PackageProp::~PackageProp() = default;


bool PackageProp::init() {
    if (!eng::Layer::init()) return false;
    eng::ui::Widget* root = g_loadScreenLayout(this, "new/packageprop.json");
    grid.setUp(root, this, pagevieweventselector(PackageProp::pageViewEvent));

    listView = g_layoutChild<eng::ui::ListView>(grid.contentLayer, "listView1");
    // The description goes into the list's first item. Later code relies on detailText being set,
    // so a list without a text there gets a new one appended.
    detailText = dynamic_cast<eng::ui::Text*>(listView->getItem(0));
    if (!detailText) {
        eng::log("layout new/packageprop.json: listView1 has no text item");
        detailText = eng::ui::Text::create();
        listView->pushBackCustomItem(detailText);
    }
    useButton = g_layoutChild<eng::ui::Button>(grid.contentLayer, "btnUse");
    useButton->setTag(kUseButtonTag);
    useButton->addTouchEventListener(this, toucheventselector(PackageProp::buttonCallBackEvent));

    useCount = 0;
    grid.pageIndex = 0;
    showProp();
    return true;
}

void PackageProp::onEnter() {
    eng::Layer::onEnter();
    if (!GuideStep::isAt("JZJZ")) return;
    const eng::Size win = eng::Director::getInstance()->getWinSize();
    // This first step hangs on the running scene, while clipCallBack puts the following ones on
    // the bag window. clipCallBack switches on the step number given here.
    GuideStep::show(runningScene(), kGuideTag, 107, this, toucheventselector(PackageProp::clipCallBack),
                    eng::Vec2(win.width / 2 + 20, win.height / 2), "guide_to_jzjz12", true);
}

eng::ui::Widget* PackageProp::getPicWithTwoLine(const UserPro* stack, int x, int y) {
    PropertyPtr prop = stack ? stack->getProperty() : nullptr;
    if (stack && !prop) eng::log("bag: prop %d is not in the catalogue", stack->prop_id);
    // Without a stack the id falls back to 0 and the path becomes new/pic/prop/0.png, so the
    // caller still gets an image view.
    const int id = stack ? stack->prop_id : 0;
    const bool skill = prop && prop->type == 25;
    auto* icon = eng::ui::ImageView::create((skill ? "new/pic/skill/" : "new/pic/prop/") + std::to_string(id) + ".png");
    icon->setName("icon");
    icon->setAnchorPoint(eng::Vec2(0, 0));
    icon->setPosition(eng::Vec2(static_cast<float>(x), static_cast<float>(y)));
    // A missing picture has no width to scale by.
    const float width = icon->getContentSize().width;
    // Pictures of different sizes come out equally wide: one 160 wide is scaled by 0.5, one 40
    // wide by 2.
    icon->setScale(width > 0 ? kIconWidth / width : 1.0f);
    return icon;
}

ItemGrid::Cell PackageProp::cellOf(UserPro* stack, const eng::Vec2& at) {
    PropertyPtr prop = stack->getProperty();
    // A prop missing from the catalogue still gets a cell, with an empty name.
    return ItemGrid::Cell{stack->prop_id, getPicWithTwoLine(stack, static_cast<int>(at.x), static_cast<int>(at.y)),
                          prop ? prop->name : "", stack->count};
}

void PackageProp::showProp() {
    const std::vector<UserProPtr> stacks = DataCacheManager::getInstance()->userPropertyList;
    grid.build(
        static_cast<int>(stacks.size()),
        [&](int place, const eng::Vec2& at) { return cellOf(stacks[static_cast<size_t>(place)].get(), at); },
        this, toucheventselector(PackageProp::propSelectCallBackEvent));
    // The build makes new cells, so the guide's target has to be taken afresh after it; outside
    // the guide step it is cleared.
    guideCell.reset(GuideStep::isAt("JZJZ") ? grid.firstCell() : nullptr);
}

void PackageProp::rebuild() {
    grid.rememberPage();
    showProp();
}

void PackageProp::pageViewEvent(eng::Ref*, eng::ui::PageViewEventType type) { grid.turned(type); }

void PackageProp::propSelectCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* cell = dynamic_cast<eng::ui::Button*>(sender);
    if (type != eng::ui::TOUCH_EVENT_ENDED || !cell) return;
    grid.select(cell);
    PropertyPtr prop = DataCacheManager::getInstance()->getProperty(cell->getTag());
    detailText->setString(prop ? prop->info : "");
}

PackageTab2* PackageProp::bagWindow() const {
    eng::Node* node = getParent();
    // getParent gives the first of the three levels and the loop climbs the other two, stopping
    // early when a node has no parent. The page joins the window only after its creation, so a
    // call during init would find nothing.
    for (int up = 0; node && up < 2; ++up) node = node->getParent();
    auto* window = dynamic_cast<PackageTab2*>(node);
    if (!window) eng::log("prop page: not inside the bag window");
    return window;
}

void PackageProp::buttonCallBackEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED || sender != useButton) return;
    eng::ui::Button* cell = grid.selected();
    if (!cell) {
        g_addPopBox(g_getText("public_pls_select_pro"), true);
        return;
    }
    DataCacheManager* cache = DataCacheManager::getInstance();
    UserProPtr stack = cache->getUserPropertyByProId(cell->getTag());
    PropertyPtr prop = cache->getProperty(cell->getTag());
    if (!stack || !prop) {
        eng::log("prop page: prop %d is no longer owned or not in the catalogue", cell->getTag());
        return;
    }
    const PropUsePlan plan = planPropUse(prop->type, prop->id);
    ManorLayer2* manor = nullptr;
    // The manor is demanded before the picker opens, so the player is not asked for a number in
    // vain. sendUse checks again, as the screen can have changed by the time the number is
    // confirmed.
    if (plan.onManorScreen) {
        manor = shownManorScreen();
        if (!manor) {
            g_addPopBox(g_getText("please_to_manor"), true);
            return;
        }
    }
    switch (plan.action) {
    case PropUseAction::OnAHero: g_addPopBox(g_getText("please_to_sw"), true); return;
    case PropUseAction::CannotUse: g_addPopBox(g_getText("prop_is_not_use"), true); return;
    case PropUseAction::UseAtOnce:
        // A use without a picker counts as one. This has to be set before sending, because the
        // reply takes useCount props from the stack.
        useCount = 1;
        sendUse(plan.command, true);
        return;
    case PropUseAction::Broadcast: {
        PackageTab2* window = bagWindow();
        RadioProp* dialog = window ? RadioProp::create() : nullptr;
        if (!dialog) return;
        useCount = 1;
        window->addNestedScreen(dialog, kBroadcastZOrder);
        return;
    }
    case PropUseAction::AskNumber: break;
    }

    const std::string cmd = plan.command;
    // The picker calls back with a node alone, so the choice of method has to carry the command.
    // One not named below falls to use_other, so a new command needs its own branch here.
    eng::SEL_CallFuncN callback = callfuncN_selector(PackageProp::getNumCallBackOther);
    if (cmd == "user_pro.use_auto_build") callback = callfuncN_selector(PackageProp::getNumAutoBuildCallBack);
    else if (cmd == "user_pro.use_user") callback = callfuncN_selector(PackageProp::getNumCallBack15);
    else if (cmd == "user_pro.use_res") callback = callfuncN_selector(PackageProp::getNumCallBack40);
    else if (cmd == "user_pro.use_box") callback = callfuncN_selector(PackageProp::getNumCallBack50);
    else if (cmd == "user_pro.use_coin") callback = callfuncN_selector(PackageProp::getNumCallBack55);
    PackageTab2* window = bagWindow();
    InputNumber* picker = window ? InputNumber::create() : nullptr;
    if (!picker) return;
    picker->setParams(this, callback, g_getText("use_prop_num"), stack->count, plan.startAtOne ? 1 : stack->count);
    window->addChild(picker, kPickerZOrder);
}

void PackageProp::sendUse(const std::string& cmd, bool withManor) {
    eng::ui::Button* cell = grid.selected();
    if (!cell) {
        eng::log("prop page: no prop selected for %s", cmd.c_str());
        return;
    }
    eng::VariantMap params;
    params["pro_id"] = cell->getTag();
    // Cleared first, so that a use without a manor does not carry an earlier manor's id into its
    // reply.
    useManorId_ = 0;
    if (withManor) {
        ManorLayer2* manor = shownManorScreen();
        if (!manor) {
            g_addPopBox(g_getText("please_to_manor"), true);
            return;
        }
        params["manor_id"] = manor->manorId;
        useManorId_ = manor->manorId;
    }
    // The at-once commands use_lb and use_bingfu send a manor and no num, use_auto_build sends
    // both, and the others send num alone.
    if (cmd == "user_pro.use_auto_build" || !withManor) params["num"] = useCount;
    usePropId_ = cell->getTag();
    MyListener::getInstance()->sendExtensionMessage(cmd, &params, this, reply_selector(PackageProp::usePropCallBack),
                                                    true);
}

void PackageProp::pickedNumber(eng::Node* sender, const char* cmd, bool withManor) {
    if (!sender) return;
    // The picker hands over the chosen number as the sender's tag.
    useCount = sender->getTag();
    sendUse(cmd, withManor);
}

void PackageProp::getNumCallBack15(eng::Node* sender) { pickedNumber(sender, "user_pro.use_user", false); }
void PackageProp::getNumCallBack40(eng::Node* sender) { pickedNumber(sender, "user_pro.use_res", false); }
void PackageProp::getNumCallBack50(eng::Node* sender) { pickedNumber(sender, "user_pro.use_box", false); }
void PackageProp::getNumCallBack55(eng::Node* sender) { pickedNumber(sender, "user_pro.use_coin", false); }
void PackageProp::getNumCallBackOther(eng::Node* sender) { pickedNumber(sender, "user_pro.use_other", false); }
void PackageProp::getNumAutoBuildCallBack(eng::Node* sender) { pickedNumber(sender, "user_pro.use_auto_build", true); }

// False means the reply is for a command outside the prop uses. True means it was dealt with, even
// when showReplyMessage reports a message and nothing is applied.
bool PackageProp::usePropCallBack(eng::VariantMap* reply) {
    if (!reply || !isPropUseCommand(eng::vString(*reply, "cmd"))) return false;
    const eng::VariantMap* params = BaseLayer::replyParams(reply, eng::vString(*reply, "cmd"));
    if (BaseLayer::showReplyMessage(*params)) return true;
    // The cache has to change first, so that the count read below is the one after the use.
    updateMemory(reply);

    UserProPtr stack = DataCacheManager::getInstance()->getUserPropertyByProId(usePropId_);
    eng::ui::Button* cell = grid.selected();
    // While some of the stack is left and its cell is still selected, only the count text changes:
    // 5 owned and 2 used shows 3. Using all 5 removes the stack, and the rebuild takes its cell
    // away.
    if (stack && stack->count > 0 && cell && cell->getTag() == usePropId_) {
        if (auto* count = dynamic_cast<eng::ui::Text*>(cell->getChildByTag(grid.style.countLabelTag)))
            count->setString(std::to_string(stack->count));
    } else {
        rebuild();
    }
    if (GuideStep::isAt("JZJZ")) guideToManor();
    return true;
}

void PackageProp::updateMemory(eng::VariantMap* reply) {
    if (!reply) return;
    const std::string cmd = eng::vString(*reply, "cmd");
    const eng::VariantMap* params = BaseLayer::replyParams(reply, cmd);
    g_addPopBox(applyPropUse(cmd, *params, usePropId_, useCount, useManorId_), true);
}

void PackageProp::guideToManor() {
    PackageTab2* window = bagWindow();
    DataCacheManager* cache = DataCacheManager::getInstance();
    ManorLayer2* manor = shownManorScreen();
    if (manor && !cache->manorList.empty()) {
        g_currentSelectedCity.setId(cache->manorList.front()->city_id);
        manor->freshClipGuide();
    } else {
        eng::log("guide JZJZ: no manor screen or no manor to hand the guide to");
    }
    // Closing comes last, after the manor screen has taken over the guide.
    if (window) window->btnCloseCallBack(window->closeButton, eng::ui::TOUCH_EVENT_ENDED);
}

void PackageProp::clipCallBack(eng::Ref* sender, eng::ui::TouchEventType type) {
    auto* step = dynamic_cast<eng::Node*>(sender);
    if (!step) return;
    PackageTab2* window = bagWindow();
    if (window && window->getChildByTag(kGuideTag)) GuideStep::dismiss(window, kGuideTag);
    else GuideStep::dismiss(runningScene(), kGuideTag);

    // Guide positions assume a column 640 wide in the middle of the screen: at a width of 960,
    // left is 160 and the use step points at x 655.
    const float left = (eng::Director::getInstance()->getWinSize().width - 640) / 2;
    const auto showUseStep = [&] {
        GuideStep::show(window, kGuideTag, 102, this, toucheventselector(PackageProp::clipCallBack),
                        eng::Vec2(left + 495, 260), "guide_to_use");
    };
    switch (step->getTag()) {
    case 107:
        // With an empty bag there is no cell to point at: straight on to the use button.
        if (guideCell) {
            GuideStep::show(window, kGuideTag, 20, this, toucheventselector(PackageProp::clipCallBack),
                            eng::Vec2(left + 150, 735), "guide_to_jzjz1");
        } else {
            showUseStep();
        }
        break;
    case 20:
        // The cell is held weakly, since a rebuild between the two steps can have replaced it. The
        // touch type is passed on, so the cell is selected only by an ended touch.
        if (eng::ui::Button* cell = guideCell.get()) propSelectCallBackEvent(cell, type);
        showUseStep();
        break;
    case 102: buttonCallBackEvent(useButton, type); break;
    default: break;
    }
}
