/*
 * Checks how plain JSON becomes typed protocol objects, how passwords are masked in log text, and
 * how {token} texts are filled in. Tokens are tried through fillTokens() and again inside
 * objectFromJson(), where a text that is a single number token turns into a number. Most checks
 * are tables of input and expected output. The date checks change the time zone of the whole
 * process and have to restore it before other tests run.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "tools/devserver/PlainJson.h"

using namespace sfs;

TEST(DevPlainJson, PlainJsonMapsToProtocolTypesByTheDocumentedRule) {
    // Fits in 32 bits, so {now} is expected as an INT.
    const int64_t now = 1766700000;
    std::string err;
    auto o = devserver::objectFromJson(
        R"({"i": 7, "neg": -3, "l": 5000000000, "d": 1.5, "s": "x", "b": true, "n": null,
            "a": [1, "two", {"k": 2}], "o": {"in": false}, "t": "{now}", "t2": "{now-60}",
            "r": "5$0${now+86400}", "bad": "{now+x}", "dup": 1, "dup": 2})",
        now, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->getType("i"), SFSDataType::INT);
    EXPECT_EQ(o->getInt("neg"), -3);
    EXPECT_EQ(o->getType("l"), SFSDataType::LONG);
    EXPECT_EQ(o->getLong("l"), 5000000000LL);
    EXPECT_EQ(o->getType("d"), SFSDataType::DOUBLE);
    EXPECT_EQ(o->getType("s"), SFSDataType::UTF_STRING);
    EXPECT_EQ(o->getType("b"), SFSDataType::BOOL);
    EXPECT_EQ(o->getType("n"), SFSDataType::NULL_VALUE);
    ASSERT_EQ(o->getType("a"), SFSDataType::SFS_ARRAY);
    EXPECT_EQ(o->getSFSArray("a")->getType(1), SFSDataType::UTF_STRING);
    EXPECT_EQ(o->getSFSArray("a")->getSFSObject(2)->getInt("k"), 2);
    EXPECT_EQ(o->getType("o"), SFSDataType::SFS_OBJECT);
    // A text that is nothing but a token becomes a number. In "r" the token is only a part, so the
    // field stays text: 5$0$1766786400.
    EXPECT_EQ(o->getType("t"), SFSDataType::INT);
    EXPECT_EQ(o->getInt("t"), now);
    EXPECT_EQ(o->getInt("t2"), now - 60);
    EXPECT_EQ(o->getUtfString("r"), "5$0$" + std::to_string(now + 86400));
    EXPECT_EQ(o->getUtfString("bad"), "{now+x}");
    // Of two equal keys the first one counts.
    EXPECT_EQ(o->getInt("dup"), 1);

    // The top level has to be an object; an array, a bare number, broken JSON and an empty text
    // all give null.
    for (const char* text : {"[1, 2]", "{broken", "", "3"}) EXPECT_FALSE(devserver::objectFromJson(text, now, &err)) << text;
}

TEST(DevPlainJson, LogsNeverShowPasswordFields) {
    // The masked field depends on its place: the one after the account name and the one after the
    // word guest. An empty password stays empty and is not shown as ***, and the fields after it
    // are kept.
    const struct {
        const char* name;
        const char* masked;
    } names[] = {
        {"a@b.cn,pw1,guest,gpw", "a@b.cn,***,guest,***"},
        {"a@b.cn,pw1", "a@b.cn,***"},
        {"acc@000054.trd,,000054", "acc@000054.trd,,000054"},
        {"guest,gpw,isNew", "guest,***,isNew"},
    };
    for (const auto& k : names) EXPECT_EQ(devserver::maskLoginName(k.name), k.masked);

    // Here the key decides, not the place. The nickname must stay readable, so hiding everything
    // would fail too.
    auto o = SFSObject::newInstance();
    o->putUtfString("password", "p1");
    o->putUtfString("newPassword", "p2");
    o->putUtfString("token", "p3");
    o->putUtfString("nick_name", "visible");
    const std::string d = devserver::describe(*o);
    for (const char* secret : {"p1", "p2", "p3"}) EXPECT_EQ(d.find(secret), std::string::npos) << d;
    EXPECT_NE(d.find("visible"), std::string::npos);
}

TEST(DevPlainJson, TokensAreFilledForThePlayerAndUnknownOnesStayAndAreNoted) {
    std::vector<std::string> unknown;
    devserver::Tokens t;
    t.nowMs = 1766700000123LL;
    t.hasUser = true;
    t.userId = 7;
    t.roleId = 10001;
    t.roleName = "益州牧";
    t.countryId = 6;
    t.armyGroupId = 12;
    t.unknown = &unknown;
    // An offset counts in the token's own unit: 60 adds a minute to {now}, while 123 taken from
    // {now_ms} removes milliseconds. {now} drops the 123 ms of the clock.
    const struct {
        const char* in;
        const char* out;
    } texts[] = {
        {"{now}", "1766700000"},
        {"{now+60}", "1766700060"},
        {"{now_ms}", "1766700000123"},
        {"{now_ms-123}", "1766700000000"},
        {"{user_id}", "7"},
        {"{role_id+1}", "10002"},
        {"2001,{role_name},{role_id}!", "2001,益州牧,10001!"},
        {"Country{country_id}", "Country6"},
        {"Army{army_group_id}", "Army12"},
        {"{role_name+1}", "{role_name+1}"}, // a text takes no offset
        {"{nope}", "{nope}"},
        {"{now+x}", "{now+x}"},
        {"{0} and {} and { now}", "{0} and {} and { now}"}, // not token-shaped: left alone, not noted
    };
    for (const auto& k : texts) EXPECT_EQ(devserver::fillTokens(k.in, t), k.out) << k.in;
    // Collected over the whole loop in the order met, because t points at one list throughout.
    EXPECT_EQ(unknown, (std::vector<std::string>{"{role_name+1}", "{nope}", "{now+x}"}));

    // Dates in the game's zone, UTC+8, whatever zone the machine is in (22:00 UTC is 06:00 the next
    // day there); the day turns at 16:00 UTC.
    const char* zone = std::getenv("TZ");
    // Copied because setenv may overwrite the memory that getenv points to. A null zone is kept
    // apart from an empty one, as it is restored with unsetenv.
    const std::string saved = zone ? zone : "";
    // The clock stands at 06:00:00 on 26 December in UTC+8. Taking off 21600 seconds gives
    // midnight, still the 26th; one second more gives the 25th.
    const struct {
        const char* in;
        const char* out;
    } dates[] = {
        {"{date}", "2025-12-26 06:00:00"},
        {"{day-86400} 国王分粮", "2025-12-25 国王分粮"},
        {"{minute+3600}", "2025-12-26 07:00"},
        {"{day-21600}", "2025-12-26"},
        {"{day-21601}", "2025-12-25"},
        {"{day+}", "{day+}"},
    };
    // POSIX zone texts count westward: EST5 is five hours behind UTC and JST-9 nine ahead. Local
    // time would read 17:00 on the 25th or 07:00 on the 26th, so any use of it shows up.
    for (const char* machineZone : {"UTC", "EST5", "JST-9"}) {
        ::setenv("TZ", machineZone, 1);
        ::tzset();
        for (const auto& k : dates) EXPECT_EQ(devserver::fillTokens(k.in, t), k.out) << k.in << " in " << machineZone;
    }
    if (zone) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();

    std::string err;
    auto o = devserver::objectFromJson(R"({"u": "{user_id}", "ms": "{now_ms}", "n": "{role_name}", "s": "{now}"})", t, &err);
    ASSERT_TRUE(o) << err;
    EXPECT_EQ(o->getType("u"), SFSDataType::INT);
    EXPECT_EQ(o->getInt("u"), 7);
    // The milliseconds do not fit in 32 bits and come out as a LONG.
    EXPECT_EQ(o->getType("ms"), SFSDataType::LONG);
    EXPECT_EQ(o->getLong("ms"), 1766700000123LL);
    EXPECT_EQ(o->getUtfString("n"), "益州牧");
    EXPECT_EQ(o->getInt("s"), 1766700000);

    // Without a logged-in player the player's tokens stay as they are.
    unknown.clear();
    // The clock is given in seconds, as {now} reads 100. A player token is now both left in place
    // and noted as unknown.
    devserver::Tokens clockOnly = devserver::Tokens::clock(100);
    clockOnly.unknown = &unknown;
    EXPECT_EQ(devserver::fillTokens("{role_id}@{now}", clockOnly), "{role_id}@100");
    EXPECT_EQ(unknown, (std::vector<std::string>{"{role_id}"}));
}
