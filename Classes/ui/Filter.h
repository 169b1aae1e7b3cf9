#pragma once
// The sensitive-word filter. wordFilter() removes spaces and "&" from a typed text and replaces each
// listed word by one "*" per character. Name inputs refuse a result that contains "*"; messages are
// sent in their filtered form.
//
// Words are kept in a character trie (one UTF-8 character per level). At each place of the text the
// longest listed word that starts there is censored, even when a still longer listed word sharing its
// beginning breaks off further on.
#include <map>
#include <memory>
#include <string>

class TreeNode {
public:
    // nullptr when there is no child for that character.
    TreeNode* findChild(const std::string& chunk) const;
    // The new child, or nullptr when a child for that character exists already.
    TreeNode* insertChild(const std::string& chunk, bool wordEnd);

    std::map<std::string, std::unique_ptr<TreeNode>> children;
    bool isWordEnd = false;
};

class Tree {
public:
    void insert(const std::string& word);
    // The node where the longest listed word at the start of text (from pos) ends, or nullptr.
    // On a match, matchedBytes is that word's length in bytes and extraLevels its characters - 1;
    // without one both are 0.
    TreeNode* find(const std::string& text, size_t pos = 0);
    // Bytes of the first character of text from pos: 0 at the end, 1 for ASCII or a stray byte,
    // else the UTF-8 length (cut to what remains).
    static size_t getFirstSubWordLength(const std::string& text, size_t pos = 0);
    // Adds the characters of text as a new chain below node; only the last ends a word.
    void insertBranch(TreeNode* node, const std::string& text);

    int extraLevels = 0;
    int matchedBytes = 0;
    TreeNode root;
};

class Filter {
public:
    // Spaces and "&" removed, listed words of "new/plist/keywords.xml" starred. The list is read once
    // and kept (read again only when the file found under that name changes place).
    static std::string wordFilter(const std::string& text);

    // Reads a word list: every "word" element one level below a child of the root. Returns false
    // (and loads nothing) when the file is missing or is not such a document.
    bool load(const std::string& fileName);
    // Stars the listed words in place; nothing while no list is loaded.
    void censor(std::string& text);

    Tree tree;
    bool isLoaded = false;
};
