// The class every binding of the benchmark calls: one int behind a setter and
// a getter, so the measured time is the binding's own.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class BenchBox : public Ref {
public:
    BenchBox() = default;
    void set(int value) { _value = value; }
    int get() const { return _value; }

private:
    int _value = 0;
};

}  // namespace veng

// tolua++ names the class as its package writes it.
using BenchBox = veng::BenchBox;
