/*
 * Turns a line-based script into a flat list of lines and plays it against the running scene.
 * load() checks arguments, expands includes in place and stores jump targets for if and else, so
 * run() only walks the list by index through runLine(). Each line finds its nodes by path, acts
 * through the host's UiTestDriver and lets the game react by calling host_.frame(). Waits measure
 * host_.now() and run a frame between looks. Custom verbs must be added before loading, because
 * parsing rejects verbs it does not know.
 */
#include "platform/app/ScriptRunner.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <typeinfo>

#include "platform/base/FileUtils.h"
#include "platform/engine/Director.h"
#include "platform/engine/Label.h"
#include "platform/render/SceneRenderer.h"
#include "platform/testing/LayoutCheck.h"
#include "platform/ui/UI.h"
#include "platform/ui/UiTestDriver.h"

namespace eng {

namespace {

// Seconds for waitfor and waitgone lines that give no timeout; verbs that act on a node wait for
// it by actionWait_ instead.
constexpr double kDefaultWaitFor = 15.0;

// Also strips '\r', so scripts with Windows line ends parse the same.
std::string trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// First word and the rest of the line.
std::pair<std::string, std::string> splitWord(const std::string& s) {
    std::string t = trim(s);
    size_t sp = t.find_first_of(" \t");
    if (sp == std::string::npos) return {t, ""};
    return {t.substr(0, sp), trim(t.substr(sp + 1))};
}

// Empty pieces are dropped, so "/a//b" gives the same segments as "a/b", and a text of separators
// alone gives none.
std::vector<std::string> splitOn(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

// The whole text must be a number: "5s" fails on the leftover "s". Empty text needs its own test
// because strtod would return 0 for it with nothing left over; infinity, NaN and negative values
// are refused too.
bool parseSeconds(const std::string& text, double* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v) || v < 0) return false;
    *out = v;
    return true;
}

// "PATH [SECONDS]": a trailing number is the timeout.
void pathAndTimeout(const std::string& args, std::string* path, double* timeout, bool* badTimeout) {
    // The path ends at the first blank, so alternatives such as "a|b" must be written without
    // spaces here.
    auto [first, rest] = splitWord(args);
    *path = first;
    *timeout = kDefaultWaitFor;
    *badTimeout = false;
    if (!rest.empty() && !parseSeconds(rest, timeout)) *badTimeout = true;
}

// One path segment: "*" matches any node, "#12" the node with tag 12, "@Button" a node by type,
// anything else the node's name. A lone "#" or "@" is compared as a name.
bool matchesSegment(const Node* n, const std::string& seg) {
    if (seg == "*") return true;
    if (seg.size() > 1 && seg[0] == '#') {
        char* end = nullptr;
        long tag = std::strtol(seg.c_str() + 1, &end, 10);
        return end && *end == '\0' && n->getTag() == static_cast<int>(tag);
    }
    if (seg.size() > 1 && seg[0] == '@') {
        std::string want = seg.substr(1);
        // Accepts either the name the node reports or its C++ class name, since a class may report
        // its base's name.
        return n->getTypeName() == want || ScriptRunner::typeName(n) == want;
    }
    return n->getName() == seg;
}

// Candidates for one segment below `root`: nearest first, children in drawing order; "*" looks at
// direct children only, as the driver's paths do.
std::vector<Node*> candidates(Node* root, const std::string& seg) {
    std::vector<Node*> out;
    if (seg == "*") {
        for (Node* c : root->getChildren()) out.push_back(c);
        return out;
    }
    // Breadth first, so a shallow match comes before a deep one. The root itself is not a
    // candidate, and the search goes on below a node that matched.
    std::deque<Node*> q(root->getChildren().begin(), root->getChildren().end());
    while (!q.empty()) {
        Node* n = q.front();
        q.pop_front();
        if (matchesSegment(n, seg)) out.push_back(n);
        for (Node* c : n->getChildren()) q.push_back(c);
    }
    return out;
}

// Depth-first with backtracking: each candidate for segment i is tried as the root for the rest of
// the path. With two nodes named "panel" of which only the second holds "ok", "panel/ok" fails
// under the first and is found under the second.
Node* resolve(Node* root, const std::vector<std::string>& segs, size_t i, bool onScreen) {
    for (Node* c : candidates(root, segs[i])) {
        if (i + 1 == segs.size()) {
            // Testing the last node is enough, because isOnScreen() also checks its ancestors.
            if (!onScreen || ScriptRunner::isOnScreen(c)) return c;
        } else if (Node* r = resolve(c, segs, i + 1, onScreen)) {
            return r;
        }
    }
    return nullptr;
}

// A null root means the running scene. Gives null when there is no scene or the path holds no
// segment.
Node* findPath(const std::string& path, Node* root, bool onScreen) {
    Node* start = root ? root : Director::getInstance()->getRunningScene();
    if (!start) return nullptr;
    std::vector<std::string> segs = splitOn(path, '/');
    if (segs.empty()) return nullptr;
    return resolve(start, segs, 0, onScreen);
}

// A screenshot name stays a plain file name in the writable folder.
bool plainFileName(const std::string& name) {
    // Refusing a leading dot rules out "." and "..", and '/' is not among the accepted characters,
    // so a name cannot lead to another folder.
    if (name.empty() || name[0] == '.' || name.size() > 100) return false;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                  c == '-' || c == '.';
        if (!ok) return false;
    }
    return true;
}

