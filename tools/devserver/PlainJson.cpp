/*
 * Turns JSON text into protocol values and back, filling tokens in strings on the way in and
 * masking secret values on the way to a log. Inward, objectFromJson checks the root, then
 * objectFromCJson, toWrapper and arrayFromCJson call each other down the tree with the same
 * Tokens. Strings go to fillTokens, which asks tokenAt at each opening brace. Outward, toCJson and
 * objectToCJson recurse the same way, with a mask flag that describe sets and jsonText leaves off.
 * The entry functions own the cJSON roots through JsonPtr.
 */
#include "tools/devserver/PlainJson.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

namespace devserver {

using sfs::SFSArray;
using sfs::SFSArrayPtr;
using sfs::SFSDataType;
using sfs::SFSDataWrapper;
using sfs::SFSObject;
using sfs::SFSObjectPtr;

namespace {

// cJSON_Delete frees a node with everything below it, so a JsonPtr may hold a root only; a child
// held by one would be freed twice.
struct JsonDeleter {
    void operator()(cJSON* j) const { cJSON_Delete(j); }
};
using JsonPtr = std::unique_ptr<cJSON, JsonDeleter>;

// A token at pos: "{" a lower-case name, an optional "+N" or "-N", "}" (at most 40 characters).
// True when the text there has that shape; *len is its length. *known says whether its name and
// offset are ones `t` fills; then *number (or *text for "{role_name}") is its value.
bool tokenAt(const std::string& s, size_t pos, const Tokens& t, size_t* len, bool* known, bool* isText,
             int64_t* number, std::string* text) {
    if (s[pos] != '{') return false;
    size_t i = pos + 1;
    while (i < s.size() && ((s[i] >= 'a' && s[i] <= 'z') || s[i] == '_')) ++i;
    const std::string name = s.substr(pos + 1, i - pos - 1);
    // A brace followed by anything but a lower-case letter or underscore starts no token, so text
    // such as {"a":1} passes through.
    if (name.empty()) return false;
    size_t close = s.find('}', i);
    if (close == std::string::npos || close - pos > 40) return false;
    const std::string offset = s.substr(i, close - i);
    // These characters mark ordinary text rather than a malformed token. Returning false makes
    // fillTokens move on by one character, so a token further in is still found: in "{a {now}}"
    // the outer brace is copied and {now} is filled.
    if (offset.find_first_of("{\"' ") != std::string::npos) return false;
    *len = close + 1 - pos;
    *known = false;
    *isText = false;
    int64_t n = 0;
    if (!offset.empty()) {
        // The shape is settled by now, so a bad offset returns true with *known still false. The
        // 13 include the sign, which leaves at most 12 digits, too few to overflow n.
        if (offset.size() < 2 || offset.size() > 13 || (offset[0] != '+' && offset[0] != '-')) return true;
        for (size_t k = 1; k < offset.size(); ++k) {
            if (!std::isdigit(static_cast<unsigned char>(offset[k]))) return true;
            n = n * 10 + (offset[k] - '0');
        }
        if (offset[0] == '-') n = -n;
    }
    if (name == "date" || name == "day" || name == "minute") {
        // The server clock, N seconds on or back, in the game's zone eight hours ahead of UTC (the
        // zone the client shows its clock in), whatever the machine's zone.
        const std::time_t when = static_cast<std::time_t>(t.nowMs / 1000 + n + 8 * 3600);
        // The eight hours are already added, so the UTC conversion must be used here; a local one
        // would shift the time twice. With nowMs 0, "{date}" gives 1970-01-01 08:00:00.
        std::tm local{};
        gmtime_r(&when, &local);
        char buf[32];
        const char* format = name == "date" ? "%Y-%m-%d %H:%M:%S" : name == "day" ? "%Y-%m-%d" : "%Y-%m-%d %H:%M";
        std::strftime(buf, sizeof buf, format, &local);
        *isText = true;
        *text = buf;
    } else if (name == "now" || name == "now_ms") {
        *number = (name == "now" ? t.nowMs / 1000 : t.nowMs) + n;
    } else if (t.hasUser && name == "user_id") {
        *number = t.userId + n;
    } else if (t.hasUser && name == "role_id") {
        *number = t.roleId + n;
    } else if (t.hasUser && name == "country_id") {
        *number = t.countryId + n;
    } else if (t.hasUser && name == "army_group_id") {
        *number = t.armyGroupId + n;
    } else if (t.hasUser && name == "role_name" && offset.empty()) {
        *isText = true;
        *text = t.roleName;
    } else if (t.world && name.size() > 6 && name.compare(0, 6, "world_") == 0) {
        // The name is looked up without its "world_" prefix. One that is not in the map counts as
        // "0", so "{world_x+5}" gives 5 until x is set.
        auto it = t.world->find(name.substr(6));
        const std::string value = it == t.world->end() ? "0" : it->second;
        char* end = nullptr;
        const long long v = std::strtoll(value.c_str(), &end, 10);
        // Only a value that strtoll reads to its last character is a number: "12" with the offset
        // +3 gives 15, while "12a" is put in as text.
        if (!value.empty() && end && !*end) {
            *number = v + n;
        } else if (offset.empty()) {
            *isText = true;
            *text = value;
        } else {
            // Text has nothing to add an offset to, so the token stays as written and counts as
            // unknown.
            return true;
        }
    } else {
        // Besides unrecognised names this takes user tokens while hasUser is false, world tokens
        // without a map, and role_name with an offset.
        return true;
    }
    *known = true;
    return true;
}

// The search before adding keeps the list in order of first appearance. Without a list to fill,
// nothing is recorded.
void noteUnknown(const Tokens& t, const std::string& token) {
    if (t.unknown && std::find(t.unknown->begin(), t.unknown->end(), token) == t.unknown->end())
        t.unknown->push_back(token);
}

// The protocol value of one JSON value; false for kinds that have none (never for valid cJSON).
SFSDataWrapper toWrapper(const cJSON* j, const Tokens& t);

// A null element is added as a null wrapper rather than skipped, so the later elements keep their
// positions.
SFSArrayPtr arrayFromCJson(const cJSON* a, const Tokens& t) {
    auto out = SFSArray::newInstance();
    for (const cJSON* c = a->child; c; c = c->next) out->addData(toWrapper(c, t));
    return out;
}

SFSDataWrapper toWrapper(const cJSON* j, const Tokens& t) {
    if (cJSON_IsBool(j)) return SFSDataWrapper(SFSDataType::BOOL, static_cast<bool>(cJSON_IsTrue(j)));
    if (cJSON_IsNumber(j)) {
        const double d = j->valuedouble;
        if (std::isfinite(d) && std::floor(d) == d) {
            if (d >= INT32_MIN && d <= INT32_MAX) return SFSDataWrapper(SFSDataType::INT, static_cast<int32_t>(d));
            // Up to 2^53 a double holds every whole number exactly. So 2.0 becomes INT 2,
            // 3000000000 becomes a LONG, and a larger whole number stays a DOUBLE.
            if (std::fabs(d) <= 9007199254740992.0) return SFSDataWrapper(SFSDataType::LONG, static_cast<int64_t>(d));
        }
        return SFSDataWrapper(SFSDataType::DOUBLE, d);
    }
    if (cJSON_IsString(j)) {
        const std::string s = j->valuestring ? j->valuestring : "";
        // This has to come before the token check, or a literal "{now}" would turn into a number.
        if (t.literal) return SFSDataWrapper(SFSDataType::UTF_STRING, s);
        size_t len = 0;
        bool known = false, isText = false;
        int64_t v = 0;
        std::string text;
        // A string that is one numeric token is that number.
        if (!s.empty() && tokenAt(s, 0, t, &len, &known, &isText, &v, &text) && len == s.size() && known && !isText) {
            if (v >= INT32_MIN && v <= INT32_MAX) return SFSDataWrapper(SFSDataType::INT, static_cast<int32_t>(v));
            return SFSDataWrapper(SFSDataType::LONG, v);
        }
        // A lone text token such as "{day}" ends up here too, and so does an unknown one: the
        // check above does not record it, fillTokens does.
        return SFSDataWrapper(SFSDataType::UTF_STRING, fillTokens(s, t));
    }
    if (cJSON_IsArray(j)) return SFSDataWrapper(SFSDataType::SFS_ARRAY, arrayFromCJson(j, t));
    if (cJSON_IsObject(j)) return SFSDataWrapper(SFSDataType::SFS_OBJECT, objectFromCJson(j, t));
    return SFSDataWrapper(); // null
}

cJSON* toCJson(const SFSDataWrapper& w, bool mask);

cJSON* objectToCJson(const SFSObject& o, bool mask) {
    cJSON* out = cJSON_CreateObject();
    for (const auto& e : o.entries()) {
        // The value under a secret key is not converted at all, so a whole nested object or array
        // is replaced by the three stars as well.
        if (mask && isSecretKey(e.key))
            cJSON_AddItemToObject(out, e.key.c_str(), cJSON_CreateString("***"));
        else
            cJSON_AddItemToObject(out, e.key.c_str(), toCJson(e.data, mask));
    }
    return out;
}

// Serves each numeric array type by way of double, the form in which cJSON takes numbers.
template <class Vec>
cJSON* numberArray(const Vec& v) {
    cJSON* a = cJSON_CreateArray();
    for (auto x : v) cJSON_AddItemToArray(a, cJSON_CreateNumber(static_cast<double>(x)));
    return a;
}

// Returns a new node that the caller must attach to a parent or free. The type picks the get that
// is dereferenced, so each case has to ask for exactly the type stored under it.
cJSON* toCJson(const SFSDataWrapper& w, bool mask) {
    int64_t i = 0;
    double d = 0;
    switch (w.type()) {
    case SFSDataType::BOOL: return cJSON_CreateBool(*w.get<bool>());
    case SFSDataType::UTF_STRING:
    case SFSDataType::TEXT: return cJSON_CreateString(w.get<std::string>()->c_str());
    case SFSDataType::SFS_ARRAY: {
        cJSON* a = cJSON_CreateArray();
        const auto& arr = *w.get<SFSArrayPtr>();
        // A null array pointer ends the loop before its first turn and prints as [], whereas a
        // null object pointer below prints as null.
        for (size_t k = 0; arr && k < arr->size(); ++k) {
            const SFSDataWrapper* el = arr->getElementAt(k);
            cJSON_AddItemToArray(a, el ? toCJson(*el, mask) : cJSON_CreateNull());
        }
        return a;
    }
    case SFSDataType::SFS_OBJECT:
    case SFSDataType::CLASS: {
        const auto& obj = *w.get<SFSObjectPtr>();
        return obj ? objectToCJson(*obj, mask) : cJSON_CreateNull();
    }
    case SFSDataType::BOOL_ARRAY: {
        cJSON* a = cJSON_CreateArray();
        for (bool b : *w.get<sfs::BoolArray>()) cJSON_AddItemToArray(a, cJSON_CreateBool(b));
        return a;
    }
    // Raw bytes are shown by their count alone: five of them print as "<5 bytes>".
    case SFSDataType::BYTE_ARRAY: return cJSON_CreateString(("<" + std::to_string(w.get<sfs::ByteArray>()->size()) + " bytes>").c_str());
    case SFSDataType::SHORT_ARRAY: return numberArray(*w.get<sfs::ShortArray>());
    case SFSDataType::INT_ARRAY: return numberArray(*w.get<sfs::IntArray>());
    case SFSDataType::LONG_ARRAY: return numberArray(*w.get<sfs::LongArray>());
    case SFSDataType::FLOAT_ARRAY: return numberArray(*w.get<sfs::FloatArray>());
    case SFSDataType::DOUBLE_ARRAY: return numberArray(*w.get<sfs::DoubleArray>());
    case SFSDataType::UTF_STRING_ARRAY: {
        cJSON* a = cJSON_CreateArray();
        for (const auto& s : *w.get<sfs::UtfStringArray>()) cJSON_AddItemToArray(a, cJSON_CreateString(s.c_str()));
        return a;
    }
    default:
        if (w.integerValue(&i)) return cJSON_CreateNumber(static_cast<double>(i));
        // JSON has no notation for infinity or NaN, so those are written as a text.
        if (w.numberValue(&d)) return std::isfinite(d) ? cJSON_CreateNumber(d) : cJSON_CreateString("non-finite");
        return cJSON_CreateNull();
    }
}

} // namespace

// Everything but nowMs keeps its default: hasUser is false and world is null, so user and world
// tokens stay as written, and with unknown null they are not noted either.
Tokens Tokens::clock(int64_t nowSeconds) {
    Tokens t;
    t.nowMs = nowSeconds * 1000;
    return t;
}

// The object is dereferenced at once, so callers must rule out null first, as objectFromJson does.
SFSObjectPtr objectFromCJson(const cJSON* object, const Tokens& t) {
    auto out = SFSObject::newInstance();
    for (const cJSON* c = object->child; c; c = c->next) {
        // Array elements carry no name, so an array passed in by mistake gives an empty object.
        if (!c->string) continue;
        // Of two members with one name the first wins, as for web replies.
        if (out->containsKey(c->string)) continue;
        out->putData(c->string, toWrapper(c, t));
    }
    return out;
}

SFSObjectPtr objectFromCJson(const cJSON* object, int64_t now) { return objectFromCJson(object, Tokens::clock(now)); }

SFSObjectPtr objectFromJson(const std::string& text, const Tokens& t, std::string* error) {
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root) {
        if (error) *error = "not valid JSON";
        return nullptr;
    }
    if (!cJSON_IsObject(root.get())) {
        if (error) *error = "not a JSON object";
        return nullptr;
    }
    return objectFromCJson(root.get(), t);
}

