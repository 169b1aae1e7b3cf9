/*
 * Drives the engine from test code: it sets up a fresh Director with a fixed-size view, steps its
 * main loop frame by frame, looks nodes up by path and feeds touches and keys to the event
 * dispatcher. Engine state lives in singletons, and both the constructor and the destructor reset
 * the Director, so two drivers alive at once would disturb each other. A path is split into
 * segments, and each segment is searched below the node the previous one found. Input handlers run
 * inside the dispatcher call, while frames pass only when the test advances them.
 */
#include "platform/testing/TestDriver.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <sstream>
#include <thread>

#include "platform/base/FileUtils.h"
#include "platform/engine/Scheduler.h"

namespace eng {

namespace {
// mkdtemp overwrites the X's in place, so it needs a writable, null-terminated buffer rather than
// the string itself. An empty result means the folder could not be made.
std::string makeTempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "vesk-test-XXXXXX").string();
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) return "";
    return std::string(buf.data());
}

// Empty segments are dropped, so "/a//b/" gives "a" and "b". There is no escape for a slash, so a
// node whose name contains one cannot be reached by path.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : path) {
        if (c == '/') {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// A tag must be a whole number to its last character: "#12" matches tag 12, "#12a" matches
// nothing. A lone "#" is too short for a tag and is compared as a name.
bool matches(const Node* n, const std::string& seg) {
    if (seg == "*") return true;
    if (seg.size() > 1 && seg[0] == '#') {
        char* end = nullptr;
        long tag = std::strtol(seg.c_str() + 1, &end, 10);
        return end && *end == '\0' && n->getTag() == static_cast<int>(tag);
    }
    return n->getName() == seg;
}

// Nearest match first (breadth first), children in drawing order.
Node* findBelow(Node* root, const std::string& seg, bool directOnly) {
    if (directOnly) {
        for (Node* c : root->getChildren())
            if (matches(c, seg)) return c;
        return nullptr;
    }
    std::deque<Node*> q(root->getChildren().begin(), root->getChildren().end());
    while (!q.empty()) {
        Node* n = q.front();
        q.pop_front();
        if (matches(n, seg)) return n;
        for (Node* c : n->getChildren()) q.push_back(c);
    }
    return nullptr;
}

} // namespace

// Built on first use, so a static initialiser in another source file can register a verb whatever
// the initialisation order. The map is never deleted, which keeps it usable while other statics
// are destroyed. All drivers share it, and registering a name again replaces its verb.
std::map<std::string, TestDriver::Verb>& TestDriver::verbs() {
    static auto* v = new std::map<std::string, Verb>();
    return *v;
}

void TestDriver::registerVerb(const std::string& name, Verb verb) { verbs()[name] = std::move(verb); }

TestDriver::TestDriver(const std::string& writableDir) {
    Director* d = Director::getInstance();
    d->reset();
    if (writableDir.empty()) {
        writable_ = makeTempDir();
        ownsWritable_ = true;
    } else {
        writable_ = writableDir;
    }
    FileUtils::getInstance()->setWritablePath(writable_);
    // Read back so that writable_ holds the path in the form FileUtils reports it.
    writable_ = FileUtils::getInstance()->getWritablePath();
    d->reset(); // stores that follow the writable folder start over in the new one
    GLView* view = GLView::create("Vesk");
    view->setFrameSize(640, 1136);
    view->setDesignResolutionSize(640, 1136, ResolutionPolicy::FIXED_HEIGHT);
    d->setOpenGLView(view);
    d->setAnimationInterval(1.0 / 60.0);
}

TestDriver::~TestDriver() {
    Director::getInstance()->reset();
    // Only a folder made by this driver is deleted; one passed in by the caller stays. The
    // error_code overload keeps a failed removal from throwing out of the destructor.
    if (ownsWritable_ && !writable_.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
    }
}

void TestDriver::setFrameSize(float w, float h, ResolutionPolicy policy) {
    GLView* view = Director::getInstance()->getOpenGLView();
    view->setFrameSize(w, h);
    view->setDesignResolutionSize(640, 1136, policy);
}

void TestDriver::runScene(Scene* scene) {
    Director* d = Director::getInstance();
    // A scene still waiting to come in counts too, so a second call before the first scene has
    // started replaces it instead of starting the Director again.
    if (d->getRunningScene() || d->getNextScene()) d->replaceScene(scene);
    else d->runWithScene(scene);
    frame();
}

void TestDriver::advanceFrames(int n) {
    for (int i = 0; i < n; ++i) Director::getInstance()->mainLoop();
}

void TestDriver::advance(double seconds) {
    double interval = Director::getInstance()->getAnimationInterval();
    // Rounds up to whole frames. The small subtraction absorbs floating-point noise, so a quotient
    // of 6.0000000001 gives 6 frames, not 7. At 60 frames a second, 0.02 s is 1.2 frames and runs
    // 2.
    int frames = static_cast<int>(std::ceil(seconds / interval - 1e-6));
    advanceFrames(frames);
}

