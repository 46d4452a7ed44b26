#include "engine/actions/ActionTarget.h"

#include "engine/2d/Node.h"
#include "engine/base/Chains.h"
#include "engine/base/RecordPool.h"
#include "engine/base/Ref.h"

namespace veng {

namespace detail {

// The slots naming one node, newest first.
struct ActionTargetRecord {
    ActionTarget* first = nullptr;
    ActionTarget* last = nullptr;

    // The node has died: no slot names it any more.
    void clear() {
        for (ActionTarget* slot = first; slot;) {
            ActionTarget* const next = slot->_link.next;
            slot->_node = nullptr;
            slot->_record = nullptr;
            slot->_link = {};
            slot = next;
        }
        first = last = nullptr;
    }
};

}  // namespace detail

namespace {

// Keeps the record of each node that actions name, for as long as one does.
class ActionTargets final : public detail::Keeper {
public:
    detail::ActionTargetRecord* recordOf(Node* node) {
        if (const void* kept = detail::keptUnder(node, this))
            return static_cast<detail::ActionTargetRecord*>(const_cast<void*>(kept));
        detail::ActionTargetRecord* record = _records.take();
        detail::keepFor(node, this, record);
        return record;
    }

    // No slot names the node any more.
    void letGo(Node* node, detail::ActionTargetRecord* record) {
        detail::letGoOf(node, this);
        _records.give(record);
    }

private:
    void forget(const void* key) override {
        auto* record = static_cast<detail::ActionTargetRecord*>(const_cast<void*>(key));
        record->clear();
        _records.give(record);
    }

    RecordPool<detail::ActionTargetRecord> _records;
};

ActionTargets& actionTargets() {
    static auto* const keeper = new ActionTargets();  // outlives every node
    return *keeper;
}

}  // namespace

void ActionTarget::relink(Node* node, detail::ActionTargetRecord* record) {
    if (_node) {
        unchain(*_record, this, &ActionTarget::_link);
        if (!_record->first) actionTargets().letGo(_node, _record);
    }
    _node = node;
    _record = nullptr;
    if (!node) return;
    _record = record ? record : actionTargets().recordOf(node);
    chainAfter(*_record, static_cast<ActionTarget*>(nullptr), this, &ActionTarget::_link);
}

}  // namespace veng
