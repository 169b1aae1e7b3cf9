/*
 * Censors listed words with a trie that is filled from an XML list and then searched from each
 * character of the text in turn. load feeds words to Tree::insert, and censor asks Tree::find for
 * a match at the current place. find leaves the match's size in matchedBytes and extraLevels, so
 * these must be used before the next find overwrites them. wordFilter wraps this around one shared
 * Filter.
 */
#include "ui/Filter.h"

#include <tinyxml2.h>

#include <algorithm>

#include "platform/base/FileUtils.h"
#include "platform/base/Log.h"

TreeNode* TreeNode::findChild(const std::string& chunk) const {
    auto it = children.find(chunk);
    return it == children.end() ? nullptr : it->second.get();
}

// An existing child is left as it is, wordEnd included, so the caller must set the flag itself, as
// insertBranch does.
TreeNode* TreeNode::insertChild(const std::string& chunk, bool wordEnd) {
    if (children.count(chunk)) return nullptr;
    auto node = std::make_unique<TreeNode>();
    node->isWordEnd = wordEnd;
    TreeNode* raw = node.get();
    children.emplace(chunk, std::move(node));
    return raw;
}

// The bytes E4 BD 41 announce three bytes but give 2, because 41 is no continuation byte. The 0 at
// the end of the text is what stops the loops that walk by this length.
size_t Tree::getFirstSubWordLength(const std::string& text, size_t pos) {
    if (pos >= text.size()) return 0;
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    size_t len = 1;
    if (lead >= 0xF0 && lead < 0xF8) len = 4;
    else if (lead >= 0xE0) len = lead < 0xF0 ? 3 : 1;
    else if (lead >= 0xC0) len = 2;
    // Only real continuation bytes belong to the character; a broken one ends it early.
    size_t n = 1;
    while (n < len && pos + n < text.size() && (static_cast<unsigned char>(text[pos + n]) & 0xC0) == 0x80) ++n;
    return n;
}

void Tree::insertBranch(TreeNode* node, const std::string& text) {
    size_t pos = 0;
    while (size_t len = getFirstSubWordLength(text, pos)) {
        const bool last = pos + len >= text.size();
        TreeNode* child = node->insertChild(text.substr(pos, len), last);
        if (!child) {  // already there: walk on
            child = node->findChild(text.substr(pos, len));
            if (last) child->isWordEnd = true;
        }
        node = child;
        pos += len;
    }
}

// Follows the characters already stored and hands the rest to insertBranch. With "abc" present,
// "abd" branches off below b, while "ab" adds no node and just marks b as a word end.
void Tree::insert(const std::string& word) {
    TreeNode* node = &root;
    size_t pos = 0;
    while (size_t len = getFirstSubWordLength(word, pos)) {
        TreeNode* child = node->findChild(word.substr(pos, len));
        if (!child) {
            insertBranch(node, word.substr(pos));
            return;
        }
        node = child;
        pos += len;
    }
    // A word that is the beginning of an earlier word is still a word.
    if (node != &root) node->isWordEnd = true;
}

TreeNode* Tree::find(const std::string& text, size_t pos) {
    extraLevels = 0;
    matchedBytes = 0;
    TreeNode* node = &root;
    TreeNode* best = nullptr;
    int levels = 0;
    size_t at = pos;
    while (size_t len = getFirstSubWordLength(text, at)) {
        node = node->findChild(text.substr(at, len));
        if (!node) break;
        at += len;
        ++levels;
        // With "ab" and "abcd" listed, the text "abcx" records "ab" here (2 bytes, extraLevels 1),
        // passes c without recording and stops at x, so "ab" is returned.
        if (node->isWordEnd) {
            best = node;
            matchedBytes = static_cast<int>(at - pos);
            extraLevels = levels - 1;
        }
    }
    return best;
}

// Words are added to what the tree already holds, so loading a second list into the same Filter
// merges the two.
bool Filter::load(const std::string& fileName) {
    auto* files = eng::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(fileName);
    const std::string data = path.empty() ? std::string() : files->getDataFromFile(path);
    tinyxml2::XMLDocument doc;
    if (data.empty() || doc.Parse(data.data(), data.size()) != tinyxml2::XML_SUCCESS || !doc.RootElement()) {
        eng::log("word list %s missing or unreadable: no words loaded", fileName.c_str());
        return false;
    }
    for (auto* group = doc.RootElement()->FirstChildElement(); group; group = group->NextSiblingElement())
        for (auto* word = group->FirstChildElement("word"); word; word = word->NextSiblingElement("word"))
            if (const char* text = word->GetText()) tree.insert(text);
    isLoaded = true;
    return true;
}

void Filter::censor(std::string& text) {
    if (!isLoaded) return;
    size_t pos = 0;
    while (pos < text.size()) {
        if (tree.find(text, pos)) {
            // A word of two three-byte characters has extraLevels 1 and matchedBytes 6: its 6
            // bytes become 2 stars, and pos moves on by 2 in the shortened text.
            const size_t stars = static_cast<size_t>(tree.extraLevels) + 1;
            text.replace(pos, static_cast<size_t>(tree.matchedBytes), stars, '*');
            pos += stars;
        } else {
            pos += Tree::getFirstSubWordLength(text, pos);
        }
    }
}

std::string Filter::wordFilter(const std::string& text) {
    static const char* const kListFile = "new/plist/keywords.xml";
    static std::unique_ptr<Filter> shared;
    static std::string loadedFrom;
    const std::string path = eng::FileUtils::getInstance()->fullPathForFilename(kListFile);
    if (!shared || path != loadedFrom) {
        shared = std::make_unique<Filter>();
        shared->load(kListFile);
        // The path is stored even when the load failed, so an unreadable list is not parsed again
        // on each call.
        loadedFrom = path;
    }
    std::string out = text;
    // Removing the separators before the search lets "b a d" match a listed "bad".
    out.erase(std::remove(out.begin(), out.end(), ' '), out.end());
    out.erase(std::remove(out.begin(), out.end(), '&'), out.end());
    shared->censor(out);
    return out;
}