bool TestDriver::runUntil(const std::function<bool()>& done, double maxRealSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    // The condition is tested before the deadline, so one that already holds succeeds even with a
    // limit of zero. It is tested again after the frame to skip a needless sleep; the sleep gives
    // other threads time to work.
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        frame();
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

bool TestDriver::pumpUntil(const std::function<bool()>& done, double maxRealSeconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(maxRealSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Scheduler::getInstance()->runPendingMainThreadFunctions();
        if (done()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

double TestDriver::now() const { return Scheduler::getInstance()->getElapsedTime(); }

Node* TestDriver::find(const std::string& path, Node* root) const {
    Node* cur = root ? root : scene();
    if (!cur) return nullptr;
    for (const std::string& seg : splitPath(path)) {
        // Each segment settles on its first match and the search does not go back: if the nearest
        // "a" has no "b" below it, "a/b" fails even when another "a" has one. "*" steps to the
        // first direct child.
        cur = findBelow(cur, seg, seg == "*");
        if (!cur) return nullptr;
    }
    // Only a path without segments, such as "" or "/", ends where it began; that counts as finding
    // nothing.
    return cur == (root ? root : scene()) ? nullptr : cur;
}

// Takes a single segment, not a path. Results come level by level, nearest first, and "*" lists
// every node below the root.
std::vector<Node*> TestDriver::findAll(const std::string& name, Node* root) const {
    std::vector<Node*> out;
    Node* r = root ? root : scene();
    if (!r) return out;
    std::deque<Node*> q(r->getChildren().begin(), r->getChildren().end());
    while (!q.empty()) {
        Node* n = q.front();
        q.pop_front();
        if (matches(n, name)) out.push_back(n);
        for (Node* c : n->getChildren()) q.push_back(c);
    }
    return out;
}

bool TestDriver::tap(const std::string& path) {
    Node* n = find(path);
    if (!n) return false;
    return tap(n);
}

bool TestDriver::tap(Node* node) {
    if (!node) return false;
    // A handler may remove the node during the tap; the reference keeps it alive until both events
    // are sent. True means the events were sent, not that this node took them: the touch goes to a
    // point, and a node lying above may receive it.
    RefPtr<Node> keep(node);
    tapAt(node->getWorldCenter());
    return true;
}

void TestDriver::tapAt(const Vec2& p) {
    touchDown(p);
    touchUp(p);
}

void TestDriver::touchDown(const Vec2& p, int id) { EventDispatcher::getInstance()->handleTouchBegan(id, p); }
void TestDriver::touchMove(const Vec2& p, int id) { EventDispatcher::getInstance()->handleTouchMoved(id, p); }
void TestDriver::touchUp(const Vec2& p, int id) { EventDispatcher::getInstance()->handleTouchEnded(id, p); }
void TestDriver::touchCancel(const Vec2& p, int id) { EventDispatcher::getInstance()->handleTouchCancelled(id, p); }

void TestDriver::drag(const Vec2& from, const Vec2& to, int steps) {
    touchDown(from);
    // At least one move is sent, and the last one lands exactly on `to` before the release. With 5
    // steps t runs 0.2, 0.4, 0.6, 0.8, 1.
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        touchMove(from + (to - from) * t);
    }
    touchUp(to);
}

void TestDriver::twoFingerGesture(const Vec2& from0, const Vec2& to0, const Vec2& from1, const Vec2& to1,
                                  int steps) {
    auto* d = EventDispatcher::getInstance();
    const std::vector<int> ids{0, 1};
    // Both points go in one call per event, so a listener sees the fingers move together. Ids and
    // points are paired by position.
    d->handleTouches(EventTouch::EventCode::BEGAN, ids, {from0, from1});
    if (steps < 1) steps = 1;
    for (int i = 1; i <= steps; ++i) {
        float t = static_cast<float>(i) / steps;
        d->handleTouches(EventTouch::EventCode::MOVED, ids, {from0 + (to0 - from0) * t, from1 + (to1 - from1) * t});
    }
    d->handleTouches(EventTouch::EventCode::ENDED, ids, {to0, to1});
}

void TestDriver::pressBack() {
    EventDispatcher::getInstance()->handleKey(EventKeyboard::KeyCode::KEY_BACK, true);
    EventDispatcher::getInstance()->handleKey(EventKeyboard::KeyCode::KEY_BACK, false);
}

std::string TestDriver::describeTree(const Node* root, bool includeHidden) {
    return describeSceneTree(root, includeHidden);
}

std::string TestDriver::sceneTree(Node* root, bool includeHidden) const {
    return describeTree(root ? root : scene(), includeHidden);
}

bool TestDriver::act(const std::string& verb, const std::string& path, const std::string& arg) {
    auto it = verbs().find(verb);
    if (it == verbs().end()) return false;
    Node* n = find(path);
    if (!n) return false;
    return it->second(*this, n, arg);
}

} // namespace eng