// Counts files below the first one: four nested includes load and a fifth fails. This also ends a
// script that includes itself.
constexpr int kMaxIncludeDepth = 4;

// The verbs parse() accepts besides those in commands_. A new built-in verb needs an entry here as
// well as its branch in runLine(), or loading rejects it.
const char* const kVerbs[] = {"include", "tap",  "tapat", "drag",  "slider", "hold", "page",       "expect", "push",  "type",
                              "do",   "wait",  "waitfor", "waitgone", "if", "else",   "end",  "screenshot",
                              "back", "print", "fail"};

// A number of points, signed.
bool parsePoints(const std::string& text, float* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    double v = std::strtod(text.c_str(), &end);
    if (!end || *end != '\0' || !std::isfinite(v) || std::fabs(v) > 100000) return false;
    *out = static_cast<float>(v);
    return true;
}

// Accepts lo to hi inclusive. A number too large for long is clamped by strtol and then falls
// outside the range.
bool parseWhole(const std::string& text, int lo, int hi, int* out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (!end || *end != '\0' || v < lo || v > hi) return false;
    *out = static_cast<int>(v);
    return true;
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

// "PATH X Y" or "PATH X Y DX DY [STEPS]": the numbers after the path.
bool pointArgs(const std::string& args, size_t numbers, bool stepsAllowed, std::string* path, float* v, int* steps) {
    // v must have room for `numbers` floats. Two numbers need three words; a drag's four need five
    // words, or six with the step count. Outputs may be partly written when it returns false.
    auto w = words(args);
    if (w.size() != numbers + 1 && !(stepsAllowed && w.size() == numbers + 2)) return false;
    *path = w[0];
    for (size_t i = 0; i < numbers; ++i)
        if (!parsePoints(w[i + 1], &v[i])) return false;
    *steps = 5;
    // Only a line with the extra word gets here with something to parse; without it the 5 steps
    // set above stay.
    if (w.size() == numbers + 2 && !parseWhole(w.back(), 1, 1000, steps)) return false;
    return true;
}

} // namespace

