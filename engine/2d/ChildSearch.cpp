#include "engine/2d/ChildSearch.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <regex>
#include <unordered_set>
#include <utility>

#include "engine/2d/Node.h"

namespace veng {

namespace {

constexpr const char* kSpecialCharacters = "\\^$.|?*+()[]{}";

bool isPlainName(const std::string& level) {
    return level.find_first_of(kSpecialCharacters) == std::string::npos;
}

// The elements an expression compiles to, counted from its text without
// compiling it: each character one, a bracket expression one, a group its
// contents and two, a quantifier two, and a repeat "{n,m}" the copies it
// makes of what it repeats. The count grows as the compiled expression
// does, within a small factor; the stack a match takes grows with it. A
// back-reference answers the fault itself: matching in steps cannot follow
// one. The scan keeps its groups in a list, not on the C stack.
class ExpressionSize {
public:
    explicit ExpressionSize(const std::string& text) : _text(text) {
        _groups.push_back({});
        while (_at < _text.size() && _fault.empty()) step();
        while (_groups.size() > 1 && _fault.empty()) closeGroup();  // unmatched: the compiler refuses it
    }

    // Empty when the expression is within the bound.
    const std::string& fault() const { return _fault; }

private:
    struct Group {
        size_t size = 0;
        size_t last = 0;  // the size of the element a quantifier would repeat
    };

    void step() {
        const char c = _text[_at++];
        switch (c) {
            case '\\':
                if (_at < _text.size() && _text[_at] >= '1' && _text[_at] <= '9') {
                    _fault = "back-references are not supported";
                    return;
                }
                if (_at < _text.size()) ++_at;
                return element(1);
            case '[':
                skipBracket();
                return element(1);
            case '(':
                // "(?:", "(?=", "(?!": the two characters after "(" are no quantifier.
                if (_at < _text.size() && _text[_at] == '?') _at = std::min(_at + 2, _text.size());
                _groups.push_back({});
                return;
            case ')':
                if (_groups.size() > 1) return closeGroup();
                return element(1);
            case '|':
                grow(1);
                _groups.back().last = 0;
                return;
            case '*':
            case '+':
            case '?':
                return grow(2);
            case '{':
                return repeat();
            default:
                return element(1);
        }
    }

    // Past the "]" that closes a bracket expression, "[:alnum:]" and the
    // like within it included.
    void skipBracket() {
        if (_at < _text.size() && _text[_at] == '^') ++_at;
        if (_at < _text.size() && _text[_at] == ']') ++_at;
        while (_at < _text.size() && _text[_at] != ']') {
            const char c = _text[_at++];
            if (c == '\\' && _at < _text.size()) {
                ++_at;
            } else if (c == '[' && _at < _text.size() &&
                       (_text[_at] == ':' || _text[_at] == '.' || _text[_at] == '=')) {
                const char kind = _text[_at];
                const size_t end = _text.find(std::string{kind, ']'}, _at + 1);
                _at = end == std::string::npos ? _text.size() : end + 2;
            }
        }
        if (_at < _text.size()) ++_at;
    }

    // "{n}", "{n,}" or "{n,m}" after an element; any other "{" is a
    // character (or a fault the compiler names).
    void repeat() {
        size_t at = _at;
        const size_t least = number(at);
        size_t most = least;
        if (at < _text.size() && _text[at] == ',') {
            ++at;
            most = at < _text.size() && _text[at] == '}' ? least + 1 : number(at);
        }
        if (at >= _text.size() || _text[at] != '}') return element(1);
        _at = at + 1;
        Group& group = _groups.back();
        const size_t copies = std::max(least, most);
        // Saturating: a size past the bound is refused whatever it is.
        const size_t added = group.last != 0 && copies > kLimit / group.last ? kLimit : group.last * copies;
        grow(std::min(kLimit, added + 2));
        group.last = std::min(kLimit, added);
    }

    size_t number(size_t& at) const {
        size_t value = 0;
        while (at < _text.size() && _text[at] >= '0' && _text[at] <= '9')
            value = std::min(kLimit, value * 10 + static_cast<size_t>(_text[at++] - '0'));
        return value;
    }

    void closeGroup() {
        const size_t inner = _groups.back().size;
        _groups.pop_back();
        element(inner + 2);
    }

    void element(size_t size) {
        grow(size);
        _groups.back().last = size;
    }

