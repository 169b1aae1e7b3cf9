#pragma once
// Scenes, layers and the cross-fade transition.
#include "platform/engine/Event.h"
#include "platform/engine/Node.h"

namespace eng {

// Root of a screen; window-sized.
class Scene : public Node {
public:
    ENG_CREATE_FUNC(Scene)
    bool init() override;
    std::string getTypeName() const override { return "Scene"; }

protected:
    Node* createCloneInstance() const override { return Scene::create(); }
};

// Window-sized container; its anchor does not move it. It can also take touches and keys itself through
// the overridable handlers below, once switched on.
class Layer : public Node {
public:
    enum class TouchMode { ONE_BY_ONE, ALL_AT_ONCE };

    ENG_CREATE_FUNC(Layer)
    bool init() override;
    std::string getTypeName() const override { return "Layer"; }

    // Touches reach onTouchBegan.. (one by one, the default) or onTouches.. (all at once).
    void setTouchEnabled(bool on);
    bool isTouchEnabled() const { return touchListener_ != nullptr; }
    void setTouchMode(TouchMode mode);
    void setSwallowsTouches(bool swallow);
    bool isSwallowsTouches() const { return swallowTouches_; }
    // Key presses and releases reach onKeyPressed / onKeyReleased.
    void setKeyboardEnabled(bool on);
    void setKeypadEnabled(bool on) { setKeyboardEnabled(on); }
    bool isKeyboardEnabled() const { return keyListener_ != nullptr; }

    virtual bool onTouchBegan(Touch*, Event*) { return false; }
    virtual void onTouchMoved(Touch*, Event*) {}
    virtual void onTouchEnded(Touch*, Event*) {}
    virtual void onTouchCancelled(Touch*, Event*) {}
    virtual void onTouchesBegan(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesMoved(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesEnded(const std::vector<Touch*>&, Event*) {}
    virtual void onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
    virtual void onKeyPressed(EventKeyboard::KeyCode, Event*) {}
    virtual void onKeyReleased(EventKeyboard::KeyCode, Event*) {}

protected:
    Node* createCloneInstance() const override { return Layer::create(); }

private:
    void registerTouch();
    RefPtr<EventListener> touchListener_;
    RefPtr<EventListener> keyListener_;
    TouchMode touchMode_ = TouchMode::ONE_BY_ONE;
    bool swallowTouches_ = true;
};

// A solid colour rectangle (window-sized unless given a size).
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool initWithColor(const Color4B& color, float width, float height);
    bool init() override;
    Color4B getColor4B() const { return {color_, opacity_}; }
    void changeWidth(float w) { setContentSize(Size(w, contentSize_.height)); }
    void changeHeight(float h) { setContentSize(Size(contentSize_.width, h)); }
    void changeWidthAndHeight(float w, float h) { setContentSize(Size(w, h)); }
    std::string getTypeName() const override { return "LayerColor"; }
    std::string getDescriptionDetails() const override;

protected:
    Node* createCloneInstance() const override { return LayerColor::create(); }
};

// Scene shown while one scene gives way to another. While it runs it is the running scene; what is added
// to it is lost with it. When it ends, the incoming scene becomes the running scene at the next frame.
class TransitionScene : public Scene {
public:
    bool initWithDuration(float duration, Scene* inScene);
    Scene* getInScene() const { return in_.get(); }
    Scene* getOutScene() const { return out_.get(); }
    float getDuration() const { return duration_; }
    bool isFinished() const { return finished_; }
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Called when another scene replaces this transition before it is done.
    void abandon() { abandoned_ = true; }
    // Walks the outgoing scene, then the incoming one, then what was added to the transition.
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    std::string getTypeName() const override { return "TransitionScene"; }
    std::string getDescriptionDetails() const override;

protected:
    void finish(float);
    RefPtr<Scene> in_, out_;
    float duration_ = 0;
    bool finished_ = false;
    bool abandoned_ = false;
};

// The two scenes blend into each other.
class TransitionCrossFade : public TransitionScene {
public:
    static TransitionCrossFade* create(float duration, Scene* scene);
    std::string getTypeName() const override { return "TransitionCrossFade"; }
};

// Fades out to a colour, then in to the new scene.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    const Color3B& getFadeColor() const { return fadeColor_; }
    std::string getTypeName() const override { return "TransitionFade"; }

private:
    Color3B fadeColor_ = Color3B::BLACK;
};

} // namespace eng