SFSObjectPtr objectFromJson(const std::string& text, int64_t now, std::string* error) {
    return objectFromJson(text, Tokens::clock(now), error);
}

// One pass from left to right that does not look again at what it has put in, so a role name
// containing "{now}" is not expanded. With nowMs 5000, "t={now+10}" becomes "t=15".
std::string fillTokens(const std::string& text, const Tokens& t) {
    if (text.find('{') == std::string::npos) return text;
    std::string out;
    // The header has no increment because a step is either a whole token or a single character.
    for (size_t i = 0; i < text.size();) {
        size_t len = 0;
        bool known = false, isText = false;
        int64_t v = 0;
        std::string value;
        if (text[i] == '{' && tokenAt(text, i, t, &len, &known, &isText, &v, &value)) {
            if (!known) noteUnknown(t, text.substr(i, len));
            out += !known ? text.substr(i, len) : isText ? value : std::to_string(v);
            i += len;
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string expandClock(const std::string& text, int64_t now) { return fillTokens(text, Tokens::clock(now)); }

// When parsing fails, *out keeps its former value.
bool valueFromJson(const std::string& text, SFSDataWrapper* out) {
    JsonPtr root(cJSON_ParseWithLength(text.data(), text.size()));
    if (!root) return false;
    Tokens t;
    t.literal = true;
    *out = toWrapper(root.get(), t);
    return true;
}

std::string jsonText(const SFSDataWrapper& value) {
    JsonPtr j(toCJson(value, false));
    char* s = cJSON_PrintUnformatted(j.get());
    // Printing can fail and return null, hence the fallback. The text is copied before cJSON_free
    // gives back the buffer.
    std::string out = s ? s : "null";
    cJSON_free(s);
    return out;
}

std::string describe(const SFSObject& o) {
    JsonPtr j(objectToCJson(o, true));
    char* s = cJSON_PrintUnformatted(j.get());
    std::string out = s ? s : "{}";
    cJSON_free(s);
    return out;
}

// Long words match anywhere in the key, short ones only as the whole key, or "sid" would also hide
// "side". Case is ignored, so "UserPassword" is masked. The cast to unsigned char is needed
// because tolower is undefined for negative values.
bool isSecretKey(const std::string& key) {
    std::string k;
    for (char c : key) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k.find("password") != std::string::npos || k.find("passwd") != std::string::npos ||
           k.find("pwd") != std::string::npos || k == "pw" || k == "sid" || k.find("token") != std::string::npos ||
           k == "secret" || k == "idcode";
}

// Fields at odd positions, counted from zero, are hidden: "a,b,c,d" becomes "a,***,c,***". An
// empty field stays empty, so a log still shows that no password was given.
std::string maskLoginName(const std::string& name) {
    auto f = split(name, ',');
    std::string out;
    for (size_t i = 0; i < f.size(); ++i) {
        if (i) out += ',';
        out += (i % 2 == 1 && !f[i].empty()) ? "***" : f[i];
    }
    return out;
}

// N separators always give N+1 parts: "a,,b" gives three with an empty one in the middle, and an
// empty text gives one empty part. maskLoginName needs this to put the commas back where they
// were.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t p = text.find(sep, start);
        out.push_back(text.substr(start, p == std::string::npos ? std::string::npos : p - start));
        if (p == std::string::npos) break;
        start = p + 1;
    }
    return out;
}

// A file that cannot be opened leaves out untouched. An empty file counts as success: inserting no
// characters marks ss as failed, not in, and only in is tested.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return static_cast<bool>(in) || in.eof();
}

int64_t wallSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

} // namespace devserver
