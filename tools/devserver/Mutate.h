#pragma once
// The hostile mode of the stand-in game server: one rule rewrites the payload of every message it
// sends, to try the client with what a buggy or hostile server could send.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/sfs/SFSArray.h"
#include "platform/sfs/SFSObject.h"

namespace devserver {

class Mutation {
public:
    enum class Rule {
        None,
        IntMax,      // "int-max": every integer to the largest of 32 bits (a byte or short to its own)
        IntMin,      // "int-min": to the smallest
        IntMinusOne, // "int-neg1": to -1
        IntAsText,   // "int-text": integers sent as their digits
        TextAsInt,   // "text-int": texts sent as integers (their number, else 0)
        EmptyArrays, // "array-empty"
        Repeat,      // "array-repeat[:N]": an array's first element N times (5000)
        DropKeys,    // "drop-keys[:SEED]": about one key in four left out, chosen by the seed
        LongText,    // "long-text": every text repeated to at least 4096 bytes
        Separators,  // "separators": record separators put inside every text
        NullObjects, // "null-objects": every nested object sent as null
        Scatter,     // "int-scatter[:SEED]": about one integer in four, each on its own, to a large or odd value
    };

    Mutation() = default;
    // "RULE" or "RULE:ARG"; false with *error for anything else.
    static bool parse(const std::string& text, Mutation* out, std::string* error);
    // The rule names, for help texts.
    static std::vector<std::string> names();

    bool active() const { return rule_ != Rule::None; }
    Rule rule() const { return rule_; }
    const std::string& text() const { return text_; }

    // A rewritten copy; the input is left as it was. `salt` (a command's name) makes the scattered
    // choice differ between messages of one shape.
    sfs::SFSObjectPtr apply(const sfs::SFSObject& o, const std::string& salt = std::string()) const;
    // A JSON text rewritten the same way (a top-level array too); text that is not JSON stays as it is.
    std::string applyJson(const std::string& json, const std::string& salt = std::string()) const;

private:
    sfs::SFSObjectPtr object(const sfs::SFSObject& o, uint64_t path) const;
    sfs::SFSArrayPtr array(const sfs::SFSArray& a, uint64_t path) const;
    sfs::SFSDataWrapper value(const sfs::SFSDataWrapper& v, uint64_t path, bool nested) const;
    int64_t edge() const;
    // The value an integer at this path takes: its edge, or under int-scatter mostly itself.
    int64_t integer(int64_t n, uint64_t path) const;
    int scatterPick(uint64_t path) const;
    uint64_t root(const std::string& salt) const;
    std::string text(const std::string& s, uint64_t path) const;

    Rule rule_ = Rule::None;
    uint64_t arg_ = 0;
    std::string text_;
};

} // namespace devserver
