#pragma once
// The main scenes (world map, inner city, manor, city outside) share one frame: their main layer at
// z-order 0 under its tag, the main menu (106) and the top overlay (120).
#include "platform/engine/Scene.h"

constexpr int kWorldMapTag = 101;
constexpr int kInnerCityTag = 102;
constexpr int kManorTag = 103;
constexpr int kCityOutTag = 104;
constexpr int kCityBattleTag = 105;
constexpr int kTopMenuTag = 106;
constexpr int kHeroWindowTag = 107;
constexpr int kChatTabTag = 109;
constexpr int kTopLayerTag = 120;

// The vertical offset of the main scenes' top-right buttons; nothing changes it.
extern int gTopRightMenuOffset;

// A new scene holding layer (z-order 0, tag), a new main menu and a new top overlay.
eng::Scene* g_makeMainScene(eng::Node* layer, int tag);

// A window closing during the guide: the running scene's inner city shows its next overlay, or,
// without one, its world map does.
void g_freshMainSceneGuide();
