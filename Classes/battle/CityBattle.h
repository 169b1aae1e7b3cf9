#pragma once
// The live battle layer (tag 105). For now only what the dispatcher writes and calls: the end
// flags, the track queue and the unit list.
#include <deque>
#include <string>

#include "platform/base/Variant.h"
#include "platform/engine/Scene.h"

class CityBattle : public eng::Layer {
public:
    ENG_CREATE_FUNC(CityBattle)
    bool init() override;
    // type 10 a city war, 20 the world boss.
    static eng::Scene* createScene(int type);

    void addActionToQueue(const std::string& track);
    // The "city.sw_list_battle" reply: the units start again from this list.
    bool heroListServerCallback(eng::VariantMap* reply);

    int battleType = 0;
    // The server has announced the end; the result shows once the track queue has played.
    bool isEnded = false;
    int winnerCountryId = 0;
    std::string resultText;
    std::deque<std::string> trackQueue;
    eng::VariantMap unitList;  // the last unit list reply

    std::string getTypeName() const override { return "CityBattle"; }
};
