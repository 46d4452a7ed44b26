/*
 * Implements a dictionary that keeps text keys and integer keys in two separate maps, with _type
 * saying which one is in use. The first successful setObject fixes the kind, and every lookup,
 * removal and listing checks it before touching a map. At most one map holds entries at a time,
 * and only removeAllObjects returns the dictionary to the undecided state.
 */
#include "engine/deprecated/Dictionary.h"

#include <random>

#include "engine/deprecated/Array.h"
#include "engine/deprecated/Numbers.h"
#include "engine/deprecated/String.h"

namespace veng {

__Dictionary* __Dictionary::create() {
    auto* d = new __Dictionary();
    d->autorelease();
    return d;
}

// The copy is shallow: both dictionaries refer to the same value objects. The type is copied along
// with the maps, since the maps alone would not be consulted correctly. A null source gives an
// empty dictionary.
__Dictionary* __Dictionary::createWithDictionary(__Dictionary* other) {
    __Dictionary* d = create();
    if (other) {
        d->_type = other->_type;
        d->_stringMap = other->_stringMap;
        d->_intMap = other->_intMap;
    }
    return d;
}

__Dictionary* __Dictionary::createWithContentsOfFile(const char* /*filename*/) { return create(); }

// While the type is still UNKNOWN this falls to the string map, which is empty then, so the count
// is 0.
unsigned int __Dictionary::count() const {
    return static_cast<unsigned int>(_type == DictType::INT_KEY ? _intMap.size() : _stringMap.size());
}

__Array* __Dictionary::allKeys() const {
    if (count() == 0) return nullptr;
    __Array* keys = __Array::createWithCapacity(count());
    if (_type == DictType::STRING_KEY)
        for (const auto& kv : _stringMap) keys->addObject(__String::create(kv.first));
    else
        for (const auto& kv : _intMap) keys->addObject(__Integer::create(static_cast<int>(kv.first)));
    return keys;
}

// Matches by pointer, not by content, so an equal but distinct object finds nothing. A null object
// or an empty dictionary gives null, whereas a search without a match gives an empty array.
__Array* __Dictionary::allKeysForObject(Ref* object) const {
    if (!object || count() == 0) return nullptr;
    __Array* keys = __Array::create();
    if (_type == DictType::STRING_KEY) {
        for (const auto& kv : _stringMap)
            if (kv.second == object) keys->addObject(__String::create(kv.first));
    } else {
        for (const auto& kv : _intMap)
            if (kv.second == object) keys->addObject(__Integer::create(static_cast<int>(kv.first)));
    }
    return keys;
}

// Asking with the wrong kind of key gives null, even if the other map has a key that looks alike,
// such as text "5" against integer 5.
Ref* __Dictionary::objectForKey(const std::string& key) const {
    return _type == DictType::STRING_KEY ? _stringMap.at(key) : nullptr;
}

Ref* __Dictionary::objectForKey(intptr_t key) const {
    return _type == DictType::INT_KEY ? _intMap.at(key) : nullptr;
}

namespace {
// A missing value and a value of another class both end as an empty string, so valueForKey can't
// tell them apart; use objectForKey for that.
const __String* asString(Ref* object) {
    if (auto* s = dynamic_cast<__String*>(object)) return s;
    return __String::create("");
}
}  // namespace

const __String* __Dictionary::valueForKey(const std::string& key) const {
    return asString(objectForKey(key));
}

const __String* __Dictionary::valueForKey(intptr_t key) const { return asString(objectForKey(key)); }

// A null object is ignored before the type is set, so a failed first insert does not commit the
// dictionary to text keys.
void __Dictionary::setObject(Ref* object, const std::string& key) {
    if (!object || _type == DictType::INT_KEY) return;
    _type = DictType::STRING_KEY;
    _stringMap.insert(key, object);
}

void __Dictionary::setObject(Ref* object, intptr_t key) {
    if (!object || _type == DictType::STRING_KEY) return;
    _type = DictType::INT_KEY;
    _intMap.insert(key, object);
}

// Removing the last entry leaves _type as it was: a dictionary emptied this way still refuses
// integer keys.
void __Dictionary::removeObjectForKey(const std::string& key) {
    if (_type == DictType::STRING_KEY) _stringMap.erase(key);
}

void __Dictionary::removeObjectForKey(intptr_t key) {
    if (_type == DictType::INT_KEY) _intMap.erase(key);
}

// Each key's class picks the overload, which ignores keys of the kind this dictionary doesn't use.
// Objects that are neither __String nor __Integer are skipped.
void __Dictionary::removeObjectsForKeys(__Array* keys) {
    if (!keys) return;
    for (Ref* key : keys->data) {
        if (auto* s = dynamic_cast<__String*>(key))
            removeObjectForKey(s->_string);
        else if (auto* i = dynamic_cast<__Integer*>(key))
            removeObjectForKey(static_cast<intptr_t>(i->getValue()));
    }
}

void __Dictionary::removeAllObjects() {
    _stringMap.clear();
    _intMap.clear();
    // Resetting the type lets the next setObject choose either kind of key again.
    _type = DictType::UNKNOWN;
}

Ref* __Dictionary::randomObject() const {
    unsigned int n = count();
    // Must come before the pick: with n at 0, the unsigned n - 1 would wrap to the largest value.
    if (n == 0) return nullptr;
    // Seeded once per thread, so threads don't share generator state.
    static thread_local std::mt19937 rng{std::random_device{}()};
    unsigned int pick = std::uniform_int_distribution<unsigned int>(0, n - 1)(rng);
    if (_type == DictType::STRING_KEY) {
        auto it = _stringMap.begin();
        // The map can't be indexed by position, so the iterator is stepped forward: with 4
        // entries, pick is 0 to 3 and a pick of 2 lands on the third. The cost grows with the
        // position picked.
        std::advance(it, pick);
        return it->second;
    }
    // A non-empty dictionary that isn't keyed by text must be keyed by integer, so no further type
    // check is needed.
    auto it = _intMap.begin();
    std::advance(it, pick);
    return it->second;
}

}  // namespace veng
