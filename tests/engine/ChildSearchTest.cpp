// The bounds of a search pattern and the C stack a search takes: the
// largest expressions the bounds let through, matched against long names,
// and the deepest tree, searched on a thread with half the stack that a
// call from a script into the engine is sure of.
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/2d/ChildSearch.h"
#include "engine/base/StackRoom.h"
#include "engine/director/Utils.h"
#include "tests/support/StackSizedThread.h"

using namespace veng;
using veng_test::EngineTest;

using ChildSearchTest = EngineTest;

namespace {

// `count` parenthesised levels around "a".
std::string nested(size_t count) { return std::string(count, '(') + "a" + std::string(count, ')'); }

std::string alternatives() {
    std::string text = "(?:";
    for (char c = 'b'; c <= 'z'; ++c) text += std::string(1, c) + "|";
    return text + "a)*";
}

}  // namespace

TEST_F(ChildSearchTest, AnExpressionIsBoundInLengthAndSize) {
    struct Case {
        std::string pattern;
        std::string fault;
    };
    const Case cases[] = {
        {std::string(255, 'a') + "*", ""},
        {std::string(256, 'a') + "*", "an expression longer than 256 bytes"},
        // A plain name has no bound.
        {std::string(5000, 'a'), ""},
        {nested(127), ""},
        {"(?:a?){200}", ""},
        {"(?:a?){300}", "an expression of more than 1024 elements"},
        {"(?:(?:a?){12}){12}", ""},
        {"(?:(?:(?:a?){16}){16}){16}", "an expression of more than 1024 elements"},
        {"x{99999999999999999999999}", "an expression of more than 1024 elements"},
        // Each level on its own.
        {"(?:a?){200}/(?:b?){200}", ""},
        {"x/" + std::string(256, 'a') + "*", "an expression longer than 256 bytes"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.fault, ChildSearch(c.pattern).fault()) << c.pattern;
}

TEST_F(ChildSearchTest, TheLargestExpressionsAndTheDeepestTreeFitInHalfACallsRoom) {
    // A chain as deep as the tree allows, named x down to a last y, and a
    // child with a long name beside the top.
    RefPtr<Node> root(Node::create());
    Node* parent = root.get();
    for (int depth = 1; depth < kMaxTreeDepth; ++depth) {
        Node* child = Node::create();
        child->setName(depth + 1 == kMaxTreeDepth ? "y" : "x");
        parent->addChild(child);
        parent = child;
    }
    Node* longName = Node::create();
    longName->setName(std::string(10000, 'a'));
    root->addChild(longName);

    struct Case {
        std::string pattern;
        size_t found;
    };
    const Case cases[] = {
        {"//y", 1},
        {"//x/y/..", 1},
        {"//x*", kMaxTreeDepth - 2},
        {"(?:a?){200}", 0},
        {"(?:a?){200}a*", 1},
        {"(?:a?){0,200}", 0},
        {"a{0,1000}a*", 1},
        {nested(127), 0},
        {"[[:alnum:]]+", 2},
        {alternatives(), 2},
        {"//" + alternatives(), kMaxTreeDepth},
        {"(?:(?:a|b)?){100}.*", 2},
    };
    for (const Case& c : cases) {
        size_t found = 0;
        ASSERT_TRUE(test_support::runWithStack(kDeepestWalk / 2, [&] {
            const ChildSearch search(c.pattern);
            ASSERT_EQ("", search.fault());
            found = utils::findChildren(*root, search).size();
        }));
        EXPECT_EQ(c.found, found) << c.pattern;
    }
}
