// A bone has one parent bone: the parent's child bones, the child's parent
// bone and what the walks over child bones reach are one record, however a
// script links bones (addChildBone, setParentBone, removeChildBone,
// removeFromParent, an armature's addBone, changeBoneParent, removeBone)
// and whichever of them goes first.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/studio/armature/Bone.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// The start of the error a link that would nest too deep raises.
const char* kBonePrelude =
    "local tooDeep = 'addition of a child that would nest nodes deeper than 1000 in function '\n";

class BoneParentTest : public bindings_test::LuaCallTest {
protected:
    BoneParentTest() : LuaCallTest(kBonePrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        lua_register(L, "views", views);
        lua_register(L, "drain", bindings_test::drainFromLua);
    }

    // Each case runs with a, b, c and d four fresh bones that the test
    // holds; drain() empties the autorelease pool, so what nothing holds is
    // gone.
    void expectEachOnFreshBones(const std::vector<bindings_test::LuaCase>& cases) {
        for (const auto& c : cases) {
            for (const char* name : {"a", "b", "c", "d"}) pushGlobal(veng::Bone::create(name), name);
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
        }
    }

    // views(bone, ...): each given bone's child bones as "parent>child,child"
    // in their order, joined by spaces ("none" for no links), after checking
    // that every view agrees: each child listed names the bone that lists
    // it, each bone that names a parent is listed by it exactly once, and
    // no bone is listed by two. A disagreement is the answer instead.
    static int views(lua_State* state) {
        std::map<const veng::Bone*, const veng::Bone*> listedBy;
        std::string out, disagreement;
        auto disagree = [&](const std::string& what) {
            if (disagreement.empty()) disagreement = "disagree: " + what;
        };
        for (int i = 1; i <= lua_gettop(state); ++i) {
            auto* bone = static_cast<veng::Bone*>(tolua_tousertype(state, i, nullptr));
            if (!bone) {
                disagree("argument " + std::to_string(i) + " is gone");
                continue;
            }
            const std::string name = bone->getName();
            if (const veng::Bone* parent = bone->getParentBone()) {
                int listed = 0;
                for (const veng::Bone* child : parent->getChildBones()) listed += child == bone;
                if (listed != 1)
                    disagree(name + " names " + parent->getName() + ", listed there " +
                             std::to_string(listed));
            }
            const auto children = bone->getChildBones();
            if (children.empty()) continue;
            out += (out.empty() ? "" : " ") + name + ">";
            bool first = true;
            for (const veng::Bone* child : children) {
                out += (first ? "" : ",") + child->getName();
                first = false;
                if (child->getParentBone() != bone)
                    disagree(child->getName() + " listed under " + name + ", names " +
                             (child->getParentBone() ? child->getParentBone()->getName() : "none"));
                const auto [other, fresh] = listedBy.emplace(child, bone);
                if (!fresh && other->second != bone)
                    disagree(child->getName() + " listed under " + other->second->getName() + " and " + name);
            }
        }
        const std::string answer = disagreement.empty() ? (out.empty() ? "none" : out) : disagreement;
        lua_pushstring(state, answer.c_str());
        return 1;
    }
};

TEST_F(BoneParentTest, EveryWayOfLinkingBonesKeepsOneParent) {
    expectEachOnFreshBones({
        // Named as parent, a bone is listed and held there.
        {"c:setParentBone(a) return views(a, b, c, d), rawequal(c:getParentBone(), a)", "a>c, true"},
        {"a:addChildBone(b) a:addChildBone(c) d:setParentBone(a) return views(a, b, c, d)", "a>b,c,d"},
        // Named anew, it moves; named as nil, it leaves.
        {"a:addChildBone(c) c:setParentBone(b) return views(a, b, c, d)", "b>c"},
        {"a:addChildBone(c) c:setParentBone(nil) return views(a, b, c, d), c:getParentBone()", "none, nil"},
        // Listed by two while naming a third, once.
        {"a:addChildBone(c) c:setParentBone(b) d:addChildBone(c) c:setParentBone(b)\n"
         "return views(a, b, c, d)",
         "b>c"},
        // Taken off by the parent it names, by whichever way.
        {"a:addChildBone(c) c:setParentBone(b) b:removeChildBone(c, false) return views(a, b, c, d)", "none"},
        {"a:addChildBone(c) c:setParentBone(b) c:removeFromParent(false) return views(a, b, c, d)", "none"},
        {"a:addChildBone(c) c:setParentBone(b) a:removeChildBone(c, false) return views(a, b, c, d)", "b>c"},
        // The walk below a bone meets the bones that name it.
        {"a:addChildBone(b) b:addChildBone(c) c:setParentBone(d) d:setParentBone(b)\n"
         "local before = views(a, b, c, d) a:removeChildBone(b, true) return before, views(a, b, c, d)",
         "a>b b>d d>c, none"},
        // Loops are refused by each way; a bone that left is no ancestor.
        {"a:addChildBone(b) b:addChildBone(c) a:setParentBone(c) a:setParentBone(a)\n"
         "return views(a, b, c, d), a:getParentBone()",
         "a>b b>c, nil"},
        {"a:addChildBone(b) b:setParentBone(nil) b:addChildBone(a) return views(a, b, c, d)", "b>a"},
        // Through an armature's bone table.
        {"local arm = ccs.Armature:create('arm') arm:addBone(a, '') arm:addBone(c, 'a')\n"
         "c:setParentBone(b) arm:changeBoneParent(c, 'a') return views(a, b, c, d)",
         "a>c"},
        {"local arm = ccs.Armature:create('arm') arm:addBone(a, '') arm:addBone(c, 'a')\n"
         "c:setParentBone(b) arm:removeBone(c, false)\n"
         "return views(a, b, c, d), arm:getBone('c'), c:getParentBone()",
         "none, nil, nil"},
        {"local arm = ccs.Armature:create('arm') arm:addBone(a, '') arm:addBone(b, '') arm:addBone(c, 'a')\n"
         "c:setParentBone(b) arm:removeChild(c) return views(a, b, c, d)",
         "none"},
    });
}

