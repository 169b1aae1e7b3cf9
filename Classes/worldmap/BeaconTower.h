#pragma once
// The beacon tower's alarm list, opened from the main menu's side bar and from the gate's ring in
// the inner city: it asks once which cities are under attack ("country.attack_info") and shows a
// row per city with its name and flag, the attacking and leading troops as ranges, and the time.
// A row shows its city on the world map: centred there when the world map is running (closing
// the list), else by opening the world map at that city.
#include <string>

#include "core/PlayerRecords.h"
#include "country/PagedList.h"
#include "platform/base/Variant.h"
#include "platform/ui/ListView.h"
#include "ui/BaseLayer.h"

// The band a troop count falls into: counted in thousands ("_k" texts) or ten thousands ("_w"),
// and the number the band's text shows.
struct BeaconBand {
    bool tenThousands = false;
    int argument = 1;
    bool operator==(const BeaconBand& o) const { return tenThousands == o.tenThousands && argument == o.argument; }
};
BeaconBand g_beaconBand(int count);
// The range text of a count: "beacon_total_k" / "_w" (total) or "beacon_forwad_k" / "_w" (the
// leading troops) filled with the band's number.
std::string g_beaconRangeText(int count, bool total);

class BeaconTower : public BaseLayer {
public:
    static constexpr float kRowFontSize = 25.f;

    ENG_CREATE_FUNC(BeaconTower)
    bool init() override;
    void onEnter() override;

    bool beaconInfoCallback(eng::VariantMap* reply);
    // A row; its tag is the city id.
    void btnCityEndTouchEvent(eng::Ref* sender, eng::ui::TouchEventType type);

    eng::ui::Widget* imageBg = nullptr;
    eng::ui::ListView* listView1 = nullptr;
    TemplateRows rows;

    std::string getTypeName() const override { return "BeaconTower"; }

private:
    void fillRow(eng::ui::Widget* row, const City& city, const eng::VariantMap& record);
};
