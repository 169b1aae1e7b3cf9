#pragma once
// The loading scene (its layer has tag 100) between the first "game_user.info" of a run and the
// world map: it fills the tables the client reads for the rest of the process (code maps, road,
// soldier and hero-template catalogues, ring-button positions, sprite sheets, animations, the
// texture-archive key), then preloads the world-map pictures behind a progress bar.
#include <string>
#include <vector>

#include "platform/engine/Scene.h"
#include "platform/engine/Types.h"

// Set once per process by the loading scene; from then on "game_user.info" opens the world map
// directly.
extern bool isLoaded_global_bool;

// Positions of the six buttons of a ring menu relative to the ring, filled once per process.
extern std::vector<eng::Vec2> g_circleButtonPositon;

constexpr int kLoadingLayerTag = 100;

class LoadingScene : public eng::Layer {
public:
    static constexpr int kPictureCount = 17;
    static constexpr int kProgressBarTag = 0;

    ENG_CREATE_FUNC(LoadingScene)
    bool init() override;
    // A new scene with the loading layer (z-order 0, tag 100); empty when the layer failed.
    static eng::Scene* createScene();

    // Steps of the set-up.
    void initCodeMap();
    void loadRoadXml();
    void loadSoilderXml();
    void loadSwordmanXml();
    void loadResources();
    // Completion of one picture load; the texture (or nothing, for a failed load) is not looked at.
    void loadingCallback(eng::Ref* texture);

    // The 17 pictures, in load order.
    static std::vector<std::string> pictureFiles();
    // The push alias of the stored accounts ("" when neither is stored): the web account without
    // its last at sign and then its last point (each unless it is the first character), else the
    // guest account as it stands.
    static std::string pushAliasFor(const std::string& webAccount, const std::string& guestAccount);

    int getPictureCount() const { return totalNum_; }
    int getLoadedCount() const { return loadedNum_; }

    std::string getTypeName() const override { return "LoadingScene"; }

private:
    void bindWebAccount();
    // The world map replaces this scene once it is the one shown.
    void openWorldMap(float dt);
    int totalNum_ = kPictureCount;
    int loadedNum_ = 0;
};
