#include "core/UserInfo.h"

#include <climits>

#include "core/DataCacheManager.h"
#include "core/Formulas.h"
#include "core/PlayerRecords.h"
#include "core/PluginChannel.h"
#include "platform/base/Log.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/UserDefault.h"

using eng::Variant;
using eng::VariantMap;

int g_serverSerial = 0;

UserInfo* UserInfo::getInstance() {
    // Lives for the whole process; never destroyed while the game runs.
    static UserInfo* instance = nullptr;
    if (!instance) {
        instance = new UserInfo();
        // The experience cap reads the (still empty) tuning list through this very accessor.
        instance->initInfo();
    }
    return instance;
}

UserInfo::~UserInfo() = default;

void UserInfo::initInfo() {
    push_token.clear();
    secret.clear();
    fresh_code.clear();
    client_params.clear();
    tickCount = 0;
    hasNewMail = hasNewActivity = hasTaskDone = taskAwardKnown = hasTeamInvite = false;
    max_experience = g_getTotalUserUpgrdeNeed(61) - 1;
    auto* store = eng::UserDefault::getInstance();
    g_serverSerial = store->getIntegerForKey("server_serial", 0);
    server_open_date = store->getIntegerForKey("server_open_date", 0);
}

void UserInfo::clearUserInfo() {
    std::shared_ptr<PropertyUsed> keep[] = {kmzs, xzfn, cygj, tjtz, zbmm};
    int ticks = tickCount;
    static_cast<UserInfoFields&>(*this) = UserInfoFields();
    kmzs = keep[0];
    xzfn = keep[1];
    cygj = keep[2];
    tjtz = keep[3];
    zbmm = keep[4];
    tickCount = ticks;
}

void UserInfo::reset() { static_cast<UserInfoFields&>(*this) = UserInfoFields(); }

namespace {

// Numbers and texts are read with the variant conversions; a container where a scalar belongs,
// or a missing key, leaves the field as it was.
bool isScalar(const Variant* v) {
    if (!v) return false;
    switch (v->getType()) {
    case Variant::Type::NONE:
    case Variant::Type::VECTOR:
    case Variant::Type::MAP:
    case Variant::Type::INT_KEY_MAP: return false;
    default: return true;
    }
}

class Reader {
public:
    explicit Reader(const VariantMap& m) : m_(m) {}

    // Always expected; a missing or unusable value keeps the field, with a log line.
    void req(const char* key, int& field) const {
        const Variant* v = eng::vfind(m_, key);
        if (isScalar(v)) field = v->asInt();
        else complain(key, v);
    }
    void req(const char* key, std::string& field) const {
        const Variant* v = eng::vfind(m_, key);
        if (isScalar(v)) field = v->asString();
        else complain(key, v);
    }
    // Optional with a default for absence.
    void opt(const char* key, int& field, int def) const {
        const Variant* v = eng::vfind(m_, key);
        if (!v) field = def;
        else if (isScalar(v)) field = v->asInt();
        else complain(key, v);
    }
    void opt(const char* key, std::string& field, const std::string& def) const {
        const Variant* v = eng::vfind(m_, key);
        if (!v) field = def;
        else if (isScalar(v)) field = v->asString();
        else complain(key, v);
    }
    // Optional, unchanged when absent.
    void keep(const char* key, int& field) const {
        const Variant* v = eng::vfind(m_, key);
        if (isScalar(v)) field = v->asInt();
        else if (v) complain(key, v);
    }
    void keep(const char* key, std::string& field) const {
        const Variant* v = eng::vfind(m_, key);
        if (isScalar(v)) field = v->asString();
        else if (v) complain(key, v);
    }
    // A record text, read where it stands in the reply (the lists are long), or nullptr.
    const std::string* text(const char* key) const {
        const Variant* v = eng::vfind(m_, key);
        if (const std::string* t = v ? v->textIf() : nullptr) return t;
        complain(key, v);
        return nullptr;
    }

private:
    static void complain(const char* key, const Variant* v) {
        if (!v) eng::log("game_user.info: no \"%s\", kept", key);
        else eng::log("game_user.info: \"%s\" is a %s, kept", key, eng::variantTypeName(v->getType()));
    }
    const VariantMap& m_;
};

// Fills a list afresh from its text. An empty text is an empty list; a text of which no record
// can be read is garbage, and the list held stays.
template <typename List, typename Write>
void replaceList(const char* key, List& list, const std::string& text, Write write) {
    List held;
    held.swap(list);
    write();
    if (list.empty() && text.find_first_not_of(" \t\r\n") != std::string::npos) {
        eng::log("game_user.info: no record of \"%s\" could be read, the held list kept", key);
        list.swap(held);
    }
}

} // namespace

