// The node an action acts on, as the action names it: it holds no
// reference, and reads null once the node has died, so neither a freed
// node nor one born later at the same address is ever taken for it.
//
// Each node named by actions has one record, kept for it by the keeper of
// action targets (detail::Keeper, Ref.h) and found from the node itself; the
// record lists the slots naming the node. The node's death is told to the
// keeper once, just before it is freed, and clears every slot on the list:
// a death costs what the node had. Naming a node costs a few pointer
// writes (and, for a node no slot names yet, its record); reading one costs
// what reading a plain pointer does. Main thread only, as the counts.
#pragma once

namespace veng {

class Node;

namespace detail {
struct ActionTargetRecord;
}

class ActionTarget {
public:
    ActionTarget() = default;
    // A copy of an action names no node yet.
    ActionTarget(const ActionTarget&) : ActionTarget() {}
    ActionTarget& operator=(const ActionTarget&) = delete;
    ~ActionTarget() { name(nullptr); }

    ActionTarget& operator=(Node* node) {
        name(node);
        return *this;
    }
    // Names the node `other` names, through its record.
    void nameAs(const ActionTarget& other) {
        if (other._node != _node) relink(other._node, other._record);
    }

    Node* get() const { return _node; }
    operator Node*() const { return _node; }
    Node* operator->() const { return _node; }

private:
    friend struct detail::ActionTargetRecord;

    void name(Node* node) {
        if (node != _node) relink(node, nullptr);
    }
    // Leaves the record of the node named now and joins that of `node`
    // (`record` when the caller knows it).
    void relink(Node* node, detail::ActionTargetRecord* record);

    Node* _node = nullptr;
    detail::ActionTargetRecord* _record = nullptr;
    // This slot's place among the record's slots (Chains.h).
    struct Link {
        ActionTarget* previous = nullptr;
        ActionTarget* next = nullptr;
    } _link;
};

}  // namespace veng
