// The items of a list widget (a list view's items, a page view's pages), in
// their order, each found from the item: whether it is one, and at which
// index, costs the same however many there are. Each item's index is kept
// with it, right for the items before the first place that changed since a
// look-up last went past it; a look-up past that place numbers the items
// from there on again. So putting items in and taking them out at the end,
// and finding them, cost the same at any size; one put in or taken out
// before others moves those after it, as the list they are read from does.
#pragma once

#include <algorithm>
#include <cstddef>
#include <sys/types.h>

#include "engine/base/FlatHashMap.h"
#include "engine/base/Vector.h"

namespace veng {
namespace ui {

template <class T>
class IndexedItems {
public:
    // In order, each retained.
    Vector<T*>& all() { return _items; }
    const Vector<T*>& all() const { return _items; }
    size_t size() const { return static_cast<size_t>(_items.size()); }
    bool empty() const { return _items.empty(); }
    // Null for an index without an item.
    T* at(ssize_t index) const { return _items.at(index); }

    bool contains(const T* item) const { return item && _indexes.find(item); }
    // -1 for what is no item.
    ssize_t indexOf(const T* item) const {
        const size_t* index = item ? _indexes.find(item) : nullptr;
        if (!index) return -1;
        if (*index >= _numberedUpTo) {
            for (size_t i = _numberedUpTo; i < size(); ++i) *_indexes.find(_items.at(i)) = i;
            _numberedUpTo = size();
            index = _indexes.find(item);
        }
        return static_cast<ssize_t>(*index);
    }

    // The index is within [0, size()] and the item is none yet.
    void insert(size_t index, T* item) {
        _items.insert(static_cast<ssize_t>(index), item);
        _indexes[item] = index;
        _numberedUpTo = std::min(_numberedUpTo, index);
    }
    // May release the last reference to the item.
    void erase(size_t index) {
        _indexes.erase(_items.at(static_cast<ssize_t>(index)));
        _numberedUpTo = std::min(_numberedUpTo, index);
        _items.erase(static_cast<ssize_t>(index));
    }

private:
    Vector<T*> _items;
    // Numbered again as they are read.
    mutable FlatHashMap<const T*, size_t, PointerHash> _indexes;
    mutable size_t _numberedUpTo = 0;  // the kept indexes before this one are right
};

}  // namespace ui
}  // namespace veng
