/*
 * Turns property-list XML into a Variant tree and back. Reading lets tinyxml2 build the whole
 * document, then walks it recursively, building a Variant for each value element; the first error
 * stops the walk, and its message passes up unchanged. Writing walks a Variant the same way and
 * sends matched open and close calls to a printer. The two directions are not exact mirrors: the
 * XML has fewer kinds than Variant, so some values come back as another kind.
 */
#include "platform/base/Plist.h"

#include <tinyxml2.h>

#include <cstring>

namespace eng {

namespace {
constexpr int kMaxDepth = 64;

// Fills out only on success, so a caller's value is untouched after a failure. depth counts from 0
// at the outermost value: level 64 is still read and level 65 is refused, which bounds the
// recursion.
bool parseValue(const tinyxml2::XMLElement* e, Variant& out, std::string* err, int depth) {
    if (depth > kMaxDepth) {
        if (err) *err = "nesting too deep";
        return false;
    }
    const char* name = e->Name();
    const char* text = e->GetText();
    std::string t = text ? text : "";
    if (std::strcmp(name, "dict") == 0) {
        VariantMap m;
        const tinyxml2::XMLElement* c = e->FirstChildElement();
        while (c) {
            if (std::strcmp(c->Name(), "key") != 0) {
                if (err) *err = std::string("expected <key> in dict, found <") + c->Name() + ">";
                return false;
            }
            // Children come in key, value pairs. GetText is null for an empty key element, which
            // is stored under the empty string; a repeated key keeps its last value.
            const char* k = c->GetText();
            const tinyxml2::XMLElement* v = c->NextSiblingElement();
            if (!v) {
                if (err) *err = std::string("key without value: ") + (k ? k : "");
                return false;
            }
            Variant val;
            if (!parseValue(v, val, err, depth + 1)) return false;
            m[k ? k : ""] = std::move(val);
            c = v->NextSiblingElement();
        }
        out = Variant(std::move(m));
    } else if (std::strcmp(name, "array") == 0) {
        VariantList l;
        for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c; c = c->NextSiblingElement()) {
            Variant val;
            if (!parseValue(c, val, err, depth + 1)) return false;
            l.push_back(std::move(val));
        }
        out = Variant(std::move(l));
    } else if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
               std::strcmp(name, "data") == 0) {
        out = Variant(t);
    } else if (std::strcmp(name, "integer") == 0) {
        // The text goes through a Variant to reuse its lenient conversion: "12abc" gives 12 and
        // empty text gives 0 rather than an error.
        out = Variant(Variant(t).asInt64());
    } else if (std::strcmp(name, "real") == 0) {
        out = Variant(Variant(t).asDouble());
    } else if (std::strcmp(name, "true") == 0) {
        out = Variant(true);
    } else if (std::strcmp(name, "false") == 0) {
        out = Variant(false);
    } else {
        if (err) *err = std::string("unknown element <") + name + ">";
        return false;
    }
    return true;
}

void writeValue(tinyxml2::XMLPrinter& p, const Variant& v) {
    switch (v.getType()) {
    case Variant::Type::MAP:
        p.OpenElement("dict");
        for (const auto& kv : v.asMap()) {
            p.OpenElement("key");
            p.PushText(kv.first.c_str());
            p.CloseElement();
            writeValue(p, kv.second);
        }
        p.CloseElement();
        break;
    // Int keys become decimal text, so 7 is written as the key "7", and reading it back gives a
    // MAP with string keys, not an INT_KEY_MAP.
    case Variant::Type::INT_KEY_MAP:
        p.OpenElement("dict");
        for (const auto& kv : v.asIntKeyMap()) {
            p.OpenElement("key");
            p.PushText(std::to_string(kv.first).c_str());
            p.CloseElement();
            writeValue(p, kv.second);
        }
        p.CloseElement();
        break;
    case Variant::Type::VECTOR:
        p.OpenElement("array");
        for (const auto& e : v.asList()) writeValue(p, e);
        p.CloseElement();
        break;
    case Variant::Type::BOOLEAN:
        p.OpenElement(v.asBool() ? "true" : "false");
        p.CloseElement();
        break;
    case Variant::Type::BYTE: case Variant::Type::INTEGER: case Variant::Type::UNSIGNED:
        p.OpenElement("integer");
        p.PushText(v.asString().c_str());
        p.CloseElement();
        break;
    case Variant::Type::FLOAT: case Variant::Type::DOUBLE:
        p.OpenElement("real");
        p.PushText(v.asString().c_str());
        p.CloseElement();
        break;
    // STRING and NONE end up here; NONE has empty text, so a null reads back as an empty string.
    default:
        p.OpenElement("string");
        p.PushText(v.asString().c_str());
        p.CloseElement();
        break;
    }
}
} // namespace

bool parsePlist(const std::string& xml, Variant& out, std::string* err) {
    tinyxml2::XMLDocument doc;
    if (doc.Parse(xml.data(), xml.size()) != tinyxml2::XML_SUCCESS) {
        if (err) *err = std::string("XML error: ") + (doc.ErrorStr() ? doc.ErrorStr() : "?");
        return false;
    }
    const tinyxml2::XMLElement* root = doc.RootElement();
    if (!root) {
        if (err) *err = "no root element";
        return false;
    }
    // The plist wrapper is optional. Inside it only the first element is read, and an empty
    // wrapper succeeds with a null value.
    if (std::strcmp(root->Name(), "plist") == 0) {
        root = root->FirstChildElement();
        if (!root) {
            out = Variant();
            return true;
        }
    }
    return parseValue(root, out, err, 0);
}

std::string writePlist(const Variant& root) {
    tinyxml2::XMLPrinter p;
    p.PushHeader(false, true);
    p.OpenElement("plist");
    p.PushAttribute("version", "1.0");
    writeValue(p, root);
    p.CloseElement();
    return p.CStr();
}

} // namespace eng
