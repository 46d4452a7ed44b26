// The old-style array of engine objects (retains what it holds). Bad indexes
// and null objects are ignored or answer null. A remover told not to release
// hands the array's reference on to the caller instead.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Vector.h"

namespace veng {

class __Array : public Ref {
public:
    static __Array* create();
    // A list of objects ended by nullptr.
    static __Array* create(Ref* object, ...) __attribute__((sentinel));
    static __Array* createWithObject(Ref* object);
    static __Array* createWithArray(__Array* other);
    static __Array* createWithCapacity(ssize_t capacity);
    // Property-list files are not read by the stand-in: an empty array.
    static __Array* createWithContentsOfFile(const std::string& filename);

    ssize_t count() const { return data.size(); }
    ssize_t capacity() const { return data.capacity(); }
    ssize_t getIndexOfObject(Ref* object) const { return data.getIndex(object); }
    Ref* getObjectAtIndex(ssize_t index) const { return data.at(index); }
    Ref* getLastObject() const { return data.back(); }
    Ref* getRandomObject() const;
    bool containsObject(Ref* object) const { return data.contains(object); }
    bool isEqualToArray(__Array* other) const;

    void addObject(Ref* object) { data.pushBack(object); }
    void addObjectsFromArray(__Array* other);
    void insertObject(Ref* object, ssize_t index) { data.insert(index, object); }
    void setObject(Ref* object, ssize_t index) { data.replace(index, object); }
    void removeLastObject(bool releaseObj = true);
    void removeObject(Ref* object, bool releaseObj = true);
    void removeObjectAtIndex(ssize_t index, bool releaseObj = true);
    void removeObjectsInArray(__Array* other);
    void removeAllObjects() { data.clear(); }
    void fastRemoveObject(Ref* object) { removeObject(object); }
    void fastRemoveObjectAtIndex(ssize_t index) { removeObjectAtIndex(index); }
    void exchangeObject(Ref* object1, Ref* object2);
    void exchangeObjectAtIndex(ssize_t index1, ssize_t index2) { data.swap(index1, index2); }
    void replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject = true);
    void reverseObjects() { data.reverse(); }
    void reduceMemoryFootprint() { data.shrinkToFit(); }

    Vector<Ref*> data;
};

}  // namespace veng
