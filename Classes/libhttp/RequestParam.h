#pragma once
// Form bodies of web POST requests: key=value pairs in ascending key order, values percent-encoded
// so that no value can add a pair or split the body.
#include <map>
#include <string>

class RequestParam {
public:
    RequestParam() = default;

    // Sets the value of a key; a later call with the same key replaces it.
    void addParam(const std::string& key, const std::string& value);
    // key=value pairs joined by separator, in key order; an empty set gives "". Keys are the
    // callers' fixed names and go out as they are.
    std::string toString(const std::string& separator) const;

    bool empty() const { return params_.empty(); }

private:
    std::map<std::string, std::string> params_;
};

// Letters and digits stay, the six white-space bytes become "+", every other byte "%XX".
std::string URLEncode(const std::string& text);
// 0..15 to "0".."9", "A".."F".
char toHex(unsigned char value);
