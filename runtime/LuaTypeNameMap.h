#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

// A map from names to Lua class names that counts its changes, so that the
// object push can cache lookups by type and still see every change made to
// the map, through any of its members.
class LuaTypeNameMap {
public:
    using Map = std::unordered_map<std::string, std::string>;
    using iterator = Map::iterator;
    using const_iterator = Map::const_iterator;

    std::string& operator[](const std::string& key) {
        ++_generation;  // the reference may be written through
        return _map[key];
    }
    size_t erase(const std::string& key) {
        ++_generation;
        return _map.erase(key);
    }
    void clear() {
        ++_generation;
        _map.clear();
    }
    const_iterator find(const std::string& key) const { return _map.find(key); }
    size_t count(const std::string& key) const { return _map.count(key); }
    bool empty() const { return _map.empty(); }
    size_t size() const { return _map.size(); }
    const_iterator begin() const { return _map.begin(); }
    const_iterator end() const { return _map.end(); }
    // Changes so far; a cached lookup is valid while this stays the same.
    unsigned generation() const { return _generation; }

private:
    Map _map;
    unsigned _generation = 0;
};
