#pragma once
// A text of fixed width that wraps a long text into lines and takes its height from the byte count
// and the line feeds alone (it never measures the rendered text). Anchor (0, 1): place it by its
// upper left corner or append it to a list.
#include <string>

#include "platform/ui/Text.h"

class ChineseText : public eng::ui::Text {
public:
    // width in design pixels, charsPerLine an estimate of the characters in one line.
    static ChineseText* create(const std::string& text, int width, int charsPerLine, int fontSize);
    ~ChineseText() override;

    // The content size create() gives.
    static eng::Size sizeFor(const std::string& text, int width, int charsPerLine, int fontSize);

    std::string getTypeName() const override { return "ChineseText"; }

protected:
    ChineseText() = default;
    bool initWithText(const std::string& text, int width, int charsPerLine, int fontSize);
};
