#pragma once
// One record of a record string, read field by field in place: the fields are views into the
// text, which must outlive them. A field past the end reads as 0 / "" so a caller that has checked
// the length it needs never reads out of range.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/TextTable.h"

class RecordFields {
public:
    RecordFields(std::string_view text, char separator) : text_(text.data()) {
        const size_t len = text.size();
        size_t n = 0, i = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        // Fields are short and their ends fall irregularly, so a branch per byte mispredicts at
        // most separators. Eight bytes at a time while eight more ends still fit: a word's
        // separator bytes are marked in one go and visited lowest first.
        const uint64_t low7 = 0x7f7f7f7f7f7f7f7full;
        const uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(separator);
        for (; i + 8 <= len && n + 8 <= kInline - 1; i += 8) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, 8);
            const uint64_t x = word ^ pattern;
            uint64_t marks = ~(((x & low7) + low7) | x | low7);  // the top bit of each separator byte
            for (; marks; marks &= marks - 1) ends_[n++] = i + (static_cast<size_t>(__builtin_ctzll(marks)) >> 3);
        }
#endif
        // The bytes left without a branch: each writes the end of the current field, and a
        // separator moves on to the next one.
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
        size_t start = ends_[n - 1] + 1;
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
