/*
 * Turns XML catalogue files into shared records, driven by lists that tie element names to record
 * members. A keyed load runs from readKeyed through readCatalogue to readFile and parseCatalogue,
 * which hands each finished record to a callback that stores it. Roads go into a vector in file
 * order, and cities take a path of their own that keeps the last parse for reuse. The remaining
 * functions overlay soldier speeds sent by the server and choose the city and road files by role
 * name.
 */
#include "core/CatalogueLoader.h"

#include <tinyxml2.h>

#include <cstring>
#include <filesystem>
#include <functional>

#include "core/BuildSettings.h"
#include "core/TextTable.h"
#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

namespace CatalogueLoader {

namespace {

// Ties one element name to one member of R. Exactly one of intField and textField is set, and
// parseCatalogue uses that to decide between a number and a text.
template <typename R>
struct Field {
    const char* element;
    int R::*intField;
    std::string R::*textField;
    bool keepOnEmpty;  // an element without text leaves the field alone
};

// Builds an entry for a number. With keep set, an empty element leaves the record's default
// instead of writing 0.
template <typename R>
Field<R> I(const char* e, int R::*f, bool keep = false) { return {e, f, nullptr, keep}; }
// Builds an entry for a text. An empty element always gives an empty string here, as keepOnEmpty
// is looked at only for numbers.
template <typename R>
Field<R> T(const char* e, std::string R::*f) { return {e, nullptr, f, false}; }

// Reads a catalogue file's bytes (false with a log line when it is not found).
bool readFile(const std::string& file, std::string* path, std::string* data) {
    auto* fu = eng::FileUtils::getInstance();
    *path = fu->fullPathForFilename(file);
    if (path->empty()) {
        eng::log("catalogue %s: not found", file.c_str());
        return false;
    }
    *data = fu->getDataFromFile(*path);
    return true;
}

// Parses a catalogue's bytes; each record is handed on with its fields set.
template <typename R>
bool parseCatalogue(const std::string& file, const std::string& data, const std::vector<Field<R>>& fields,
                    const std::function<void(std::shared_ptr<R>)>& store) {
    // Character entities are decoded and the whitespace inside a text is kept as written.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    // The whole file is parsed before the first record is stored, so a malformed file leaves the
    // caller's container as it was. A document without a root element is refused too.
    if (doc.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        eng::log("catalogue %s: not well-formed XML (%s)", file.c_str(), doc.ErrorStr());
        return false;
    }
    // Each child of the root counts as a record whatever its element name is.
    for (auto* rec = doc.RootElement()->FirstChildElement(); rec; rec = rec->NextSiblingElement()) {
        // A fresh record per element, so a field whose element is absent keeps the default of the
        // record type and not the value of the record before.
        auto r = std::make_shared<R>();
        for (auto* el = rec->FirstChildElement(); el; el = el->NextSiblingElement()) {
            const char* name = el->Name();
            // An element that no entry names is skipped without a log line. If a name occurs twice
            // in one record, the later one overwrites the earlier.
            for (const auto& f : fields) {
                if (std::strcmp(name, f.element) != 0) continue;
                const char* txt = el->GetText();
                if (f.intField) {
                    if (!txt && f.keepOnEmpty) break;
                    (*r).*(f.intField) = txt ? g_strToInt(txt) : 0;
                } else {
                    (*r).*(f.textField) = txt ? txt : "";
                }
                break;
            }
        }
        store(r);
    }
    return true;
}

// Walks the records of a catalogue file; each record is handed on with its fields set.
template <typename R>
bool readCatalogue(const std::string& file, const std::vector<Field<R>>& fields,
                   const std::function<void(std::shared_ptr<R>)>& store) {
    std::string path, data;
    // The parse runs only if the file was found; readFile has then already logged the reason for
    // the false.
    return readFile(file, &path, &data) && parseCatalogue<R>(file, data, fields, store);
}

template <typename R>
void storeKeyed(const std::string& file, std::shared_ptr<R> r, std::map<int, std::shared_ptr<R>>& out) {
    // emplace never overwrites, so the first record of an id stays. That holds for repeats within
    // a file and also for ids the map already held before this load, so a caller who wants new
    // values must pass an empty map.
    if (!out.emplace(r->id, r).second) eng::log("catalogue %s: id %d again, first kept", file.c_str(), r->id);
}

template <typename R>
bool readKeyed(const std::string& file, const std::vector<Field<R>>& fields, std::map<int, std::shared_ptr<R>>& out) {
    // The callback holds file and out by reference, which is enough because it is used only until
    // readCatalogue returns.
    return readCatalogue<R>(file, fields, [&](std::shared_ptr<R> r) { storeKeyed(file, std::move(r), out); });
}

}  // namespace

bool loadProperties(const std::string& file, std::map<int, PropertyPtr>& out) {
    using R = Property;
    // The names must match the XML elements exactly, including case. A new member stays at its
    // default until it gets an entry here.
    return readKeyed<R>(file, {I<R>("id", &R::id), T<R>("name", &R::name), I<R>("type", &R::type),
                               T<R>("image", &R::image), T<R>("info", &R::info)},
                        out);
}

bool loadEquipments(const std::string& file, std::map<int, EquipmentPtr>& out) {
    using R = Equipment;
    return readKeyed<R>(file, {I<R>("id", &R::id), T<R>("name", &R::name), T<R>("dark_name", &R::dark_name),
                               T<R>("image", &R::image), I<R>("type", &R::type), I<R>("level_demand", &R::level_demand),
                               I<R>("leadership", &R::leadership), I<R>("kungfu", &R::kungfu),
                               I<R>("intell", &R::intell), I<R>("tough", &R::tough)},
                        out);
}

// Roads have an id but are not keyed by it: records are appended in file order, repeated ids are
// kept, and anything already in the vector stays in front.
bool loadRoads(const std::string& file, std::vector<RoadPtr>& out) {
    using R = Road;
    return readCatalogue<R>(file, {I<R>("id", &R::id), I<R>("city1", &R::city1), I<R>("city2", &R::city2)},
                            [&](RoadPtr r) { out.push_back(std::move(r)); });
}

bool loadSoilders(const std::string& file, std::map<int, SoilderPtr>& out) {
    using R = Soilder;
    // The speed read here is only a starting value where applySoldierSpeedList is run on the same
    // map afterwards.
    return readKeyed<R>(file, {I<R>("id", &R::id), T<R>("name", &R::name), I<R>("type", &R::type),
                               I<R>("attack", &R::attack), I<R>("defence", &R::defence), I<R>("life", &R::life),
                               I<R>("speed", &R::speed), I<R>("loadage", &R::loadage), I<R>("consume", &R::consume),
                               I<R>("attack_range", &R::attack_range), I<R>("move_range", &R::move_range),
                               I<R>("need_wood", &R::need_wood), I<R>("need_food", &R::need_food),
                               I<R>("need_iron", &R::need_iron), I<R>("need_recuri", &R::need_recuri),
                               T<R>("comment", &R::comment)},
                        out);
}

bool loadSwordmen(const std::string& file, std::map<int, SwordmanPtr>& out) {
    using R = Swordman;
    // Only trend is marked to keep its default when its element is empty; the other numbers become
    // 0 in that case.
    return readKeyed<R>(file, {I<R>("id", &R::id), T<R>("name", &R::name), T<R>("image", &R::image),
                               I<R>("level", &R::level), I<R>("characters", &R::characters),
                               I<R>("trend", &R::trend, true), I<R>("skill", &R::skill), I<R>("kungfu", &R::kungfu),
                               I<R>("tough", &R::tough), I<R>("intell", &R::intell),
                               I<R>("leadership", &R::leadership), I<R>("infantry_trend", &R::infantry_trend),
                               I<R>("engineer_trend", &R::engineer_trend), I<R>("horse_trend", &R::horse_trend),
                               I<R>("politic_trend", &R::politic_trend), T<R>("comment", &R::comment)},
                        out);
}

// Fills out from the kept parse when the file is unchanged and from a new parse otherwise. Both
// ways end in the same copying loop, so the caller sees no difference.
bool loadCities(const std::string& file, std::map<int, CityPtr>& out) {
    using R = City;
    static const std::vector<Field<R>> fields = {
        I<R>("id", &R::id), T<R>("name", &R::name), I<R>("x", &R::x), I<R>("y", &R::y),
        I<R>("type", &R::type), I<R>("belong", &R::belong, true),
        I<R>("resource_addition", &R::resource_addition), I<R>("copper_addition", &R::copper_addition),
        I<R>("recru_addition", &R::recru_addition), I<R>("limit_no", &R::limit_no),
        I<R>("fighting_addition", &R::fighting_addition)};
    // Every player state applies the city catalogue again. The file is read only when its path, size or
    // time changed since the last parse; the records kept are copied otherwise.
    struct Parsed {
        std::string path;
        uintmax_t size = 0;
        std::filesystem::file_time_type stamp;
        bool valid = false;
        std::vector<City> cities;
    };
    // Holds one file only. Switching between two city files therefore parses again at each switch,
    // as the path no longer matches.
    static Parsed last;
    std::string path = eng::FileUtils::getInstance()->fullPathForFilename(file);
    if (path.empty()) {
        eng::log("catalogue %s: not found", file.c_str());
        return false;
    }
    // The overloads with an error code report a failure there and do not throw.
    std::error_code sizeError, timeError;
    uintmax_t size = std::filesystem::file_size(path, sizeError);
    auto stamp = std::filesystem::last_write_time(path, timeError);
    // If size or time could not be read, a change could not be noticed. The file is then parsed,
    // and the result is stored as not valid, so the next call parses again.
    bool known = !sizeError && !timeError;
    if (!(known && last.valid && path == last.path && size == last.size && stamp == last.stamp)) {
        std::string data = eng::FileUtils::getInstance()->getDataFromFile(path);
        std::vector<City> cities;
        // Records are gathered in a local vector, and a failed parse returns before last is
        // assigned. The earlier parse is thus kept whole and out gets nothing.
        if (!parseCatalogue<R>(file, data, fields, [&](CityPtr c) { cities.push_back(*c); })) return false;
        last = {std::move(path), size, stamp, known, std::move(cities)};
    }
    // Every call hands out new City objects, so a caller that changes a city in its map does not
    // change the kept records or another caller's map. Repeated ids are still in the kept list, so
    // they are logged on each call.
    for (const City& c : last.cities) storeKeyed(file, std::make_shared<City>(c), out);
    return true;
}

// Takes the seventh comma-separated item as ten speeds split by '|', in order of soldier id. If
// that item is "5|6|7|..." the soldier with id 3 gets index 2, which is 7. Both counts are checked
// before the loop, so a text of another shape returns false with no speed changed.
bool applySoldierSpeedList(const std::string& clientParams, std::map<int, SoilderPtr>& soldiers) {
    auto items = g_splitString(clientParams, ',');
    if (items.size() < 7) return false;
    auto speeds = g_splitString(items[6], '|');
    if (speeds.size() != 10) return false;
    for (auto& kv : soldiers) {
        int id = kv.second->id;
        // The check also guards the index below: id 0 would give -1, which turns into a huge
        // size_t.
        if (id < 1 || id > 10) continue;  // outside the list: keeps the catalogue's speed
        kv.second->speed = g_strToInt(speeds[static_cast<size_t>(id - 1)]);
    }
    return true;
}

namespace {
// An unset review role must match nobody. Without the test for empty, a player whose role name is
// still empty would equal the empty setting.
bool isReviewRole(const std::string& roleName) {
    const std::string& review = BuildSettings::getInstance()->review_role_name;
    return !review.empty() && roleName == review;
}
}  // namespace

// Uses the same role test as roadCatalogueFile, so one role name gets cities and roads from the
// same pair of files.
std::string cityCatalogueFile(const std::string& roleName) {
    return isReviewRole(roleName) ? "new/plist/city4apple.xml" : "new/plist/city.xml";
}

std::string roadCatalogueFile(const std::string& roleName) {
    return isReviewRole(roleName) ? "new/plist/road4apple.xml" : "new/plist/road.xml";
}

}  // namespace CatalogueLoader