void ScriptHost::say(const std::string& line) {
    // Flushed per line so that progress shows at once even when stdout is a pipe or a file.
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// The default for hosts without a game server to ask: a push line then fails with this message.
bool ScriptHost::requestPush(const std::string&, std::string* error) {
    if (error) *error = "no control port of the game server was given";
    return false;
}

ScriptRunner::ScriptRunner(ScriptHost& host) : host_(host) {}

// Adding a verb again replaces its command. Built-in verbs are matched first in runLine(), so a
// command under one of their names is not reached.
void ScriptRunner::addCommand(const std::string& verb, Command command) { commands_[verb] = std::move(command); }

bool ScriptRunner::loadFile(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = "cannot read the script " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    // The path doubles as the script's name: errors quote it, and includes are looked up in its
    // folder.
    return load(ss.str(), error, path);
}

bool ScriptRunner::load(const std::string& text, std::string* error, const std::string& name) {
    // The old script is dropped before parsing, so after a failed load there are no lines left to
    // run.
    lines_.clear();
    name_ = name;
    std::vector<Line> lines;
    if (!parse(text, name, 0, &lines, error)) return false;
    lines_ = std::move(lines);
    return true;
}

// Appends the parsed lines to *out and calls itself for includes, one depth further down. Stops at
// the first bad line with "name:number: reason" in *error, where the name is that of the file
// holding the line.
bool ScriptRunner::parse(const std::string& text, const std::string& name, int depth, std::vector<Line>* out,
                         std::string* error) {
    std::vector<Line>& lines = *out;
    // Local to one file: an "if" must find its "end" in the file it stands in and cannot be closed
    // by an include.
    std::vector<size_t> open; // indexes of "if" and "else" still waiting for their end
    auto fail = [&](int number, const std::string& why) {
        if (error) *error = name + ":" + std::to_string(number) + ": " + why;
        return false;
    };
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        // A UTF-8 byte order mark would otherwise become part of the first verb.
        if (number == 1 && raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw = raw.substr(3);
        std::string t = trim(raw);
        // '#' starts a comment only at the beginning of a line; later in a line it belongs to the
        // arguments, as in a tag path "#12".
        if (t.empty() || t[0] == '#') continue;
        auto [verb, args] = splitWord(t);
        bool known = commands_.count(verb) != 0;
        for (const char* v : kVerbs) known = known || verb == v;
        if (!known) return fail(number, "unknown command \"" + verb + "\"");

        Line line{number, verb, args, -1, name};
        double seconds = 0;
        std::string path;
        bool badTimeout = false;
        float v[4];
        int steps = 0;
        int whole = 0;
        if (verb == "include") {
            // Another script of the same folder, played here as if its lines stood in this one.
            if (!plainFileName(args)) return fail(number, "include needs a plain file name (letters, digits, _ - .)");
            if (depth >= kMaxIncludeDepth) return fail(number, "include nested deeper than " + std::to_string(kMaxIncludeDepth));
            // Relative to the including file, so nested includes follow that file's folder and not
            // the first script's.
            const std::string dir = std::filesystem::path(name).parent_path().string();
            const std::string path = dir.empty() ? args : dir + "/" + args;
            std::ifstream f(path, std::ios::binary);
            if (!f) return fail(number, "cannot read the script " + path);
            std::stringstream ss;
            ss << f.rdbuf();
            std::vector<Line> inner;
            if (!parse(ss.str(), path, depth + 1, &inner, error)) return false;
            const int base = static_cast<int>(lines.size());
            for (Line& l : inner) {
                // Jumps inside the included lines count from 0 and must move with them: a jump to
                // 3 becomes 13 when ten lines already stand before the include.
                if (l.jump >= 0) l.jump += base;
                lines.push_back(std::move(l));
            }
            // The include itself leaves no line behind, so runLine() has no branch for it.
            continue;
        }
        // Arguments are checked here so that a typing mistake shows at load and not minutes into a
        // run. runLine() parses them again and relies on these checks, for instance when it reads
        // w[1] without testing the size.
        if (verb == "tap" || verb == "if") {
            if (args.empty()) return fail(number, verb + " needs a path");
        } else if (verb == "tapat") {
            if (!pointArgs(args, 2, false, &path, v, &steps)) return fail(number, "tapat needs a path and a point X Y");
        } else if (verb == "drag") {
            if (!pointArgs(args, 4, true, &path, v, &steps))
                return fail(number, "drag needs a path, a point X Y, an offset DX DY and optionally a number of steps");
        } else if (verb == "slider") {
            auto w = words(args);
            if (w.size() != 2 || !parseWhole(w[1], 0, 100, &whole))
                return fail(number, "slider needs a path and a percent from 0 to 100");
        } else if (verb == "hold") {
            auto w = words(args);
            if (w.size() != 2 || !parseSeconds(w[1], &seconds)) return fail(number, "hold needs a path and a number of seconds");
        } else if (verb == "page") {
            auto w = words(args);
            if (w.size() != 2 || (w[1] != "next" && w[1] != "previous"))
                return fail(number, "page needs a path and \"next\" or \"previous\"");
        } else if (verb == "expect") {
            if (splitWord(args).first.empty()) return fail(number, "expect needs a path and a text");
        } else if (verb == "push") {
            auto w = words(args);
            if (w.size() != 1) return fail(number, "push needs one push name");
        } else if (verb == "type") {
            if (splitWord(args).first.empty()) return fail(number, "type needs a path and a text");
        } else if (verb == "do") {
            auto [v, rest] = splitWord(args);
            if (v.empty() || splitWord(rest).first.empty()) return fail(number, "do needs a verb and a path");
        } else if (verb == "wait") {
            if (!parseSeconds(args, &seconds)) return fail(number, "wait needs a number of seconds");
        } else if (verb == "waitfor" || verb == "waitgone") {
            pathAndTimeout(args, &path, &seconds, &badTimeout);
            if (path.empty()) return fail(number, verb + " needs a path");
            if (badTimeout) return fail(number, verb + ": the timeout must be a number of seconds");
        } else if (verb == "screenshot") {
            if (!plainFileName(args)) return fail(number, "screenshot needs a plain file name (letters, digits, _ - .)");
        } else if (verb == "else") {
            // Testing for "if" also refuses a second "else", since the first one has taken the
            // place of its "if" in `open`.
            if (open.empty() || lines[open.back()].verb != "if") return fail(number, "else without if");
            // For if, tap, else, tap, end at indexes 0 to 4, the "if" gets jump 2 and the "else"
            // gets jump 4. Without an "else" the "if" would point straight at its "end".
            lines[open.back()].jump = static_cast<int>(lines.size());
            open.back() = lines.size();
        } else if (verb == "end") {
            if (open.empty()) return fail(number, "end without if");
            lines[open.back()].jump = static_cast<int>(lines.size());
            open.pop_back();
        }
        // Must come before the push below, while lines.size() is still this line's own index.
        if (verb == "if") open.push_back(lines.size());
        lines.push_back(line);
    }
    // Names the innermost block left open.
    if (!open.empty()) return fail(lines[open.back()].number, lines[open.back()].verb + " without end");
    return true;
}

// Runs line by line until the end, the first failure or a stop request. A stop is reported with ok
// false and stopped true, which tells it apart from a failed line.
ScriptResult ScriptRunner::run() {
    ScriptResult result;
    size_t pc = 0;
    while (pc < lines_.size()) {
        if (host_.stopRequested()) {
            result.ok = false;
            result.stopped = true;
            result.line = lines_[pc].number;
            result.file = lines_[pc].file;
            result.message = "stopped before the script ended";
            return result;
        }
        // Copied before the call, because runLine() moves pc on and the line that ran could not be
        // found by it afterwards.
        const int number = lines_[pc].number;
        const std::string file = lines_[pc].file;
        if (!runLine(pc, result)) {
            result.ok = false;
            if (!result.line) result.line = number;
            result.file = file;
            return result;
        }
        if (host_.stopRequested()) { // a wait cut short is no success, even on the last line
            result.ok = false;
            result.stopped = true;
            result.line = number;
            result.file = file;
            result.message = "stopped before the script ended";
            return result;
        }
    }
    return result;
}

// Looks at the condition before the stop flag and the clock, so a condition that already holds
// costs no frame and a timeout of 0 still gets one look. False means either timeout or stop;
// callers that care ask the host which.
bool ScriptRunner::waitUntil(const std::function<bool()>& cond, double timeout) {
    double start = host_.now();
    for (;;) {
        if (cond()) return true;
        if (host_.stopRequested() || host_.now() - start >= timeout) return false;
        host_.frame();
    }
}

// Alternatives are separated by '|': "a|b" holds as soon as one of them is on screen.
bool ScriptRunner::anyOnScreen(const std::string& alternatives) const {
    for (const std::string& p : splitOn(alternatives, '|'))
        if (findOnScreen(p)) return true;
    return false;
}

// Waits up to actionWait_ until the node is on screen and, when busyPath_ is set, nothing matching
// busyPath_ is. *node keeps the last lookup even on failure, which decides between the two
// messages.
bool ScriptRunner::waitForTarget(const std::string& path, Node** node, std::string* error) {
    bool ready = waitUntil(
        [&] {
            *node = findOnScreen(path);
            return *node && (busyPath_.empty() || !findOnScreen(busyPath_));
        },
        actionWait_);
    if (ready) return true;
    if (!*node) *error = path + " is not on screen; scene: " + sceneSummary();
    else *error = path + " is on screen but " + busyPath_ + " stayed in front of it";
    return false;
}

// Runs the line at pc and moves pc to the next one to run. False means the line failed and result
// holds its number and message. `line` refers into lines_, so the script must not be reloaded
// while a line runs.
bool ScriptRunner::runLine(size_t& pc, ScriptResult& result) {
    const Line& line = lines_[pc];
    auto failWith = [&](const std::string& message) {
        result.line = line.number;
        result.message = message;
        return false;
    };
    const std::string& verb = line.verb;
    const std::string& args = line.args;
    ui::UiTestDriver& driver = host_.driver();

    auto skipTo = [&](size_t to) {
        for (size_t i = pc + 1; i < to; ++i)
            if (lines_[i].verb == "screenshot") ++result.skippedScreenshots;
        pc = to + 1;
    };
    if (verb == "if") {
        // Looks once and does not wait; a script that expects something to appear needs a waitfor
        // before the "if".
        if (anyOnScreen(args)) ++pc;
        else skipTo(static_cast<size_t>(line.jump)); // past its "else" (into the else part) or its "end"
        return true;
    }
    if (verb == "else") { // the "if" part ran: skip the else part
        skipTo(static_cast<size_t>(line.jump));
        return true;
    }
    // From here on pc already names the next line, so the branches below use `line`, `verb` and
    // `args` and not pc.
    ++pc;
    if (verb == "end") return true;

    if (verb == "tap") {
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(args, &node, &error)) return failWith("tap: " + error);
        host_.say("tap: " + args);
        // A widget can refuse the tap and so fail the line; for other nodes the touch is sent and
        // no outcome is checked.
        if (auto* w = dynamic_cast<ui::Widget*>(node)) {
            if (!driver.tapWidget(w)) return failWith("tap: " + args + " did not take the tap (covered or disabled)");
        } else {
            driver.tap(node);
        }
        // One frame lets the game react before the next line looks at the screen.
        host_.frame();
        return true;
    }
    if (verb == "tapat" || verb == "drag") {
        std::string path;
        float v[4] = {0, 0, 0, 0};
        int steps = 5;
        // The result is not tested because load() accepted these same arguments.
        pointArgs(args, verb == "tapat" ? 2 : 4, verb == "drag", &path, v, &steps);
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(path, &node, &error)) return failWith(verb + ": " + error);
        RefPtr<Node> keep(node);
        // X and Y are in the node's own coordinates.
        const Vec2 from = node->convertToWorldSpace(Vec2(v[0], v[1]));
        if (verb == "tapat") {
            host_.say("tap: " + path + " at " + words(args)[1] + "," + words(args)[2]);
            driver.tapAt(from);
        } else {
            host_.say("drag: " + path);
            // DX and DY are added after the conversion, so they are world units and do not follow
            // the node's scale or rotation.
            driver.drag(from, from + Vec2(v[2], v[3]), steps);
        }
        host_.frame();
        return true;
    }
    if (verb == "slider") {
        auto w = words(args);
        int percent = 0;
        parseWhole(w[1], 0, 100, &percent);
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(w[0], &node, &error)) return failWith("slider: " + error);
        auto* slider = dynamic_cast<ui::Slider*>(node);
        if (!slider) return failWith("slider: " + w[0] + " is not a slider");
        // Holds the slider through the frame below, since its percent is read afterwards.
        RefPtr<Node> keep(node);
        // Touch the bar where it sets the percent: the middle of that percent's stretch.
        const Size& cs = slider->getContentSize();
        const int max = slider->getMaxPercent();
        // Adding half a percent aims at the middle of the stretch: 30 of 100 on a bar 200 wide
        // gives 30.5 / 100 * 200 = 61. At 100 the sum gives 201, which min() brings back to the
        // bar's end.
        const float x = std::min(cs.width, (static_cast<float>(percent) + 0.5f) / static_cast<float>(max) * cs.width);
        const Vec2 at = slider->convertToWorldSpace(Vec2(x, cs.height / 2.f));
        host_.say("slider: " + w[0] + " to " + w[1]);
        driver.touchDown(at);
        driver.touchUp(at);
        host_.frame();
        // A percent above the slider's maximum counts as reached at the maximum: asking for 80
        // where it is 50 expects 50.
        if (slider->getPercent() != std::min(percent, max))
            return failWith("slider: " + w[0] + " is at " + std::to_string(slider->getPercent()) + ", not " + w[1] +
                            " (covered or disabled)");
        return true;
    }
    if (verb == "hold") {
        // A finger that goes down on the widget, stays while the game runs and lifts there.
        auto w = words(args);
        double seconds = 0;
        parseSeconds(w[1], &seconds);
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(w[0], &node, &error)) return failWith("hold: " + error);
        RefPtr<Node> keep(node);
        const Size& cs = node->getContentSize();
        const Vec2 at = node->convertToWorldSpace(Vec2(cs.width / 2.f, cs.height / 2.f));
        auto* widget = dynamic_cast<ui::Widget*>(node);
        // Tested before the finger goes down, because the touches below give no result to check.
        // The point is the middle of the node.
        if (widget && !widget->canTakeTouchAt(at)) return failWith("hold: " + w[0] + " does not take touches (covered or disabled)");
        host_.say("hold: " + w[0] + " for " + w[1] + " s");
        driver.touchDown(at);
        const double start = host_.now();
        while (host_.now() - start < seconds) {
            if (host_.stopRequested()) {
                // A stop ends the touch as cancelled instead of lifted, so no finger stays down.
                driver.touchCancel(at);
                return true; // run() reports the stop
            }
            host_.frame();
        }
        driver.touchUp(at);
        host_.frame();
        return true;
    }
    if (verb == "page") {
        auto w = words(args);
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(w[0], &node, &error)) return failWith("page: " + error);
        auto* view = dynamic_cast<ui::PageView*>(node);
        if (!view) return failWith("page: " + w[0] + " is not a page view");
        host_.say("page: " + w[0] + " " + w[1]);
        // load() let only "next" and "previous" through, so anything but "next" is a step back.
        if (!driver.turnPage(view, w[1] == "next" ? 1 : -1)) return failWith("page: " + w[0] + " did not turn");
        host_.frame();
        return true;
    }
    if (verb == "expect") {
        // Named copies: the wait's lambda captures them (clang refuses structured bindings there).
        auto split = splitWord(args);
        const std::string path = split.first, want = split.second;
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(path, &node, &error)) return failWith("expect: " + error);
        std::string shown;
        bool hasText = false;
        // A text set by a reply may come a moment later.
        waitUntil(
            [&] {
                // Looked up again on each pass, because the game may replace or remove the node
                // while frames run.
                node = findOnScreen(path);
                hasText = node && textOf(node, &shown);
                return hasText && shown == want;
            },
            actionWait_);
        // Three outcomes are told apart by the last look: the node left, it is of a kind without
        // text, or its text differs.
        if (!node) return failWith("expect: " + path + " went from the screen");
        if (!hasText) return failWith("expect: " + path + " (" + typeName(node) + ") shows no text");
        if (shown != want) return failWith("expect: " + path + " shows \"" + shown + "\", not \"" + want + "\"");
        host_.say("expect: " + path + " shows \"" + want + "\"");
        return true;
    }
    if (verb == "push") {
        std::string error;
        // The host does the asking; a refusal or missing reply fails the line with the reason it
        // gives.
        if (!host_.requestPush(args, &error)) return failWith("push " + args + ": " + error);
        host_.say("push: " + args);
        host_.frame();
        return true;
    }
    if (verb == "type") {
        auto [path, text] = splitWord(args);
        Node* node = nullptr;
        std::string error;
        if (!waitForTarget(path, &node, &error)) return failWith("type: " + error);
        host_.say("type: " + path); // not the text: it may be a password
        bool typed = false;
        // Everything after the path is the text, inner spaces included; blanks at its ends were
        // trimmed when the line was split.
        if (auto* box = dynamic_cast<ui::EditBox*>(node)) typed = driver.typeInto(box, text);
        else if (auto* field = dynamic_cast<ui::TextField*>(node)) typed = driver.typeIntoField(field, text);
        else return failWith("type: " + path + " is neither an edit box nor a text field");
        if (!typed) return failWith("type: " + path + " did not open its keyboard");
        host_.frame();
        return true;
    }
    if (verb == "do") {
        auto [v, rest] = splitWord(args);
        auto [path, arg] = splitWord(rest);
        if (!driver.act(v, path, arg)) return failWith("do " + v + " on " + path + " failed");
        host_.frame();
        return true;
    }
    if (verb == "wait") {
        double seconds = 0;
        parseSeconds(args, &seconds);
        double start = host_.now();
        while (host_.now() - start < seconds) {
            // Returning true leaves pc on the next line, but run() asks for a stop right after
            // this call and ends there.
            if (host_.stopRequested()) return true; // run() reports the stop
            host_.frame();
        }
        return true;
    }
    if (verb == "waitfor" || verb == "waitgone") {
        std::string path;
        double timeout = 0;
        bool bad = false;
        pathAndTimeout(args, &path, &timeout, &bad);
        bool want = verb == "waitfor";
        // For waitfor one alternative on screen is enough; for waitgone all of them must be gone.
        // No frame runs if that already holds.
        if (waitUntil([&] { return anyOnScreen(path) == want; }, timeout)) {
            if (want) host_.say("reached: " + path);
            return true;
        }
        // waitUntil() also returns false on a stop, which must not be reported as a timeout.
        if (host_.stopRequested()) return true;
        char secs[32];
        // "%g" prints 15 where std::to_string would print 15.000000.
        std::snprintf(secs, sizeof secs, "%g", timeout);
        return failWith(std::string("timed out after ") + secs + " s waiting for " + path +
                        (want ? " to appear" : " to go") + "; scene: " + sceneSummary());
    }
    if (verb == "screenshot") {
        std::string file = args;
        // "home" becomes "home.png"; a name that already has a dot is left as it is. A dot is
        // therefore sure to be there when the report's name is cut at the last one, giving
        // "home.layout.txt".
        if (file.find('.') == std::string::npos) file += ".png";
        if (!render::saveScreenshot(file)) return failWith("screenshot " + file + " could not be saved");
        const std::string dir = FileUtils::getInstance()->getWritablePath();
        host_.say("screenshot: " + dir + file);
        // What a player would see wrong in that picture, beside it.
        std::vector<LayoutFinding> findings = checkLayout();
        // Findings are written and counted but do not fail the line.
        const std::string report = file.substr(0, file.rfind('.')) + ".layout.txt";
        std::ofstream(dir + report) << formatFindings(findings);
        host_.say("layout: " + std::to_string(findings.size()) + " findings in " + file + " (" + report + ")");
        return true;
    }
    if (verb == "back") {
        driver.pressBack();
        host_.frame();
        return true;
    }
    if (verb == "print") {
        host_.say(args);
        return true;
    }
    if (verb == "fail") return failWith(args.empty() ? "fail" : args);

    // Commands from addCommand(), reached only when no built-in verb matched. They get the trimmed
    // arguments unchecked by load(), and one that fails without a message is reported as "failed".
    auto it = commands_.find(verb);
    if (it != commands_.end()) {
        std::string error;
        if (!it->second(args, &error)) return failWith(verb + ": " + (error.empty() ? "failed" : error));
        return true;
    }
    return failWith("unknown command " + verb);
}

