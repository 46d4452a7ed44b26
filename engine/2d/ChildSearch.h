// A search of a node's descendants by name, as enumerateChildren and
// utils::findChildren take it.
//
// A pattern is levels separated by "/", read from the searched node down:
// "x/y" finds the children named y of its children named x. Each level is
// a regular expression (ECMAScript grammar) matched against whole names;
// a level with none of the characters \ ^ $ . | ? * + ( ) [ ] { } is a
// plain name, compared as it stands. "//" before the first level searches
// the whole subtree: "//x/y" finds every descendant named y whose parent
// (a descendant too) is named x. A last level ".." turns each node found
// into its parent, reported once however many of its children were found:
// "x/.." is the searched node itself when it has a child named x.
//
// The walk goes down the tree a node before its own children, each list of
// children in its order (getChildren); what it finds comes in that order.
//
// A pattern that does not read is refused as a whole (fault() says why): a
// level that is no regular expression, a back-reference (the one part of
// the grammar left out: matching in steps cannot follow one), a ".." that
// is not the last level or has no level before it, and an expression past
// the bounds below. The bounds keep a match's C stack small and its time
// in proportion to the name: a level's expression is at most
// kMaxExpressionBytes long and, counting each repeat "{n}" as n copies of
// what it repeats, at most kMaxExpressionSize elements; names of any
// length are matched in steps, without a level of recursion per character.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Vector.h"

namespace veng {

class Node;

class ChildSearch {
public:
    static constexpr size_t kMaxExpressionBytes = 256;
    static constexpr size_t kMaxExpressionSize = 1024;

    explicit ChildSearch(const std::string& pattern);
    ~ChildSearch();
    ChildSearch(ChildSearch&&) noexcept;
    ChildSearch& operator=(ChildSearch&&) noexcept;

    const std::string& pattern() const { return _pattern; }
    // Empty when the pattern reads; otherwise why it does not.
    const std::string& fault() const { return _fault; }

    // The nodes the pattern finds under `root` as the tree stands, in the
    // walk's order, each once; none for a pattern that does not read.
    Vector<Node*> find(const Node& root) const;

private:
    class Level;

    bool endsAt(const Node* node, size_t depth) const;

    std::string _pattern;
    std::vector<Level> _levels;
    bool _wholeSubtree = false;
    bool _parents = false;
    std::string _fault;
};

}  // namespace veng
