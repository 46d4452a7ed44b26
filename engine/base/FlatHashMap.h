// A hash map kept in one array and probed linearly: a lookup reads one slot
// or a few neighbouring ones, where a node-based map follows a bucket to a
// separately allocated node, and nothing is allocated per item. The array
// doubles when half full and halves when less than an eighth full, so a
// burst of items costs its memory only while it lasts.
//
// Key and Value are plain values (copied as slots move). A default-made Key
// marks an empty slot and is never stored. Hash gives a well-mixed 64-bit
// value. Erasing moves later slots of the same run back (no tombstones), and
// inserting may move every slot: pointers to values hold until the next
// insert or erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veng {

template <class Key, class Value, class Hash>
class FlatHashMap {
public:
    size_t size() const { return _size; }

    // The value of `key`; null when there is none.
    Value* find(const Key& key) {
        if (_slots.empty()) return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            Slot& slot = _slots[i];
            if (slot.key == key) return &slot.value;
            if (slot.key == Key{}) return nullptr;
        }
    }

    // The value of `key`, default-made when it is new.
    Value& operator[](const Key& key) {
        if (Value* found = find(key)) return *found;
        if (2 * (_size + 1) > _slots.size()) resize(_slots.empty() ? kMinSlots : 2 * _slots.size());
        size_t i = home(key);
        while (!(_slots[i].key == Key{})) i = (i + 1) & mask();
        _slots[i].key = key;
        _slots[i].value = Value{};
        ++_size;
        return _slots[i].value;
    }

    void erase(const Key& key) {
        if (_slots.empty()) return;
        size_t hole = home(key);
        while (!(_slots[hole].key == key)) {
            if (_slots[hole].key == Key{}) return;
            hole = (hole + 1) & mask();
        }
        // Moves back each later slot of the run that may sit in the hole:
        // one whose home is not cyclically within (hole, i].
        for (size_t i = (hole + 1) & mask(); !(_slots[i].key == Key{}); i = (i + 1) & mask()) {
            const size_t wanted = home(_slots[i].key);
            if (((i - wanted) & mask()) >= ((i - hole) & mask())) {
                _slots[hole] = _slots[i];
                hole = i;
            }
        }
        _slots[hole] = Slot{};
        --_size;
        if (_slots.size() > kMinSlots && 8 * _size < _slots.size()) resize(_slots.size() / 2);
    }

    void clear() {
        _slots.clear();
        _slots.shrink_to_fit();
        _size = 0;
    }

private:
    static constexpr size_t kMinSlots = 16;

    struct Slot {
        Key key{};
        Value value{};
    };

    size_t mask() const { return _slots.size() - 1; }
    size_t home(const Key& key) const { return static_cast<size_t>(Hash()(key)) & mask(); }

    void resize(size_t slots) {
        std::vector<Slot> old(slots);
        old.swap(_slots);
        for (const Slot& slot : old) {
            if (slot.key == Key{}) continue;
            size_t i = home(slot.key);
            while (!(_slots[i].key == Key{})) i = (i + 1) & mask();
            _slots[i] = slot;
        }
    }

    std::vector<Slot> _slots;  // a power of two of them, or none
    size_t _size = 0;
};

}  // namespace veng
