// The replies of the nine building commands and the "system.auto_build" push, one row each.
#include <functional>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "manor/ManorLayer2.h"
#include "platform/base/Log.h"
#include "ui/ClippingGuide.h"
#include "ui/PopupFunctions.h"

namespace {

// What one reply works on: the layer, its params and the cached manor (may be null).
struct BuildReply {
    ManorLayer2& layer;
    const eng::VariantMap& params;
    ManorPtr manor;

    // Reads selectedPlace when the reply is handled, not when the request went out. Null when the
    // table has no such place, so the rows test it before use.
    ManorBuilding* selected() const { return layer.place(layer.selectedPlace); }
    // Busy count of an existing manor; it never goes below 0.
    void busy(int delta) const {
        if (!manor) return;
        if (delta > 0)
            manor->queue = g_clampedInt(static_cast<long long>(manor->queue) + delta);
        else if (manor->queue > 0)
            manor->queue -= 1;
    }
    // The price of the next level, chosen by the place's present kind: kind 10 at level 3 pays for
    // level 4, 12 * 16 / 5 = 38 of each resource.
    int need(const ManorBuilding& p) const {
        return p.getBuildingType(layer.kinds).getNeedResource(g_clampedInt(p.lvl + 1LL));
    }
    // Food, wood and iron alike.
    void pay(int amount) const {
        UserInfo* u = UserInfo::getInstance();
        // The sign gives the direction: startWork passes a negative amount to charge,
        // "manor_b.stop" a positive one to refund.
        for (int res : {RES_FOOD, RES_WOOD, RES_IRON}) u->resGetOrConsume(res, amount);
    }
    // Price and duration are both taken at lvl + 1, so bId and lvl must already be right and lvl
    // must still be the old level; it rises when the work is finished, not here.
    void startWork(ManorBuilding& p) const {
        pay(-need(p));
        p.isBuild = true;
        p.endT = g_serverTimePlus(p.getBuildingType(layer.kinds).getNeedTime(g_clampedInt(p.lvl + 1LL), layer.timeReduction()));
    }
    void upgrade(ManorBuilding& p) const {
        startWork(p);
        layer.changeBuildingStatus(ManorLayer2::kPlaceTagBase + p.pos, true, 0);
        busy(+1);
    }
    void finish(ManorBuilding& p) const {
        p.isBuild = false;
        p.endT = 0;
        // Raised before the node is updated, so that the badge gets the new number.
        p.lvl = g_clampedInt(p.lvl + 1LL);
        layer.changeBuildingStatus(ManorLayer2::kPlaceTagBase + p.pos, false, p.lvl);
        busy(-1);
    }
    void gainExperience() const { UserInfo::getInstance()->gainExperience(eng::vInt(params, "experi")); }
    void redraw(const ManorBuilding& p) const { layer.createBuildingNode(&p); }
    void guideTimerIf(bool when) const {
        // Leaves the guide step to the scheduler instead of running it inside the reply handler.
        if (when) layer.scheduleOnce(schedule_selector(ManorLayer2::initTimerOnce), 0.f);
    }
    // The places of "mb_poss" (comma-separated); numbers outside 1..20 are skipped with a line.
    std::vector<ManorBuilding*> listedPlaces() const {
        std::vector<ManorBuilding*> out;
        const eng::Variant* v = eng::vfind(params, "mb_poss");
        if (!v) return out;
        // A single place may arrive as a number instead of text; 7 and "7" both end as one piece.
        const std::string text = v->isNumber() ? std::to_string(v->asInt()) : v->asString();
        for (const std::string& piece : g_splitString(text, ',')) {
            // A stray comma, as in "3,5,", leaves an empty piece, which is dropped without a log
            // line.
            if (piece.empty()) continue;
            const int pos = g_strToInt(piece);
            ManorBuilding* p = layer.place(pos);
            if (!p) {
                eng::log("manor: \"mb_poss\" entry \"%s\" is not a place", piece.c_str());
                continue;
            }
            // The pointers stay good while a row works through the list, since std::map does not
            // move its elements and no row adds or erases places.
            out.push_back(p);
        }
        return out;
    }
};

using Row = std::function<void(const BuildReply&)>;

// Built on the first call and shared afterwards. The rows capture nothing; what they need comes in
// through BuildReply.
const std::map<std::string, Row>& replyTable() {
    static const std::map<std::string, Row> table = {
        {"manor_b.moment_complete_build",
         [](const BuildReply& r) {
             // The price comes from the reply and is charged even when the selected place is not
             // found.
             UserInfo::getInstance()->pay(RES_SILVER, eng::vInt(r.params, "need_silver"));
             if (ManorBuilding* p = r.selected()) r.finish(*p);
         }},
        {"manor_b.moment_complete_build_batch",
         [](const BuildReply& r) {
             UserInfo::getInstance()->pay(RES_SILVER, eng::vInt(r.params, "need_silver"));
             // One silver sum covers the whole batch, while each listed place is finished and
             // gives back its queue slot on its own.
             for (ManorBuilding* p : r.listedPlaces()) r.finish(*p);
         }},
        {"manor_b.develope",
         [](const BuildReply& r) {
             UserInfo::getInstance()->pay(RES_GOLD, eng::vInt(r.params, "need_gold"));
             if (ManorBuilding* p = r.selected()) {
                 p->bId = kEmptyLand;
                 r.redraw(*p);
             }
         }},
        {"manor_b.remove",
         [](const BuildReply& r) {
             if (ManorBuilding* p = r.selected()) {
                 p->bId = kEmptyLand;
                 p->id = 0;
                 // The level matters beyond the picture: timeReduction reads the level of place 6,
                 // so removing that building ends its shortening of later works.
                 p->lvl = 0;
                 r.redraw(*p);
             }
         }},
        {"manor_b.stop",
         [](const BuildReply& r) {
             ManorBuilding* p = r.selected();
             if (p) {
                 // Half the price of the interrupted level, truncated: 37 gives back 18. It has to
                 // come before bId is reset below, because the kind selects the price formula.
                 r.pay(static_cast<int>(r.need(*p) * 0.5));
                 p->isBuild = false;
                 p->endT = 0;
                 // Level 0 here means "leave the badge alone": a stopped upgrade goes on showing
                 // the level it had.
                 r.layer.changeBuildingStatus(ManorLayer2::kPlaceTagBase + p->pos, false, 0);
                 r.busy(-1);
                 // Still at level 0, the building was never completed, so the place turns back
                 // into empty land. From level 1 on the building stays.
                 if (p->lvl == 0) {
                     p->bId = kEmptyLand;
                     r.redraw(*p);
                 }
             }
             if (eng::vfind(r.params, "experi")) r.gainExperience();
         }},
        {"manor_b.upgrade",
         [](const BuildReply& r) {
             if (ManorBuilding* p = r.selected()) r.upgrade(*p);
             r.gainExperience();
             r.guideTimerIf(GuideStep::isAt("JZJZ"));
         }},
        {"manor_b.batch_upgrade",
         [](const BuildReply& r) {
             // Each place pays its own price and takes its own queue slot.
             for (ManorBuilding* p : r.listedPlaces()) r.upgrade(*p);
             r.gainExperience();
         }},
        {"manor_b.build",
         [](const BuildReply& r) {
             if (ManorBuilding* p = r.selected()) {
                 p->id = eng::vInt(r.params, "mb_id");
                 // The kind picked in the ring. It is set together with the level before
                 // startWork, which derives price and duration from both.
                 p->bId = r.layer.lastRingAction;
                 p->lvl = 0;
                 r.startWork(*p);
                 // Drawn after startWork has set isBuild, so the new node gets the work animation
                 // without a call to changeBuildingStatus.
                 r.redraw(*p);
                 r.busy(+1);
             }
             r.gainExperience();
             const ManorBuilding* eleven = r.layer.place(11);
             r.guideTimerIf(GuideStep::isAt("JZJZ") && eleven && eleven->bId != kEmptyLand);
         }},
    };
    return table;
}

}  // namespace

// Returns true once the reply is dealt with, which includes a refusal: a non-empty "message" is
// shown and neither the places nor the player's resources change. A null reply or an unknown
// command returns false.
bool ManorLayer2::manorBuildServerCallback(eng::VariantMap* reply) {
    if (!reply) return false;
    std::string cmd = eng::vString(*reply, "cmd");
    // The one-key upgrade and the automatic build change places as the batch upgrade does.
    if (cmd == "manor_b.upgrade_1key" || cmd == "system.auto_build") cmd = "manor_b.batch_upgrade";
    const auto& table = replyTable();
    auto row = table.find(cmd);
    // Another command's reply leaves the slot to the building reply still under way.
    if (row == table.end()) return false;
    const eng::VariantMap& params = eng::vMap(*reply, "params");
    const std::string message = eng::vString(params, "message");
    if (!message.empty()) {
        g_addPopBox(message, true);
        return true;
    }
    // The manor is looked up afresh for each reply. If it is gone from the cache, the places are
    // still updated and only the busy count is skipped.
    row->second(BuildReply{*this, params, DataCacheManager::getInstance()->getManorById(manorId)});
    return true;
}
