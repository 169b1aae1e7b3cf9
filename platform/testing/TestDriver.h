#pragma once
// Drives the engine in tests the way a player would: find nodes by name path, tap them with real touch
// events through the dispatcher, advance the virtual clock, read the scene tree as text.
//
// Name paths: "a/b/c" finds a node named "a" anywhere below the root (depth first, drawing order), then
// "b" anywhere below that, and so on. A segment "#12" matches the tag 12 instead of a name; "*" matches
// any one level. Paths start at the running scene unless a root is given.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Director.h"
#include "platform/engine/Event.h"
#include "platform/engine/Node.h"

namespace eng {

class TestDriver {
public:
    // Starts from a fresh engine: a 640 x 1136 view with that design size, no scene, nothing scheduled.
    // The writable folder is `writableDir` when given, else a fresh temporary folder.
    explicit TestDriver(const std::string& writableDir = "");
    virtual ~TestDriver();
    TestDriver(const TestDriver&) = delete;
    TestDriver& operator=(const TestDriver&) = delete;

    // Frame size with a fit policy the way the application sets it up.
    void setFrameSize(float width, float height, ResolutionPolicy policy = ResolutionPolicy::FIXED_HEIGHT);

    // Runs `scene` and advances one frame so it is the running scene.
    void runScene(Scene* scene);
    Scene* scene() const { return Director::getInstance()->getRunningScene(); }

    // ---- clock ----
    void frame() { advanceFrames(1); }
    void advanceFrames(int n);
    // Whole frames covering `seconds` of virtual time.
    void advance(double seconds);
    // Advances frames until `done()` or `maxRealSeconds` of wall time; for work on other threads.
    bool runUntil(const std::function<bool()>& done, double maxRealSeconds = 5.0);
    // Like runUntil, but only runs the work other threads hand to the main thread: the virtual clock
    // stands still and no timer fires.
    bool pumpUntil(const std::function<bool()>& done, double maxRealSeconds = 5.0);
    double now() const;

    // ---- finding ----
    Node* find(const std::string& path, Node* root = nullptr) const;
    template <class T>
    T* findAs(const std::string& path, Node* root = nullptr) const { return dynamic_cast<T*>(find(path, root)); }
    std::vector<Node*> findAll(const std::string& name, Node* root = nullptr) const;

    // ---- input ----
    // Began + ended at the node's centre in window space; false when the path finds nothing.
    bool tap(const std::string& path);
    bool tap(Node* node);
    void tapAt(const Vec2& windowPoint);
    void touchDown(const Vec2& p, int id = 0);
    void touchMove(const Vec2& p, int id = 0);
    void touchUp(const Vec2& p, int id = 0);
    void touchCancel(const Vec2& p, int id = 0);
    // Drag from a to b in `steps` moves, then release.
    void drag(const Vec2& from, const Vec2& to, int steps = 5);
    // Two fingers moving together in each event (a pinch or a two-finger drag), `steps` moves, then up.
    void twoFingerGesture(const Vec2& from0, const Vec2& to0, const Vec2& from1, const Vec2& to1, int steps = 5);
    void pressBack();

    // ---- reading ----
    // One line per node, indented by depth: type, name, tag, z, position, size and details.
    std::string sceneTree(Node* root = nullptr, bool includeHidden = true) const;
    static std::string describeTree(const Node* root, bool includeHidden = true);

    // ---- extension: verbs added by other layers (widgets: "type" into an edit box and so on) ----
    using Verb = std::function<bool(TestDriver&, Node*, const std::string& arg)>;
    static void registerVerb(const std::string& name, Verb verb);
    // Runs verb `name` on the node at `path`; false when either is unknown or the verb fails.
    bool act(const std::string& verb, const std::string& path, const std::string& arg = "");

    const std::string& writablePath() const { return writable_; }

private:
    std::string writable_;
    bool ownsWritable_ = false;
    static std::map<std::string, Verb>& verbs();
};

} // namespace eng
