#pragma once
// A look at a scene as a player would take it in, from node extents (no pixels): pictures that cannot be
// shown (the missing-picture placeholder, or nothing where a picture without a size belongs), texts leaving
// their box, texts over texts and buttons over buttons of one window, widgets cut by the screen's edge, texts
// across the edge of a picture they are drawn on, texts and buttons of the window on top under something drawn
// later, widgets cut by the clip of what holds them, close buttons side by side, and title buttons untitled.
//
// A window is the nearest layer (not a menu) a node sits in. A node counts when it and all its parents are
// visible and it is not fully clipped away; its extent is cut to the clipping widgets it sits in.
// Node paths run from the scene down: a node's name, else "@Type", with "[i]" among same-named siblings.
#include <string>
#include <vector>

#include "platform/engine/Node.h"

namespace eng {

enum class LayoutProblem {
    PLACEHOLDER,     // a picture that cannot be shown: drawn as the placeholder, or nothing where it belongs
    TEXT_OUTSIDE,    // a text's drawn extent leaves its own box or the sized widget it sits in
    TEXTS_OVERLAP,   // two texts of one window over each other
    BUTTONS_OVERLAP, // two visible buttons of one window over each other
    OFF_SCREEN,      // a widget partly outside the screen
    TEXT_ON_EDGE,    // a text partly on, partly off a picture drawn under it
    COVERED,         // a text or button of the window on top under a widget drawn after it that does not hold it
    CLIPPED,         // a widget partly cut by the clip of the list, strip or window holding it
    CLOSE_BUTTONS,   // more than one close button shown at once
    UNTITLED,        // a button drawn with a picture made for a title, without one
};

struct LayoutFinding {
    LayoutProblem problem;
    std::vector<std::string> paths; // the node at fault first, then the one it clashes with
    std::string detail;             // what and by how much ("null.png", "12 pt right")

    // "KIND PATH[ | PATH]": what an exceptions list names.
    std::string key() const;
    // The key and its detail.
    std::string line() const;
};

const char* problemName(LayoutProblem p);

// Whether a button picture is one of the game's close buttons, or one of its plain buttons a title is
// written on (by file name).
bool isClosePicture(const std::string& file);
bool isTitledButtonPicture(const std::string& file);

// Findings of the scene under `root` (the running scene, or the scene coming in during a transition, when
// null), in walk order.
std::vector<LayoutFinding> checkLayout(const Node* root = nullptr);
// One finding a line.
std::string formatFindings(const std::vector<LayoutFinding>& findings);
// The scene path of a node as findings name it.
std::string layoutPath(const Node* node);

} // namespace eng
