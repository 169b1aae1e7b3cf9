/*
 * Lists the destroyed manors the server reports and has the chosen one rebuilt in the selected
 * city. init asks for "manor.destoried", and the reply fills the counters and one row per manor,
 * with the manor's id kept as the row's tag. A press leads through a confirmation box to
 * manorRebuild, which reads that tag and sends "manor.rebuild". The id and name are copied into
 * members when the request goes out, so the reply handler works from them and not from the row
 * selection.
 */
#include "manor/ReBuildManor.h"

#include <algorithm>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "manor/ManorLayer2.h"
#include "manor/ManorMigrate.h"
#include "platform/engine/Director.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"

eng::Scene* ReBuildManor::scene() { return g_sceneHolding(create()); }

bool ReBuildManor::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/rebuildmanor.json");
    listView1 = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    txtRebulidNum = g_layoutChild<eng::ui::Text>(frame, "txtRebulidNum");
    txtBefreeNum = g_layoutChild<eng::ui::Text>(frame, "txtBefreeNum");
    btnRebuild = g_layoutChild<eng::ui::Button>(frame, "btnRebuild");
    btnRebuild->setTag(kRebuildTag);
    btnRebuild->addTouchEventListener(this, toucheventselector(ReBuildManor::btnEndTouchEvent));
    // Both counters read 0 until the reply comes, and stay so if it carries no "rebuild_times".
    for (eng::ui::Text* t : {txtRebulidNum, txtBefreeNum}) t->setString("0");
    rows.attach(listView1);
    sendRequest("manor.destoried", {}, reply_selector(ReBuildManor::manorDestoryCallBack));
    return true;
}

// Goes from the row to its made part by name, then to the text tagged kNameTag. A missing row,
// part or text gives an empty string instead of a crash.
std::string ReBuildManor::rowName(eng::ui::Widget* row) {
    eng::Node* part = row ? row->getChildByName(TemplateRows::kMadeName) : nullptr;
    auto* name = part ? dynamic_cast<eng::ui::Text*>(part->getChildByTag(kNameTag)) : nullptr;
    return name ? name->getString() : "";
}

void ReBuildManor::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    eng::ui::Widget* row = rows.rowToActOn(sender, btnRebuild, "select_rebuild_maner");
    if (!row) return;
    g_addWarnBox(g_formatString(g_getText("is_rebuild_maner"), {rowName(row)}), this,
                 callfuncN_selector(ReBuildManor::manorRebuild), 0);
}

// The box's callback brings no row, so the selection is read again here; with nothing selected no
// request is sent.
void ReBuildManor::manorRebuild(eng::Node*) {
    eng::ui::Widget* row = rows.selected();
    if (!row) return;
    rebuildingId_ = row->getTag();
    rebuildingName_ = rowName(row);
    eng::VariantMap p;
    p["manor_id"] = eng::Variant(rebuildingId_);
    p["city_id"] = eng::Variant(g_currentSelectedCity.id());
    sendRequest("manor.rebuild", p, reply_selector(ReBuildManor::manorRebuildCallBack));
}

bool ReBuildManor::manorDestoryCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.destoried");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (params->count("rebuild_times")) {
        const int times = eng::vInt(*params, "rebuild_times");
        txtRebulidNum->setString(std::to_string(times));
        // The subtraction runs in long long so that an extreme count cannot overflow int. 3
        // rebuilds leave 10 - 3 = 7 free; 12 give -2, shown as 0.
        txtBefreeNum->setString(std::to_string(std::max(0, g_clampedInt(static_cast<long long>(kFreeRebuilds) - times))));
    }
    const eng::VariantList& manors = eng::vList(*params, "manor_array");
    const std::vector<eng::ui::Widget*> filled = rows.refill(manors.size());
    for (size_t i = 0; i < filled.size(); ++i) {
        const eng::VariantMap& manor = manors[i].asMap();
        eng::ui::Widget* row = filled[i];
        eng::Node* part = TemplateRows::madePart(row);
        g_addRowText(part, eng::vString(manor, "cityName"), eng::Vec2(30, 95), 20);
        // The tag is how rowName finds this text among the others in the part.
        g_addRowText(part, eng::vString(manor, "name"), eng::Vec2(130, 95), 20)->setTag(kNameTag);
        g_addRowText(part, eng::vString(manor, "time"), eng::Vec2(270, 95), 20);
        auto* info = eng::ui::Text::create(eng::vString(manor, "building_info"), "", 18);
        // The text starts at x 10, so a width 10 less than the row's ends it at the row's right
        // edge: a row 400 wide gives 390.
        info->setTextAreaSize(eng::Size(row->getContentSize().width - 10, 85));
        info->setAnchorPoint(eng::Vec2(0, 1));
        info->setPosition(eng::Vec2(10, 95));
        part->addChild(info);
        // manorRebuild sends this tag as "manor_id".
        row->setTag(eng::vInt(manor, "id"));
        row->addTouchEventListener(this, toucheventselector(ReBuildManor::btnEndTouchEvent));
    }
    return true;
}

bool ReBuildManor::manorRebuildCallBack(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.rebuild");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_formatString(g_getText("rebuild_success"), {rebuildingName_}), true);
    // Rebuilt in the selected city, whatever city its row named; a record already cached under the
    // id is moved there rather than doubled.
    g_placeManor(rebuildingId_, g_currentSelectedCity.id());
    eng::Director::getInstance()->replaceScene(ManorLayer2::scene(rebuildingId_, false));
    // The manor scene has just asked for "manor.info"; false leaves its handler pending.
    return false;
}