// A given root limits the search to its descendants, yet they must still hang under the running
// scene to count as on screen.
Node* ScriptRunner::findOnScreen(const std::string& path, Node* root) { return findPath(path, root, true); }

// Also finds hidden nodes, and nodes below a root that is not part of the running scene.
Node* ScriptRunner::findAny(const std::string& path, Node* root) { return findPath(path, root, false); }

// Walks up the parents: a hidden ancestor hides the node, and a chain that ends without meeting
// the running scene means it is detached or in another scene. Position and size are not
// considered, so a visible node outside the frame still counts.
bool ScriptRunner::isOnScreen(const Node* node) {
    Scene* running = Director::getInstance()->getRunningScene();
    if (!node || !running) return false;
    for (const Node* n = node; n; n = n->getParent()) {
        if (!n->isVisible()) return false;
        if (n == running) return true;
    }
    return false;
}

// The class name without its namespaces, taken from the object's actual type: "eng::ui::Button"
// gives "Button". Null gives an empty string.
std::string ScriptRunner::typeName(const Node* node) {
    if (!node) return "";
    std::string own = node->getTypeName();
    const char* mangled = typeid(*node).name();
    int status = 0;
    // __cxa_demangle() returns memory from malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used as it is.
    std::unique_ptr<char, void (*)(void*)> demangled(abi::__cxa_demangle(mangled, nullptr, nullptr, &status),
                                                     std::free);
    std::string cxx = (status == 0 && demangled) ? demangled.get() : mangled;
    size_t colon = cxx.rfind("::");
    if (colon != std::string::npos) cxx = cxx.substr(colon + 2);
    // A class that does not name itself reports its base's name; the C++ type is the better one then.
    return cxx.empty() ? own : cxx;
}

