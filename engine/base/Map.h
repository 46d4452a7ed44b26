// A hash map from keys to engine objects that holds a reference to each value.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/RetainedObjects.h"

namespace veng {

template <class K, class V>
class Map : public detail::RetainedObjects<std::unordered_map<K, V>> {
    using Base = detail::RetainedObjects<std::unordered_map<K, V>>;
    using Base::_data;

public:
    using typename Base::const_iterator;
    using typename Base::iterator;

    // Written out rather than defaulted: that keeps Map from being an aggregate,
    // so Map{} constructs it instead of aggregate-initialising the base.
    Map() {}

    std::vector<K> keys() const {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& kv : _data) result.push_back(kv.first);
        return result;
    }
    std::vector<K> keys(V object) const {
        std::vector<K> result;
        for (const auto& kv : _data)
            if (kv.second == object) result.push_back(kv.first);
        return result;
    }

    V at(const K& key) const {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    const_iterator find(const K& key) const { return _data.find(key); }
    iterator find(const K& key) { return _data.find(key); }

    // A null object removes the key.
    void insert(const K& key, V object) {
        if (!object) {
            erase(key);
            return;
        }
        object->retain();
        auto it = _data.find(key);
        if (it != _data.end()) {
            V old = it->second;
            it->second = object;
            old->release();
        } else {
            _data.emplace(key, object);
        }
    }
    size_t erase(const K& key) {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        V old = it->second;
        _data.erase(it);
        old->release();
        return 1;
    }
    iterator erase(const_iterator position) {
        if (position == _data.end()) return _data.end();
        V old = position->second;
        auto next = _data.erase(position);
        old->release();
        return next;
    }
};

}  // namespace veng
