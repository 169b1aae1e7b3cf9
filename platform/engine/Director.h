#pragma once
// The director: display geometry, the frame loop on the virtual clock and the running scene.
//
// One frame (`mainLoop`): timers and actions step by the frame interval (the main-thread queue is drained at
// the end of that step), then a scene change asked for earlier takes effect, then the scene is walked, then
// the autorelease pool is cleared. So `replaceScene` takes effect at the next frame: while it is called and
// until that frame, the old scene is still the running one.
#include <string>

#include "platform/engine/Node.h"
#include "platform/engine/Scene.h"

namespace eng {

class ActionManager;
class EventDispatcher;
class Renderer;
class TextureCache;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

// The device's drawing surface; headless it is only geometry.
class GLView : public Ref {
public:
    static GLView* create(const std::string& name);
    static GLView* createWithRect(const std::string& name, const Rect& rect);
    // Frame size of views made by create(): the device's screen (640 x 1136 unless set).
    static void setDefaultFrameSize(float width, float height);
    const std::string& getViewName() const { return name_; }

    void setFrameSize(float width, float height);
    const Size& getFrameSize() const { return frameSize_; }
    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The design size after the policy has stretched one side (fixed width/height).
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }
    bool isOpenGLReady() const { return true; }
    void end() { ended_ = true; }
    bool isEnded() const { return ended_; }

private:
    GLView() = default;
    void update();
    std::string name_;
    Size frameSize_{640, 1136};
    Size requestedDesign_{0, 0};
    Size designSize_{640, 1136};
    ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
    float scaleX_ = 1, scaleY_ = 1;
    bool ended_ = false;
};

class Director {
public:
    static Director* getInstance();

    void setOpenGLView(GLView* view);
    GLView* getOpenGLView() const { return view_.get(); }

    // Design (window) size; the frame size when no view or design size is set.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    // Device screen (origin top-left) <-> window space (origin bottom-left).
    Vec2 convertToGL(const Vec2& uiPoint) const;
    Vec2 convertToUI(const Vec2& glPoint) const;

    // Picture pixels per point; kept for the renderer.
    void setContentScaleFactor(float f) { if (f > 0) contentScale_ = f; }
    float getContentScaleFactor() const { return contentScale_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setAnimationInterval(double seconds);
    double getAnimationInterval() const { return interval_; }
    // Stopped: frames do nothing (the application is in the background).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }
    void pause() { paused_ = true; }
    void resume() { paused_ = false; }
    bool isPaused() const { return paused_; }

    Scene* getRunningScene() const { return running_.get(); }
    Scene* getNextScene() const { return next_.get(); }
    void runWithScene(Scene* scene);
    void replaceScene(Scene* scene);
    // Ends the program: the running scene is torn down at the next frame and the main loop stops.
    void end();
    bool isEnded() const { return ended_; }
    bool isEndRequested() const { return purgeRequested_; }

    // One frame of `getAnimationInterval()` virtual seconds.
    void mainLoop();
    void mainLoop(float dt);
    uint64_t getTotalFrames() const { return frames_; }
    float getDeltaTime() const { return lastDelta_; }

    Scheduler* getScheduler() const;
    TextureCache* getTextureCache() const;
    // Drops textures and sprite frames nothing uses (memory warnings).
    void purgeCachedData();
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;
    void setRenderer(Renderer* r) { renderer_ = r; }
    Renderer* getRenderer() const { return renderer_; }

    // Drops every scene, timer, action, listener and cached object: a fresh engine (tests, shutdown).
    void reset();
    // `hook` runs at every reset (caches and stores empty themselves there).
    static void addResetHook(void (*hook)());

private:
    Director() = default;
    void setNextScene();
    void purge();

    RefPtr<GLView> view_;
    RefPtr<Scene> running_, next_;
    double interval_ = 1.0 / 60.0;
    float lastDelta_ = 0;
    float contentScale_ = 1;
    bool displayStats_ = false;
    bool animating_ = true;
    bool paused_ = false;
    bool ended_ = false;
    bool purgeRequested_ = false;
    uint64_t frames_ = 0;
    Renderer* renderer_ = nullptr;
};

} // namespace eng
