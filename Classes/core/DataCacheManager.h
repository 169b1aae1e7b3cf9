#pragma once
// The process-wide store of catalogues, map cities and the player's records. Every record is held
// through a shared pointer: a screen that needs one past the current call keeps the shared_ptr
// (or the id, and looks it up again), so a hero or manor removed by a push never dangles.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/CatalogueRecords.h"
#include "core/Hero.h"
#include "core/ListShadow.h"
#include "core/PlayerRecords.h"

namespace eng {
namespace ui {
class Text;
}
}  // namespace eng

// The city whose inner city, manor or outside map is shown or about to be opened. Held by id and
// resolved through the city map on every use; clearAllCache resets it.
class CityHandle {
public:
    void set(const CityPtr& city);
    void setId(int cityId);
    void reset() { id_.reset(); }
    bool isSet() const { return id_.has_value(); }
    int id() const { return id_.value_or(0); }
    bool is(int cityId) const { return id_ && *id_ == cityId; }
    // The city, or nullptr when none is selected or the city map no longer holds it.
    CityPtr get() const;
    explicit operator bool() const { return get() != nullptr; }

private:
    std::optional<int> id_;
};

extern CityHandle g_currentSelectedCity;

struct HeroColor {
    unsigned char r, g, b;
    bool operator==(const HeroColor& o) const { return r == o.r && g == o.g && b == o.b; }
};

class DataCacheManager {
public:
    static DataCacheManager* getInstance();
    bool init() { return true; }

    // Screens may change the player's lists directly (push, erase, replace, clear): the cache
    // notices on its next call. The ordered lists (stacks by prop id, pieces by equipment order)
    // take a record's order from its fields when it comes in, so change those fields through a
    // remove and an add, not in place.
    std::map<int, CityPtr> cityMap;
    std::vector<RoadPtr> roadList;
    std::vector<HeroPtr> heroList;
    std::vector<ManorPtr> manorList;
    std::map<int, PropertyPtr> propertyMap;
    std::vector<UserProPtr> userPropertyList;
    std::map<int, EquipmentPtr> equipmentMap;
    std::vector<EquipmentProductPtr> equipmentProductList;
    std::map<int, SoilderPtr> soilderMap;
    std::map<int, SwordmanPtr> swordmanMap;

    // Catalogue lookups; nullptr for an id the catalogue lacks.
    PropertyPtr getProperty(int id) const;
    EquipmentPtr getEquipment(int id) const;
    SoilderPtr getSoilder(int id) const;
    SwordmanPtr getSwordman(int id) const;

    // Writers for "game_user.info". Refused records are logged and skipped.
    void writeCityStatu2Cache(const std::string& text);
    void writeUserPropertys2Cache(const std::string& text);
    void writeEquipmentProduct2Cache(const std::string& text);
    void writeHeros2Cache(const std::string& text);
    void writeManors2Cache(const std::string& text);
    HeroPtr herosStr2Entity(const std::string& text);
    PropertyUsedPtr createNewPropertyUsedByStr(const std::string& text);
    EquipmentProductPtr createNewEquipmentProductByStr(const std::string& text);

    // Cities.
    CityPtr getCityByPoint(int id) const;
    CityPtr getOneLevelCity() const;
    CityPtr getCaptailCityByCountryId(int country) const;
    static int getCapitalCityId(int country);  // 0 for a country without a capital
    bool warEndMaintain(int cityId, int country);

    // Heroes.
    HeroPtr getHeroById(int id) const;
    std::vector<HeroPtr> getHerosCanBeOrgan(int cityId) const;
    std::vector<HeroPtr> getWaitingHerosByCity(int cityId) const;
    std::vector<HeroPtr> getHerosCanBeMandated() const;
    void fireHero(int id);
    void heroCaptured(int id);
    EquipmentProductPtr getEPFromHero(int pieceId) const;
    SwordmanPtr getSwordmanBySkillId(int skill) const;
    // The name colour of a template's grade; nullopt leaves the colour unchanged.
    std::optional<HeroColor> getHeroColor(int swordmanId) const;
    // Colours a name widget by getHeroColor; no colour leaves it as it is.
    void setHeroColor(int swordmanId, eng::ui::Text* text) const;

    // Props.
    void addToUserPropertys(const UserProPtr& stack);
    UserProPtr getUserPropertyByProId(int propId) const;
    void removeFromUserPropertys(int propId);
    void buyProperty(int propId, int count);
    std::vector<UserProPtr> getHeroPropertys() const;
    void useUserProperty(int propId, int days, bool consume);
    void useHeroProperty(int heroId, int propId, bool consume);
    void useManorProperty(int manorId, int propId) {
        (void)manorId;
        (void)propId;
    }

    // Equipment pieces.
    void addToEquipmentProducts(const EquipmentProductPtr& piece);
    // Removes the first piece with that id and returns it (nullptr when none); with free false
    // the caller takes it on, with free true the cache simply lets it go.
    EquipmentProductPtr removeFromEquipmentProducts(int pieceId, bool free = true);
    EquipmentProductPtr getEquipmentPById(int pieceId) const;
    void buyEquipment(int equipmentId, const std::string& pieceIds);
    std::vector<EquipmentProductPtr> getNotIdentifiedEquipmentProducts() const;
    std::vector<EquipmentProductPtr> getIdentifiedEquipmentProducts() const;
    std::vector<EquipmentProductPtr> getStrengthEquipmentProducts() const;
    std::vector<EquipmentProductPtr> getCanStrengthEquipmentProducts() const;

    // Manors.
    ManorPtr getManorById(int id) const;
    ManorPtr getManorByCityId(int cityId) const;
    ManorPtr createManor(int manorId, int cityId);
    void destoryManor(int id);
    void betrayCountry(int country, int manorId);

    // Frees the player's data and the city map; the catalogues stay.
    void clearAllCache();
    // Called by clearAllCache after the cache is emptied (the listener's lamp queue and invitations).
    void addClearHook(std::function<void()> hook) { clearHooks_.push_back(std::move(hook)); }

    // Resets everything, catalogues included (tests).
    void resetForTests();

private:
    DataCacheManager();
    long long pieceOrder(const EquipmentProduct& piece) const;
    std::vector<std::function<void()>> clearHooks_;
    // Ordering keys and id positions of the player's lists, kept in step by the mutations below
    // and checked against the lists before each use (screens may change the lists directly).
    ListShadow<Hero> heroes_;
    ListShadow<Manor> manors_;
    ListShadow<UserPro> stacks_;
    ListShadow<EquipmentProduct> pieces_;
};
