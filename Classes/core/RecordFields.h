#pragma once
// One record of a record string, read field by field. A field past the end reads as 0 / "" so a
// caller that has checked the length it needs never reads out of range.
#include <string>
#include <vector>

#include "core/TextTable.h"

class RecordFields {
public:
    RecordFields(const std::string& text, char separator) : fields_(g_splitString(text, separator)) {}

    size_t size() const { return fields_.size(); }
    bool has(size_t i) const { return i < fields_.size(); }
    const std::string& text(size_t i) const { return i < fields_.size() ? fields_[i] : empty(); }
    int integer(size_t i) const { return g_strToInt(text(i)); }
    bool boolean(size_t i) const { return g_strToBool(text(i)); }

private:
    static const std::string& empty() {
        static const std::string e;
        return e;
    }
    std::vector<std::string> fields_;
};
