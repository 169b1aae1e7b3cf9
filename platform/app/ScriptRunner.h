#pragma once
// Scripts of player actions: the test driver's verbs as text, one command a line, so that a run of
// the client can be written down and replayed.
//
//   # a comment                        blank lines and lines starting with # are skipped
//   include NAME                       the lines of script NAME of the same folder, played in place
//   tap PATH                           taps a node; a widget must take the tap
//   tapat PATH X Y                     taps the point (X, Y) of a node (its own points from its lower left)
//   drag PATH X Y DX DY [STEPS]        drags from that point by (DX, DY) screen points in STEPS moves (5)
//   slider PATH PERCENT                touches a slider where it sets that percent
//   page PATH next|previous            swipes a page view to its next or previous page
//   expect PATH TEXT                   the node's text is TEXT (the rest of the line; waits up to 5 s
//                                      for it), else the script fails naming both texts
//   push NAME                          asks the stand-in game server's control port for push NAME
//   type PATH TEXT                     types TEXT (the rest of the line) into an edit box or text field
//   do VERB PATH [ARG]                 any verb registered with the test driver ("scroll", "turnPage",
//                                      "pinch", "javaNative")
//   wait SECONDS                       lets the game run
//   waitfor PATH[|PATH...] [SECONDS]   until one of the paths is on screen (default 15 s)
//   waitgone PATH [SECONDS]            until the path is no longer on screen (default 15 s)
//   if PATH[|PATH...] / else / end     a block run only when one of the paths is on screen now
//   screenshot NAME                    the running scene as NAME.png in the writable folder
//   back                               presses the back key
//   print TEXT                         echoes TEXT
//   fail TEXT                          stops the script as failed (a branch that must not be taken)
//
// Paths are the test driver's name paths ("layer1/btnEnter", "#1021" for a tag, "*" for any one
// level) with one more segment form, "@Type", matching a node by its type name ("@LoginLayer2").
// The "do" verb hands its path to the driver as it stands, so it takes no "@Type" segment.
// "On screen" means: in the running scene, the node and every parent visible.
//
// "tap", "tapat", "drag", "slider", "page", "type" and "expect" first wait up to 5 s for their target to be on screen and for the busy path
// (the host's waiting overlay, when set) to go.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace eng {

namespace ui {
class UiTestDriver;
}

// What a script runs on: the driver of the running engine and its frame loop.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual ui::UiTestDriver& driver() = 0;
    // Runs one frame of the game (paced as the host runs: real time or virtual).
    virtual void frame() = 0;
    // Seconds on the host's clock; waits and timeouts are measured on it.
    virtual double now() = 0;
    // True when the run must end before the script does (a stop signal).
    virtual bool stopRequested() { return false; }
    // One line of progress.
    virtual void say(const std::string& line);
    // Asks the stand-in game server for a named push; false with *error when there is no control
    // port or the server refuses (an unknown name).
    virtual bool requestPush(const std::string& name, std::string* error);
};

struct ScriptResult {
    bool ok = true;
    bool stopped = false; // ended by the host's stop request
    int line = 0;         // the failing line, counted from 1
    std::string file;     // the script that line is in (an included one, or the name loaded)
    std::string message;
    // "screenshot" lines passed over inside "if" and "else" parts that did not run: a picture the
    // script exists to take and did not.
    int skippedScreenshots = 0;
};

class ScriptRunner {
public:
    // Extra commands of the host, checked when the script is read: `args` is the rest of the line;
    // false with *error fails the script.
    using Command = std::function<bool(const std::string& args, std::string* error)>;

    explicit ScriptRunner(ScriptHost& host);

    void addCommand(const std::string& verb, Command command);
    // While this path is on screen, taps and typing wait (the waiting overlay that swallows touches).
    void setBusyPath(const std::string& path) { busyPath_ = path; }
    void setActionWait(double seconds) { actionWait_ = seconds; }

    // Reads a script; false with *error ("line N: ...") when a line is not a command or its blocks
    // do not match. `name` is only used in messages.
    bool load(const std::string& text, std::string* error, const std::string& name = "script");
    bool loadFile(const std::string& path, std::string* error);
    // Runs the loaded script to its end, a failure or the host's stop request.
    ScriptResult run();

    // ---- paths, shared with whoever needs the same rules ----
    // The first node on screen that the path finds below `root` (the running scene when null).
    static Node* findOnScreen(const std::string& path, Node* root = nullptr);
    // The first node the path finds, shown or not.
    static Node* findAny(const std::string& path, Node* root = nullptr);
    static bool isOnScreen(const Node* node);
    // Type name of a node: its own when it names one, else the C++ type without namespaces.
    static std::string typeName(const Node* node);
    // A line naming the running scene's layers, for messages ("LoginLayer2#99999 PopBox").
    static std::string sceneSummary();
    // The text a node shows (texts, labels, buttons' titles, edit boxes); false when it shows none.
    static bool textOf(const Node* node, std::string* text);

private:
    struct Line {
        int number = 0;
        std::string verb;
        std::string args;
        int jump = -1; // "if": index of its "else"/"end"; "else": index of its "end"
        std::string file;
    };
    bool parse(const std::string& text, const std::string& name, int depth, std::vector<Line>* out,
               std::string* error);
    bool runLine(size_t& pc, ScriptResult& result);
    bool waitUntil(const std::function<bool()>& cond, double timeout);
    bool waitForTarget(const std::string& path, Node** node, std::string* error);
    bool anyOnScreen(const std::string& alternatives) const;

    ScriptHost& host_;
    std::map<std::string, Command> commands_;
    std::vector<Line> lines_;
    std::string name_;
    std::string busyPath_;
    double actionWait_ = 5.0;
};

} // namespace eng
