// The C stack a resize takes down the deepest tree: a node tells its
// children of its new size, and those placed by percent or by a layout
// component take theirs from it, a level at a time, with no recursion. A
// chain of such children as deep as the depth bound allows follows a resize
// of its top on a thread with an eighth of the stack that a call from a
// script into the engine is sure of.
#include "EngineTestSupport.h"
#include "engine/base/StackRoom.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutComponent.h"
#include "tests/support/StackSizedThread.h"

using namespace veng;
using veng_test::EngineTest;

using LayoutChainTest = EngineTest;

namespace {

// A chain below `top`, as deep as the bound allows, of nodes that `make`
// makes; answers its bottom.
template <class Make>
Node* chainBelow(Node* top, Make&& make) {
    Node* bottom = top;
    for (int level = 1; level < kMaxTreeDepth; ++level) {
        Node* next = make();
        bottom->addChild(next);
        bottom = next;
    }
    return bottom;
}

}  // namespace

TEST_F(LayoutChainTest, TheDeepestChainByPercentFollowsAResizeOfItsTop) {
    RefPtr<ui::Layout> top(ui::Layout::create());
    Node* bottom = chainBelow(top.get(), [] {
        ui::Layout* layout = ui::Layout::create();
        layout->setSizeType(ui::Widget::SizeType::PERCENT);
        layout->setSizePercent(Vec2(1, 1));
        return layout;
    });
    ASSERT_TRUE(test_support::runWithStack(kDeepestWalk / 8, [&] { top->setContentSize(Size(300, 200)); }));
    EXPECT_TRUE(bottom->getContentSize().equals(Size(300, 200)));
}

TEST_F(LayoutChainTest, TheDeepestChainOfLayoutComponentsFollowsAResizeOfItsTop) {
    RefPtr<ui::Layout> top(ui::Layout::create());
    Node* bottom = chainBelow(top.get(), [] {
        ui::Layout* layout = ui::Layout::create();
        ui::LayoutComponent* component = ui::LayoutComponent::bindLayoutComponent(layout);
        component->setStretchWidthEnabled(true);
        component->setStretchHeightEnabled(true);
        return layout;
    });
    ASSERT_TRUE(test_support::runWithStack(kDeepestWalk / 8, [&] { top->setContentSize(Size(300, 200)); }));
    EXPECT_TRUE(bottom->getContentSize().equals(Size(300, 200)));
}