    void grow(size_t size) {
        Group& group = _groups.back();
        group.size = std::min(kLimit, group.size + size);
        // The whole counts each group within it: a group past the bound
        // takes the whole past it.
        if (group.size > ChildSearch::kMaxExpressionSize)
            _fault = "an expression of more than " + std::to_string(ChildSearch::kMaxExpressionSize) + " elements";
    }

    static constexpr size_t kLimit = SIZE_MAX / 4;

    const std::string& _text;
    size_t _at = 0;
    std::vector<Group> _groups;
    std::string _fault;
};

}  // namespace

class ChildSearch::Level {
public:
    // A plain name, or the expression the text compiles to; `fault` says
    // why a text does not compile (the regular expression library's words
    // where it refuses it).
    Level(std::string text, std::string& fault) : _name(std::move(text)) {
        if (isPlainName(_name)) return;
        if (_name.size() > kMaxExpressionBytes) {
            fault = "an expression longer than " + std::to_string(kMaxExpressionBytes) + " bytes";
            return;
        }
        if (!(fault = ExpressionSize(_name).fault()).empty()) return;
        try {
            // libstdc++'s polynomial mode matches in steps, one character
            // at a time, so the stack a match takes does not grow with the
            // name, nor its time past the name times the expression.
            _expression.emplace(_name, std::regex::ECMAScript | std::regex_constants::__polynomial);
        } catch (const std::exception& error) {
            fault = error.what();
        }
    }

    bool matches(const std::string& name) const {
        if (!_expression) return name == _name;
        try {
            return std::regex_match(name, *_expression);
        } catch (const std::exception&) {
            return false;
        }
    }

private:
    std::string _name;
    std::optional<std::regex> _expression;
};

ChildSearch::ChildSearch(const std::string& pattern) : _pattern(pattern) {
    std::string rest = pattern;
    if (rest.compare(0, 2, "//") == 0) {
        _wholeSubtree = true;
        rest.erase(0, 2);
    }
    std::vector<std::string> texts;
    for (size_t start = 0;;) {
        const size_t slash = rest.find('/', start);
        texts.push_back(rest.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (texts.back() == "..") {
        _parents = true;
        texts.pop_back();
    }
    const bool misplacedParent = std::find(texts.begin(), texts.end(), "..") != texts.end();
    if (texts.empty() || misplacedParent) {
        _fault = "'..' can only end a pattern, after a level";
        return;
    }
    _levels.reserve(texts.size());
    for (std::string& text : texts) {
        _levels.emplace_back(std::move(text), _fault);
        if (!_fault.empty()) {
            _levels.clear();
            return;
        }
    }
}

ChildSearch::~ChildSearch() = default;
ChildSearch::ChildSearch(ChildSearch&&) noexcept = default;
ChildSearch& ChildSearch::operator=(ChildSearch&&) noexcept = default;

bool ChildSearch::endsAt(const Node* node, size_t depth) const {
    if (depth < _levels.size()) return false;
    for (size_t level = _levels.size(); level-- > 0; node = node->getParent())
        if (!_levels[level].matches(node->getName())) return false;
    return true;
}

Vector<Node*> ChildSearch::find(const Node& root) const {
    Vector<Node*> found;
    if (_levels.empty()) return found;
    std::unordered_set<const Node*> parentsFound;
    // The nodes still to visit, with their depth below the root: the top
    // is the next in the walk's order. A list, so a deep tree takes no
    // recursion.
    std::vector<std::pair<Node*, size_t>> pending;
    const auto visitChildrenOf = [&pending](const Node& node, size_t depth) {
        const std::vector<Node*>& children = node.getChildren().data();
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            if (*child) pending.emplace_back(*child, depth + 1);
    };
    visitChildrenOf(root, 0);
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        bool ends;
        if (_wholeSubtree) {
            ends = endsAt(node, depth);
            visitChildrenOf(*node, depth);
        } else {
            // Only a node on a matching path leads further down.
            if (!_levels[depth - 1].matches(node->getName())) continue;
            ends = depth == _levels.size();
            if (!ends) visitChildrenOf(*node, depth);
        }
        if (!ends) continue;
        if (!_parents)
            found.pushBack(node);
        else if (parentsFound.insert(node->getParent()).second)
            found.pushBack(node->getParent());
    }
    return found;
}

}  // namespace veng
