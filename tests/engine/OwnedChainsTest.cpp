// A chain of objects each owning the next, of any kind of owner (a counted
// holder, a list, a map, a queue of holders), ends one object at a time
// when its head is let go: no destructor runs inside another, so a chain of
// any length ends in the stack one link takes. Each chain is let go with
// little of the stack left, where the nested ends of a chain of this length
// took many times that room in every build; a watched object at its far
// end tells that the whole chain went.
#include <functional>
#include <string>
#include <vector>

#include "EngineTestSupport.h"
#include "engine/2d/ClippingNode.h"
#include "engine/2d/Layer.h"
#include "engine/2d/MenuItem.h"
#include "engine/actions/IntervalActions.h"
#include "engine/base/StackRoom.h"
#include "engine/deprecated/Array.h"
#include "engine/deprecated/Dictionary.h"

using namespace veng;
using veng_test::EngineTest;
using veng_test::Watched;

namespace {

// Links in each chain, and the room left on the stack as its head goes.
// Before one-at-a-time freeing every link took at least a return address
// and a saved register there, 16 bytes (more in the sanitizer build): the
// chain's ends needed several times the room they are given.
constexpr int kLinks = 40000;
constexpr size_t kRoomLeft = size_t{128} << 10;

// Runs `f` with at most `room` bytes of the stack left below it.
[[gnu::noinline]] void withRoomLeft(size_t room, const std::function<void()>& f) {
    if (stackRoom() <= room) {
        f();
        return;
    }
    volatile char used[2048];
    used[0] = 0;
    withRoomLeft(room, f);
    used[sizeof used - 1] = used[0];
}

// A fade that tells whether it was freed.
class WatchedFade : public FadeTo {
public:
    explicit WatchedFade(bool& freed) : _freed(freed) {}
    ~WatchedFade() override { _freed = true; }

private:
    bool& _freed;
};

struct ChainKind {
    const char* id;  // the case's name
    const char* name;
    // The object at the chain's far end, which sets `freed` as it goes.
    std::function<Ref*(bool& freed)> end;
    // A new link owning `next` (retained), with the count of one its maker
    // has.
    std::function<Ref*(Ref* next)> link;
};

// A node owning an object that tells when it goes.
template <class T>
Ref* watchedBy(bool& freed) {
    auto* node = new T();
    node->init();
    node->setUserObject(new Watched(freed));
    node->getUserObject()->release();
    return node;
}

const std::vector<ChainKind>& chainKinds() {
    static const std::vector<ChainKind> kinds = {
        {"Stencils", "clipping nodes, each the stencil of the next", watchedBy<Node>,
         [](Ref* next) -> Ref* {
             auto* clipping = new ClippingNode();
             clipping->init(static_cast<Node*>(next));
             return clipping;
         }},
        {"SubItems", "toggles, each a sub-item of the next, not shown", watchedBy<MenuItemToggle>,
         [](Ref* next) -> Ref* {
             auto* toggle = new MenuItemToggle();
             toggle->initWithItem(nullptr);
             toggle->setSelectedIndex(1);
             toggle->addSubItem(static_cast<MenuItem*>(next));
             return toggle;
         }},
        {"Layers", "multiplexers, each a layer of the next, not shown", watchedBy<Layer>,
         [](Ref* next) -> Ref* {
             auto* multiplex = new LayerMultiplex();
             multiplex->init();
             multiplex->addLayer(static_cast<Layer*>(next));
             return multiplex;
         }},
        {"UserObjects", "nodes, each the user object of the next", watchedBy<Node>,
         [](Ref* next) -> Ref* {
             auto* node = new Node();
             node->setUserObject(next);
             return node;
         }},
        {"ReverseActions", "fades, each the reverse action of the next",
         [](bool& freed) -> Ref* { return new WatchedFade(freed); },
         [](Ref* next) -> Ref* {
             auto* fade = new FadeIn();
             fade->setReverseAction(static_cast<FadeTo*>(next));
             return fade;
         }},
        {"Arrays", "arrays, each holding the next", watchedBy<Node>,
         [](Ref* next) -> Ref* {
             auto* array = new __Array();
             array->addObject(next);
             return array;
         }},
        {"Dictionaries", "dictionaries, each holding the next", watchedBy<Node>,
         [](Ref* next) -> Ref* {
             auto* dictionary = new __Dictionary();
             dictionary->setObject(next, "next");
             return dictionary;
         }},
    };
    return kinds;
}

}  // namespace

class OwnedChainsTest : public EngineTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(OwnedChainsTest, EndsOneObjectAtATime) {
    const ChainKind& kind = chainKinds()[GetParam()];
    SCOPED_TRACE(kind.name);
    bool freed = false;
    Ref* head = kind.end(freed);
    for (int i = 0; i < kLinks; ++i) {
        Ref* next = head;
        head = kind.link(next);
        next->release();  // the link holds it now
    }
    EXPECT_FALSE(freed);
    withRoomLeft(kRoomLeft, [&] { head->release(); });
    EXPECT_TRUE(freed);
}

INSTANTIATE_TEST_SUITE_P(EachKind, OwnedChainsTest, ::testing::Range(size_t{0}, chainKinds().size()),
                         [](const ::testing::TestParamInfo<size_t>& info) {
                             return chainKinds()[info.param].id;
                         });
