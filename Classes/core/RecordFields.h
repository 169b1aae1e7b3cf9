#pragma once
// One record of a record string, read field by field in place: the fields are views into the
// text, which must outlive them. A field past the end reads as 0 / "" so a caller that has checked
// the length it needs never reads out of range.
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

class RecordFields {
public:
    RecordFields(std::string_view text, char separator) : text_(text.data()) {
        const size_t len = text.size();
        size_t n = 0, i = 0;
        // Fields are short and their ends fall irregularly: a branch per separator mispredicts at
        // most of them. Every byte writes the end of the current field instead, and a separator
        // moves on to the next one.
        for (; i < len && n < kInline - 1; ++i) {
            ends_[n] = i;
            n += text[i] == separator;
        }
        if (i == len) {
            ends_[n] = len;
            size_ = n + 1;
            return;
        }
        // The fields past the inline ones, one by one (no record form has that many).
        size_t start = i;
        for (;; ++i) {
            if (i != len && text[i] != separator) continue;
            if (n < kInline) ends_[n] = i;
            else more_.push_back(text.substr(start, i - start));
            ++n;
            if (i == len) break;
            start = i + 1;
        }
        size_ = n;
    }
    RecordFields(const char* text, char separator) : RecordFields(std::string_view(text), separator) {}
    // The fields would point into a temporary.
    RecordFields(std::string&&, char) = delete;

    size_t size() const { return size_; }
    bool has(size_t i) const { return i < size_; }
    std::string_view text(size_t i) const {
        if (i >= size_) return {};
        if (i >= kInline) return more_[i - kInline];
        size_t begin = i ? ends_[i - 1] + 1 : 0;
        return std::string_view(text_ + begin, ends_[i] - begin);
    }
    int integer(size_t i) const { return g_viewToInt(text(i)); }
    bool boolean(size_t i) const { return g_viewToBool(text(i)); }

private:
    // Every record form has at most 42 fields: their ends stay on the stack, and only those
    // written are ever read.
    static constexpr size_t kInline = 48;
    const char* text_;
    size_t ends_[kInline];  // offset of the separator (or the text's end) after each field
    std::vector<std::string_view> more_;
    size_t size_ = 0;
};
