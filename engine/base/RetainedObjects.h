// What Vector and Map share: the container of engine objects they hold a
// reference to, and the copies, moves, iteration and clearing that keep those
// references balanced. Only Vector and Map derive from it.
#pragma once

#include <utility>

#include "engine/base/Ref.h"

namespace veng {
namespace detail {

template <class Data>
class RetainedObjects {
public:
    using iterator = typename Data::iterator;
    using const_iterator = typename Data::const_iterator;

    iterator begin() { return _data.begin(); }
    const_iterator begin() const { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator end() const { return _data.end(); }

    ssize_t size() const { return static_cast<ssize_t>(_data.size()); }
    bool empty() const { return _data.empty(); }

    void clear() {
        // Detach first: a release may destroy an object that touches this container.
        Data old;
        old.swap(_data);
        for (auto& element : old) objectOf(element)->release();
    }

protected:
    RetainedObjects() = default;
    RetainedObjects(const RetainedObjects& other) : _data(other._data) { retainAll(); }
    RetainedObjects(RetainedObjects&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    ~RetainedObjects() { clear(); }

    RetainedObjects& operator=(const RetainedObjects& other) {
        if (this != &other) {
            clear();
            _data = other._data;
            retainAll();
        }
        return *this;
    }
    RetainedObjects& operator=(RetainedObjects&& other) noexcept {
        if (this != &other) {
            clear();
            _data = std::move(other._data);
            other._data.clear();
        }
        return *this;
    }

    Data _data;

private:
    // The object an element holds: a vector's element itself, a map entry's value.
    template <class T>
    static T* objectOf(T* object) {
        return object;
    }
    template <class K, class V>
    static V objectOf(const std::pair<const K, V>& entry) {
        return entry.second;
    }

    void retainAll() {
        for (auto& element : _data) objectOf(element)->retain();
    }
};

}  // namespace detail
}  // namespace veng
