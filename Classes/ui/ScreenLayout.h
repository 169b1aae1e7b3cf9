#pragma once
// Loading a screen's layout file and finding its widgets by name. Layouts are shipped files: a
// missing file or widget gives a log line and an empty stand-in widget, so a screen never holds a
// null widget.
#include <string>

#include "platform/base/Log.h"
#include "platform/ui/Widget.h"

// Loads the layout sized to the window and adds it to parent (z-order 0). A missing or broken file
// gives an empty window-sized panel.
eng::ui::Widget* g_loadScreenLayout(eng::Node* parent, const std::string& file);

// The widget of that name below root (name paths allowed). When there is none of that type, an empty
// one is made and added to root, with a log line.
template <class T>
T* g_layoutChild(eng::Node* root, const std::string& name) {
    if (auto* found = dynamic_cast<T*>(eng::ui::seekWidgetByName(root, name))) return found;
    eng::log("layout: no widget \"%s\" of the expected kind", name.c_str());
    T* made = T::create();
    made->setName(name);
    if (root) root->addChild(made);
    return made;
}

// Where a node's content rectangle lies on the screen, whatever layers and windows hold it.
eng::Rect g_worldBox(const eng::Node* node);
