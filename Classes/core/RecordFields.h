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
    // Fields are short: a plain byte loop beats a library search per field.
    RecordFields(std::string_view text, char separator) {
        const char* start = text.data();
        const char* end = start + text.size();
        for (const char* p = start; p != end; ++p) {
            if (*p != separator) continue;
            add(std::string_view(start, static_cast<size_t>(p - start)));
            start = p + 1;
        }
        add(std::string_view(start, static_cast<size_t>(end - start)));
    }
    RecordFields(const char* text, char separator) : RecordFields(std::string_view(text), separator) {}
    // The fields would point into a temporary.
    RecordFields(std::string&&, char) = delete;

    size_t size() const { return size_; }
    bool has(size_t i) const { return i < size_; }
    std::string_view text(size_t i) const {
        if (i >= size_) return {};
        if (i >= kInline) return more_[i - kInline];
        return std::string_view(inline_[i].data, inline_[i].size);
    }
    int integer(size_t i) const { return g_viewToInt(text(i)); }
    bool boolean(size_t i) const { return g_viewToBool(text(i)); }

private:
    void add(std::string_view piece) {
        if (size_ < kInline) inline_[size_] = {piece.data(), piece.size()};
        else more_.push_back(piece);
        ++size_;
    }

    // Every record form has at most 42 fields: they stay on the stack, and only those written
    // are ever read.
    static constexpr size_t kInline = 48;
    struct Span {
        const char* data;
        size_t size;
    };
    Span inline_[kInline];
    std::vector<std::string_view> more_;
    size_t size_ = 0;
};
