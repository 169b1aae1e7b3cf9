#pragma once
// The forum window of one board (the main menu passes the server's serial). For now only its
// factory and its close button.
#include <string>

#include "ui/BaseLayer.h"
#include "ui/StandInScreen.h"

class ForumLayer : public BaseLayer {
public:
    static ForumLayer* create(int board) { return g_createScreen<ForumLayer>(board); }
    bool init(int board) {
        if (!BaseLayer::init()) return false;
        boardId = board;
        g_addStandInFrame(this);
        return true;
    }
    int boardId = 0;
    std::string getTypeName() const override { return "ForumLayer"; }
};
