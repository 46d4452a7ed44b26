// A hash map kept in one array and probed in steps of `Stride` slots: a
// lookup reads one slot or a few others, where a node-based map follows a
// bucket to a separately allocated node, and nothing is allocated per item.
// The array doubles when half full and keeps its room as items go, as a
// vector keeps its capacity: a burst that comes again finds its room made
// (clear() gives it back).
//
// A hash may keep neighbouring keys side by side (up to Stride - 1 of them
// in a row), so that reading them one after another reads memory in order;
// the odd stride makes each key's probes pass by its neighbours, so they
// do not run into each other's as a linear probe would. Stride 1 probes
// linearly.
//
// Key and Value are plain values (copied as slots move). A default-made Key
// marks an empty slot and is never stored. Hash gives a well-mixed 64-bit
// value. Erasing moves later slots of the same probe run back (no
// tombstones), and inserting may move every slot: pointers to values hold
// until the next insert or erase.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veng {

template <class Key, class Value, class Hash, size_t Stride = 1>
class FlatHashMap {
    static_assert(Stride % 2 == 1, "an odd stride reaches every slot");

public:
    size_t size() const { return _size; }

    // The value of `key`; null when there is none.
    Value* find(const Key& key) {
        if (_slots.empty()) return nullptr;
        for (size_t i = home(key);; i = next(i)) {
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
        while (!(_slots[i].key == Key{})) i = next(i);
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
            hole = next(hole);
        }
        // Moves back each later slot of the run that may sit in the hole:
        // one whose home is not within (hole, i] along the probe.
        for (size_t i = next(hole); !(_slots[i].key == Key{}); i = next(i)) {
            const size_t wanted = home(_slots[i].key);
            if (steps(wanted, i) >= steps(hole, i)) {
                _slots[hole] = _slots[i];
                hole = i;
            }
        }
        _slots[hole] = Slot{};
        --_size;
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

    // The inverse of Stride modulo 2^64 (Newton's iteration), so the steps
    // from one slot to another along the probe are a product.
    static constexpr size_t inverseOfStride() {
        size_t inverse = Stride;
        for (int i = 0; i < 6; ++i) inverse *= 2 - Stride * inverse;
        return inverse;
    }
    static constexpr size_t kStrideInverse = inverseOfStride();
    static_assert(Stride * kStrideInverse == 1, "the stride's inverse");

    size_t mask() const { return _slots.size() - 1; }
    size_t next(size_t i) const { return (i + Stride) & mask(); }
    // The probe steps from slot `from` to slot `to`.
    size_t steps(size_t from, size_t to) const { return ((to - from) * kStrideInverse) & mask(); }
    size_t home(const Key& key) const { return static_cast<size_t>(Hash()(key)) & mask(); }

    void resize(size_t slots) {
        std::vector<Slot> old(slots);
        old.swap(_slots);
        for (const Slot& slot : old) {
            if (slot.key == Key{}) continue;
            size_t i = home(slot.key);
            while (!(_slots[i].key == Key{})) i = next(i);
            _slots[i] = slot;
        }
    }

    std::vector<Slot> _slots;  // a power of two of them, or none
    size_t _size = 0;
};

// A well-mixed hash of an address, for maps keyed by object.
struct PointerHash {
    uint64_t operator()(const void* pointer) const {
        uint64_t h = reinterpret_cast<uintptr_t>(pointer);
        h = (h ^ (h >> 33)) * 0xff51afd7ed558ccdull;
        h = (h ^ (h >> 33)) * 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    }
};

}  // namespace veng
