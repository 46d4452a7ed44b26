#include "engine/deprecated/Array.h"

#include <cstdarg>
#include <random>

namespace veng {

__Array* __Array::create() {
    auto* a = new __Array();
    a->autorelease();
    return a;
}

__Array* __Array::create(Ref* object, ...) {
    __Array* a = create();
    va_list args;
    va_start(args, object);
    for (Ref* o = object; o; o = va_arg(args, Ref*)) a->addObject(o);
    va_end(args);
    return a;
}

__Array* __Array::createWithObject(Ref* object) {
    __Array* a = create();
    a->addObject(object);
    return a;
}

__Array* __Array::createWithArray(__Array* other) {
    __Array* a = create();
    a->addObjectsFromArray(other);
    return a;
}

__Array* __Array::createWithCapacity(ssize_t capacity) {
    // The capacity is a hint, and a script's number could ask for gigabytes:
    // beyond this much the array grows as objects arrive.
    constexpr ssize_t kMostReserved = 1 << 16;
    __Array* a = create();
    if (capacity > 0) a->data.reserve(capacity < kMostReserved ? capacity : kMostReserved);
    return a;
}

__Array* __Array::createWithContentsOfFile(const std::string& /*filename*/) { return create(); }

Ref* __Array::getRandomObject() const {
    if (data.empty()) return nullptr;
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<ssize_t> pick(0, data.size() - 1);
    return data.at(pick(rng));
}

bool __Array::isEqualToArray(__Array* other) const { return other && data.equals(other->data); }

void __Array::addObjectsFromArray(__Array* other) {
    if (!other || other == this) {
        if (other == this) data.pushBack(Vector<Ref*>(data));  // a copy: appending to itself
        return;
    }
    data.pushBack(other->data);
}

// Without release, the array's reference passes to the caller: the object
// is retained once before the array lets go of it.
namespace {
void keepReference(Ref* object, bool release) {
    if (object && !release) object->retain();
}
}  // namespace

void __Array::removeLastObject(bool releaseObj) {
    keepReference(data.back(), releaseObj);
    data.popBack();
}

void __Array::removeObject(Ref* object, bool releaseObj) {
    if (!data.contains(object)) return;
    keepReference(object, releaseObj);
    data.eraseObject(object);
}

void __Array::removeObjectAtIndex(ssize_t index, bool releaseObj) {
    keepReference(data.at(index), releaseObj);
    data.erase(index);
}

void __Array::removeObjectsInArray(__Array* other) {
    if (!other) return;
    Vector<Ref*> doomed = other->data;  // other may be this array
    for (Ref* o : doomed) data.eraseObject(o);
}

void __Array::exchangeObject(Ref* object1, Ref* object2) {
    data.swap(data.getIndex(object1), data.getIndex(object2));
}

void __Array::replaceObjectAtIndex(ssize_t index, Ref* object, bool releaseObject) {
    if (object) keepReference(data.at(index), releaseObject);
    data.replace(index, object);
}

}  // namespace veng