void UserInfo::updateUserInfo(VariantMap* params) {
    if (!params) return;
    Reader r(*params);

    r.req("time", g_serverTime_sec);
    r.req("create_time", create_time);
    lastWorldChatTime = g_serverTimePlus(-10);

    // Scheduling again only sets the interval: one timer, whatever the number of logins.
    eng::Scheduler::getInstance()->schedule(schedule_selector(UserInfo::globalSchedule), this, 1.0f, false);

    r.req("id", id);
    r.req("rank", rank);
    r.opt("offical_position", offical_position, 0);
    r.req("reputation", reputation);
    r.keep("experience", experience);
    r.opt("army_group_id", army_group_id, 0);
    r.req("country_id", country_id);
    r.req("supply", supply);
    r.req("food", food);
    r.req("copper", copper);
    r.req("wood", wood);
    r.req("gold_consum", gold_consum);
    r.req("gold", gold);
    r.req("iron", iron);
    r.req("silver", silver);
    r.req("recru_times", recru_times);
    r.req("leasshipS", leasshipS);
    r.req("createiveS", createiveS);
    r.req("infantryS", infantryS);
    r.req("engineerS", engineerS);
    r.req("horseS", horseS);
    r.req("infantryDS", infantryDS);
    r.req("engineerDS", engineerDS);
    r.req("horseDS", horseDS);
    r.req("horseD", horseD);
    r.req("infantryD", infantryD);
    r.req("engineerD", engineerD);
    r.req("transportS", transportS);

    r.opt("army_group_name", army_group_name, "");
    r.keep("fresh_code", fresh_code);
    r.keep("special_code", special_code);
    r.opt("citysuf", citysuf, "");

    r.req("name", name);
    r.req("resume", resume);
    r.req("image", image);
    r.req("secret", secret);
    r.req("client_params", client_params);
    {
        int unread = hasNewMail ? 1 : 0;
        r.req("unread_mail", unread);
        hasNewMail = unread > 0;
    }
    r.opt("army_job", army_job, 0);

    DataCacheManager* cache = DataCacheManager::getInstance();
    struct Boost {
        const char* key;
        std::shared_ptr<PropertyUsed>* slot;
    } boosts[] = {{"cygj", &cygj}, {"xzfn", &xzfn}, {"zbmm", &zbmm}, {"tjtz", &tjtz}, {"kmzs", &kmzs}};
    for (const auto& b : boosts) {
        const Variant* v = eng::vfind(*params, b.key);
        if (!v) continue;
        if (auto p = cache->createNewPropertyUsedByStr(v->asString())) *b.slot = p;
        else eng::log("game_user.info: boost \"%s\" refused, kept", b.key);
    }

    r.req("soul", soul);
    r.req("genius", genius);
    r.req("honour", honour);
    r.req("country", country);

    // Each list is the server's whole current state: it replaces what an earlier reply left, so
    // a second reply in one session does not double the records. A missing list keeps the old.
    if (const std::string* t = r.text("city_status")) cache->writeCityStatu2Cache(*t);
    if (const std::string* t = r.text("user_pro"))
        replaceList("user_pro", cache->userPropertyList, *t, [&] { cache->writeUserPropertys2Cache(*t); });
    if (const std::string* t = r.text("equipment_product"))
        replaceList("equipment_product", cache->equipmentProductList, *t,
                    [&] { cache->writeEquipmentProduct2Cache(*t); });
    if (const std::string* t = r.text("heros"))
        replaceList("heros", cache->heroList, *t, [&] { cache->writeHeros2Cache(*t); });
    if (const std::string* t = r.text("manors"))
        replaceList("manors", cache->manorList, *t, [&] { cache->writeManors2Cache(*t); });

    PluginChannel::getInstance()->submitLoginGameRole(roleReport("1"));
}

std::map<std::string, std::string> UserInfo::roleReport(const std::string& dataType) const {
    auto* store = eng::UserDefault::getInstance();
    return {
        {"roleId", std::to_string(id)},
        {"roleName", name},
        {"roleLevel", std::to_string(g_getUserLevel(experience))},
        {"zoneId", std::to_string(store->getIntegerForKey("server_id", 0))},
        {"zoneName", store->getStringForKey("server_name", "")},
        {"roleCTime", std::to_string(create_time)},
        {"balance", std::to_string(gold)},
        {"dataType", dataType},
    };
}