// Tries each text-bearing type in turn. False means the node is null or of another kind and *text
// is untouched; an empty text still returns true.
bool ScriptRunner::textOf(const Node* node, std::string* text) {
    if (auto* t = dynamic_cast<const ui::Text*>(node)) *text = t->getString();
    else if (auto* f = dynamic_cast<const ui::TextField*>(node)) *text = f->getString();
    else if (auto* e = dynamic_cast<const ui::EditBox*>(node)) *text = e->getText();
    else if (auto* b = dynamic_cast<const ui::Button*>(node)) *text = b->getTitleText();
    else if (auto* m = dynamic_cast<const ui::TextBMFont*>(node)) *text = m->getString();
    else if (auto* a = dynamic_cast<const ui::TextAtlas*>(node)) *text = a->getString();
    else if (auto* l = dynamic_cast<const Label*>(node)) *text = l->getString();
    else return false;
    return true;
}

// One line for failure messages: the scene's type and its direct children in order, such as
// "MenuScene: Layer#3 Panel(hidden)". Tags appear only where one was set, and deeper nodes are
// left out.
std::string ScriptRunner::sceneSummary() {
    Scene* s = Director::getInstance()->getRunningScene();
    if (!s) return "(no scene)";
    std::string out;
    for (Node* c : s->getChildren()) {
        if (!out.empty()) out += ' ';
        out += typeName(c);
        if (c->getTag() != Node::INVALID_TAG) out += "#" + std::to_string(c->getTag());
        if (!c->isVisible()) out += "(hidden)";
    }
    return typeName(s) + (out.empty() ? "" : ": " + out);
}

} // namespace eng
