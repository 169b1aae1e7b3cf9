#pragma once
// Everything of the engine stand-in in one include.
//
// The rules in short (details in each header):
// - Objects: `T::create()` = constructor + init() + autorelease; the pool lets go at the end of the frame,
//   so keep what must live (addChild, RefPtr, retain). WeakRef<T> reads null once the object is gone.
// - One frame (Director::mainLoop): actions step, then timers (updates by priority, then interval timers
//   in creation order), then work posted from other threads, then a requested scene change, then the
//   scene walk, then the pool is cleared. Timers and actions made during a step first run next frame.
// - Nodes off stage have their timers, actions and touch listeners paused; removal with cleanup stops
//   them; a destroyed object loses its timers. Nodes stay alive through their own touch, key, timer and
//   action callbacks, so a screen may remove itself there.
// - Touch: scene-graph listeners are asked top first (global z-order, then drawing order); a claiming
//   swallowing listener hides the touch from the rest. A hidden menu takes no touches.
// - Settings: "password" and "tmp_password" (and keys given to addProtectedKey) are stored encrypted.
// - HTTP: callbacks run on the main thread, once per request; isSucceed() means a 2xx answer.
// - Headless services (audio, browser, Java bridge) record what they were asked.
#include "platform/engine/Action.h"
#include "platform/engine/Actions.h"
#include "platform/engine/Animation.h"
#include "platform/engine/ClippingNode.h"
#include "platform/engine/Device.h"
#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/HttpClient.h"
#include "platform/engine/Label.h"
#include "platform/engine/Menu.h"
#include "platform/engine/Node.h"
#include "platform/engine/Platform.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Scheduler.h"
#include "platform/engine/Sprite.h"
#include "platform/engine/Texture.h"
#include "platform/engine/Types.h"
#include "platform/engine/UserDefault.h"
