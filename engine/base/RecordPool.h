// Records of one kind made in blocks and used again once given back: making
// one costs no allocation once the blocks hold enough of them, and records
// made one after another lie side by side. A record keeps its address for
// as long as it is taken. The blocks stay until the pool goes: a pool keeps
// room for as many records as it ever held at once, as a vector keeps its
// capacity.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <vector>

namespace veng {

template <class T>
class RecordPool {
public:
    // A default-made record.
    T* take() {
        if (_free.empty()) grow();
        T* record = _free.back();
        _free.pop_back();
        return record;
    }

    // The record is made anew for its next use; what it held is let go here,
    // so a record holding objects should let them go itself first when
    // their release may reach back to its owner.
    void give(T* record) {
        *record = T{};
        _free.push_back(record);
    }

private:
    static constexpr size_t kFirstBlock = 32;
    static constexpr size_t kLargestBlock = 4096;

    void grow() {
        // Each block as large as all before it, up to a bound.
        const size_t count = _made == 0 ? kFirstBlock : std::min(_made, kLargestBlock);
        _blocks.push_back(std::make_unique<T[]>(count));
        _made += count;
        putFree(_blocks.back().get(), count);
    }

    // Taken from the block's start first.
    void putFree(T* block, size_t count) {
        for (size_t i = count; i-- > 0;) _free.push_back(block + i);
    }

    std::vector<std::unique_ptr<T[]>> _blocks;
    std::vector<T*> _free;
    size_t _made = 0;
};

}  // namespace veng
