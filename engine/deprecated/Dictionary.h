// The old-style dictionary of engine objects, keyed by text or by integer
// (one kind per dictionary: the first key decides). Values are retained.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"

namespace veng {

class __Array;
class __String;

class __Dictionary : public Ref {
public:
    enum class DictType : int { UNKNOWN = 0, STRING_KEY = 1, INT_KEY = 2 };

    static __Dictionary* create();
    static __Dictionary* createWithDictionary(__Dictionary* other);
    // Property-list files are not read by the stand-in: an empty dictionary.
    static __Dictionary* createWithContentsOfFile(const char* filename);

    unsigned int count() const;
    // Keys as __String or __Integer objects; null when empty.
    __Array* allKeys() const;
    __Array* allKeysForObject(Ref* object) const;

    Ref* objectForKey(const std::string& key) const;
    Ref* objectForKey(intptr_t key) const;
    // The value as a __String (its own when it is one), else an empty one.
    const __String* valueForKey(const std::string& key) const;
    const __String* valueForKey(intptr_t key) const;

    // A key of the other kind than the dictionary's is refused.
    void setObject(Ref* object, const std::string& key);
    void setObject(Ref* object, intptr_t key);
    void removeObjectForKey(const std::string& key);
    void removeObjectForKey(intptr_t key);
    void removeObjectsForKeys(__Array* keys);
    void removeAllObjects();
    Ref* randomObject() const;

    DictType getType() const { return _type; }

private:
    DictType _type = DictType::UNKNOWN;
    Map<std::string, Ref*> _stringMap;
    Map<intptr_t, Ref*> _intMap;
};

}  // namespace veng
