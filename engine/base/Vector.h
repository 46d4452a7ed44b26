// A vector of engine objects that holds a reference to each one it contains.
// Null objects are never stored; out-of-range indexes are ignored or answer null.
#pragma once

#include <algorithm>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/base/RetainedObjects.h"

namespace veng {

// T is a pointer type with retain() and release(). Each entry holds its own count, so an object
// stored twice is retained twice; code that adds or removes entries must keep the two in step.
template <class T>
class Vector : public detail::RetainedObjects<std::vector<T>> {
    using Base = detail::RetainedObjects<std::vector<T>>;
    using Base::_data;

public:
    using Base::size;
    using typename Base::const_iterator;
    using typename Base::iterator;

    Vector() = default;
    explicit Vector(ssize_t capacity) { reserve(capacity); }
    Vector(std::initializer_list<T> list) {
        // Nulls are skipped by pushBack, so the vector can end up shorter than the list.
        for (T obj : list) pushBack(obj);
    }

    void reserve(ssize_t n) {
        // A negative capacity would turn into a huge size_t in the cast.
        if (n > 0) _data.reserve(static_cast<size_t>(n));
    }
    ssize_t capacity() const { return static_cast<ssize_t>(_data.capacity()); }

    ssize_t getIndex(T object) const {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }

    T at(ssize_t index) const { return inRange(index) ? _data[static_cast<size_t>(index)] : nullptr; }
    T front() const { return _data.empty() ? nullptr : _data.front(); }
    T back() const { return _data.empty() ? nullptr : _data.back(); }
    bool contains(T object) const { return find(object) != _data.end(); }
    bool equals(const Vector& other) const { return _data == other._data; }

    void pushBack(T object) {
        if (!object) return;
        _data.push_back(object);
        // Retained only once it is stored: if push_back throws, no count is left over.
        object->retain();
    }
    void pushBack(const Vector& other) {
        for (T obj : other._data) pushBack(obj);
    }
    void insert(ssize_t index, T object) {
        // An index equal to size() is allowed and appends.
        if (!object || index < 0 || index > size()) return;
        _data.insert(_data.begin() + index, object);
        object->retain();
    }
    void popBack() {
        if (_data.empty()) return;
        T last = _data.back();
        // The entry goes before the release, so a destructor run by it does not find the dying
        // object here.
        _data.pop_back();
        last->release();
    }
    void eraseObject(T object, bool removeAll = false) {
        if (!object) return;
        for (auto it = _data.begin(); it != _data.end();) {
            if (*it == object) {
                // erase returns the next entry, so the iterator only advances in the other branch.
                // Without removeAll just the first match goes, and later duplicates keep their
                // counts.
                it = _data.erase(it);
                object->release();
                if (!removeAll) return;
            } else {
                ++it;
            }
        }
    }
    iterator erase(iterator position) {
        // The end iterator has no object to release and is handed back; otherwise the result is
        // the entry after the erased one.
        if (position == _data.end()) return position;
        (*position)->release();
        return _data.erase(position);
    }
    iterator erase(ssize_t index) {
        if (!inRange(index)) return _data.end();
        return erase(_data.begin() + index);
    }
    void swap(ssize_t index1, ssize_t index2) {
        // Both objects stay in the vector, so no count changes.
        if (inRange(index1) && inRange(index2)) std::swap(_data[index1], _data[index2]);
    }
    void replace(ssize_t index, T object) {
        if (!object || !inRange(index)) return;
        // Retaining first matters when the entry already holds this object: with a count of 1,
        // releasing first would destroy it.
        object->retain();
        _data[static_cast<size_t>(index)]->release();
        _data[static_cast<size_t>(index)] = object;
    }
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    void shrinkToFit() { _data.shrink_to_fit(); }

    const std::vector<T>& data() const { return _data; }

private:
    // The index is signed, so the -1 that getIndex gives for an absent object is refused, and
    // at(-1) answers null.
    bool inRange(ssize_t index) const { return index >= 0 && index < size(); }
};

}  // namespace veng
