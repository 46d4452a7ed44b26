// Old-style boxed scalars.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

// Holds one scalar in a Ref, so that it can go where a Ref pointer is expected; no setter changes
// the value after construction.
template <typename T>
class __Boxed : public Ref {
public:
    explicit __Boxed(T v) : _value(v) {}
    T getValue() const { return _value; }

private:
    T _value;
};

class __Bool : public __Boxed<bool> {
public:
    // Inside this class the plain name __Boxed already means __Boxed<bool>.
    explicit __Bool(bool v) : __Boxed(v) {}
    static __Bool* create(bool v);
};

class __Integer : public __Boxed<int> {
public:
    explicit __Integer(int v) : __Boxed(v) {}
    static __Integer* create(int v);
};

class __Float : public __Boxed<float> {
public:
    explicit __Float(float v) : __Boxed(v) {}
    static __Float* create(float v);
};

class __Double : public __Boxed<double> {
public:
    explicit __Double(double v) : __Boxed(v) {}
    static __Double* create(double v);
};

}  // namespace veng
