/*
 * Lists the player's manors and moves the chosen one into the selected city for silver. init()
 * asks for the list, and the reply fills the rows and the price. A touch that yields a row leads
 * to a question box, whose callback manorMove() sends the request. Each row's tag is a manor id,
 * which links the list to the cache, and movingId_ carries that id from the request to its reply,
 * where cache, silver and scene change in turn.
 */
#include "manor/ManorMigrate.h"

#include <charconv>

#include "core/DataCacheManager.h"
#include "core/SafeFormat.h"
#include "core/TextTable.h"
#include "core/UserInfo.h"
#include "platform/engine/Director.h"
#include "ui/PopupFunctions.h"
#include "ui/ScreenLayout.h"
#include "ui/StandInScreen.h"
#include "worldmap/WorldMap2.h"

namespace {

constexpr int kSilver = RES_SILVER;

// The price the text shows; a text that is no whole number costs nothing, with a log line.
int shownPrice(const std::string& text) {
    int price = 0;
    const char* end = text.data() + text.size();
    auto [last, error] = std::from_chars(text.data(), end, price);
    // The whole text must be used up: "120" gives 120, while "12a" stops at the letter, so last
    // differs from end. An empty text or a number too large for int sets error.
    if (error != std::errc() || last != end || price < 0) {
        eng::log("manor.move: price \"%s\" is no amount, none consumed", text.c_str());
        return 0;
    }
    return price;
}

} // namespace

ManorPtr g_placeManor(int manorId, int cityId) {
    DataCacheManager* cache = DataCacheManager::getInstance();
    ManorPtr manor = cache->getManorById(manorId);
    if (!manor) return cache->createManor(manorId, cityId);
    manor->city_id = cityId;
    return manor;
}

eng::Scene* ManorMigrate::scene() { return g_sceneHolding(create()); }

bool ManorMigrate::init() {
    if (!BaseLayer::init()) return false;
    frame = loadFramedLayout("new/manormigrate.json");
    listView1 = g_layoutChild<eng::ui::ListView>(frame, "listView1");
    btnConfirm = g_layoutChild<eng::ui::Button>(frame, "btnConfirm");
    btnConfirm->setTag(kConfirmTag);
    btnConfirm->addTouchEventListener(this, toucheventselector(ManorMigrate::btnEndTouchEvent));
    // The default price stands until a reply brings need_silver.
    priceText = eng::ui::Text::create(std::to_string(kDefaultPrice), "", 24);
    priceText->setName("txtPrice");
    priceText->setPosition(eng::Vec2(127, 195));
    frame->addChild(priceText, 100);
    // Attached before the request goes out, because the reply handler fills these rows.
    rows.attach(listView1);
    askManors();
    return true;
}

void ManorMigrate::askManors() {
    sendRequest("manor.normal", {}, reply_selector(ManorMigrate::manorNormalCallback));
}

void ManorMigrate::btnEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type) {
    if (type != eng::ui::TOUCH_EVENT_ENDED) return;
    // Rows and the confirm button share this handler; a null row ends it without a question.
    eng::ui::Widget* row = rows.rowToActOn(sender, btnConfirm, "select_manor");
    if (!row) return;
    ManorPtr manor = DataCacheManager::getInstance()->getManorById(row->getTag());
    if (!manor) {
        // The listed manor is no longer cached, so the selection is cleared and a fresh list is
        // asked for.
        rows.select(nullptr);
        g_addPopBox(g_getText("manor_not_exist"), true);
        askManors();
        return;
    }
    CityPtr city = g_currentSelectedCity.get();
    g_addWarnBox(g_formatString(g_getText("is_sure_move_maner"), {manor->name, city ? city->name : ""}), this,
                 callfuncN_selector(ManorMigrate::manorMove), 0);
}

void ManorMigrate::manorMove(eng::Node*) {
    // Read again here, since the selection may have been lost while the box was open.
    eng::ui::Widget* row = rows.selected();
    if (!row) return;
    // Stored because the reply handler takes the id from here and not from the selection, which
    // may change meanwhile.
    movingId_ = row->getTag();
    eng::VariantMap p;
    p["manor_id"] = eng::Variant(movingId_);
    p["city_id"] = eng::Variant(g_currentSelectedCity.id());
    sendRequest("manor.move", p, reply_selector(ManorMigrate::manorMoveCallback));
}

bool ManorMigrate::manorNormalCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.normal");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    if (params->count("need_silver")) priceText->setString(eng::vString(*params, "need_silver"));
    const eng::VariantList& manors = eng::vList(*params, "manor_array");
    const std::vector<eng::ui::Widget*> filled = rows.refill(manors.size());
    // Runs over the rows made by refill(); row i belongs to entry i of the server's list.
    for (size_t i = 0; i < filled.size(); ++i) {
        const eng::VariantMap& manor = manors[i].asMap();
        eng::ui::Widget* row = filled[i];
        eng::Node* part = TemplateRows::madePart(row);
        g_addRowText(part, eng::vString(manor, "cityName"), eng::Vec2(80, 20), 20);
        g_addRowText(part, eng::vString(manor, "name"), eng::Vec2(300, 20), 20);
        // btnEndTouchEvent() and manorMove() read the manor id back from this tag.
        row->setTag(eng::vInt(manor, "id"));
        row->addTouchEventListener(this, toucheventselector(ManorMigrate::btnEndTouchEvent));
    }
    return true;
}

bool ManorMigrate::manorMoveCallback(eng::VariantMap* reply) {
    const eng::VariantMap* params = replyParams(reply, "manor.move");
    if (!params) return false;
    if (showReplyMessage(*params)) return true;
    g_addPopBox(g_getText("move_success"), true);
    // The manor moves as it is: its name, recruits, troops, prop and automatic building stay.
    g_placeManor(movingId_, g_currentSelectedCity.id());
    // The label is the source of the price, so the player pays what was shown: "100" books -100
    // silver.
    UserInfo::getInstance()->resGetOrConsume(kSilver, -shownPrice(priceText->getString()));
    eng::Director::getInstance()->replaceScene(WorldMap2::createScene(0));
    return true;
}