// A bone named as parent holds its child as one listed does, and lets go
// of it as it goes: no record outlives either bone.
TEST_F(BoneParentTest, ABoneHoldsTheBonesThatNameItAndNoneOutlivesIt) {
    expectEachOnFreshBones({
        // The child, kept only by the parent it named.
        {"local k = ccs.Bone:create('k') a:addChildBone(k) k:setParentBone(b) k = nil drain()\n"
         "return views(a, b, c, d)",
         "b>k"},
        {"local k = ccs.Bone:create('k') k:setParentBone(b) k = nil drain() return views(a, b, c, d)", "b>k"},
        // The parent, kept by nothing: its child is left with none.
        {"local p = ccs.Bone:create('p') p:addChildBone(a) a:setParentBone(b) p = nil drain()\n"
         "return views(a, b, c, d)",
         "b>a"},
        {"local p = ccs.Bone:create('p') c:setParentBone(p) p:addChildBone(d) p = nil drain()\n"
         "return views(a, b, c, d), c:getParentBone(), d:getParentBone()",
         "none, nil, nil"},
        // A chain named bottom up is as deep as a chain of children may be,
        // and goes whole.
        {"local top, bottom, added, e = ccs.Bone:create('t'), nil, 0, ''\n"
         "bottom = top\n"
         "for i = 1, 10000 do\n"
         "  local n = ccs.Bone:create('n')\n"
         "  local ok, err = pcall(n.setParentBone, n, bottom)\n"
         "  if not ok then e = err:gsub('^%[.-%]:%d+: ', '') break end\n"
         "  bottom, added = n, added + 1\n"
         "end\n"
         "top, bottom = nil, nil drain()\n"
         "return added, e == tooDeep .. \"'lua_veng_studio_Bone_setParentBone'\"",
         "999, true"},
    });
}

// A bone carries bones only, and only a bone carries it. From a script,
// every way that links a bone to a node through that edge (a bone's and an
// armature's links, a transition's scenes) refuses a node that is not of
// the class it asks for, and nothing is linked.
TEST_F(BoneParentTest, NoScriptLinksABoneToANodeThatIsNoBone) {
    expectEachOnFreshBones({
        {"local n = cc.Node:create() local arm = ccs.Armature:create('arm') arm:addBone(a, '')\n"
         "local refused = {err(a.addChildBone, a, n), err(a.setParentBone, a, n),\n"
         "  err(arm.addBone, arm, n, 'a'), err(arm.changeBoneParent, arm, n, 'a'),\n"
         "  err(cc.TransitionFade.create, cc.TransitionFade, 1, a),\n"
         "  err(cc.TransitionScene.create, cc.TransitionScene, 1, a)}\n"
         "return table.concat(refused, ' / '), views(a, b, c, d), a:getParentBone()",
         "invalid arguments in function 'lua_veng_studio_Bone_addChildBone' / "
         "invalid arguments in function 'lua_veng_studio_Bone_setParentBone' / "
         "invalid arguments in function 'lua_veng_studio_Armature_addBone' / "
         "invalid arguments in function 'lua_veng_studio_Armature_changeBoneParent' / "
         "cc.TransitionFade:create has wrong number of arguments: 2, was expecting 3 / "
         "invalid arguments in function 'lua_veng_TransitionScene_create', none, nil"},
    });
}

// A node of kind Kind that makes carries both ways a node kind has: asked
// first, as the engine's kinds do, or not.
template <class Kind>
struct Carrier : Kind {
    bool carryAsked(veng::Node* node) {
        if (!this->mayCarry(node, "Carrier")) return false;
        this->carry(node);
        return true;
    }
    void carryUnasked(veng::Node* node) { this->carry(node); }
    size_t carried() const { return this->_carried.size(); }
};

// The edge itself joins bones only, whoever makes it: a node kind that
// carries nodes cannot carry a bone, and a bone kind cannot carry a node
// that is no bone, whether or not it asks first. Nodes of the general kind
// still carry one another.
TEST_F(BoneParentTest, TheEdgeABoneReadsJoinsBonesOnly) {
    using NodeCarrier = Carrier<veng::Node>;
    using BoneCarrier = Carrier<veng::Bone>;
    auto* nodeCarrier = new NodeCarrier();
    nodeCarrier->autorelease();
    auto* boneCarrier = new BoneCarrier();
    boneCarrier->autorelease();
    boneCarrier->init("carrier");
    veng::Bone* bone = veng::Bone::create("bone");
    veng::Node* node = veng::Node::create();

    EXPECT_FALSE(nodeCarrier->carryAsked(bone));
    nodeCarrier->carryUnasked(bone);
    EXPECT_EQ(nullptr, bone->getParentBone());
    EXPECT_FALSE(boneCarrier->carryAsked(node));
    boneCarrier->carryUnasked(node);
    EXPECT_TRUE(boneCarrier->getChildBones().empty());
    EXPECT_EQ(0u, nodeCarrier->carried());

    EXPECT_TRUE(nodeCarrier->carryAsked(node));
    EXPECT_EQ(1u, nodeCarrier->carried());
    EXPECT_TRUE(boneCarrier->carryAsked(bone));
    EXPECT_EQ(boneCarrier, bone->getParentBone());
}

}  // namespace
