// Hand-written engine classes for the binding frame's tests.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

// A record no reader takes and no pusher pushes.
struct ProbeRecord {
    int value = 0;
};

// A class that no registration declares to Lua.
class ProbeAtlas : public Ref {};

class ProbeHolder : public Ref {
public:
    ProbeHolder() : _atlas(new ProbeAtlas()) {}
    ~ProbeHolder() override { _atlas->release(); }
    ProbeAtlas* getAtlas() { return _atlas; }
    ProbeAtlas* getNothing() { return nullptr; }

private:
    ProbeAtlas* _atlas;
};

// Not reference counted: Lua owns what "new" makes, and its collector must
// run the destructor.
class ProbeOwned {
public:
    ProbeOwned() { ++alive; }
    virtual ~ProbeOwned() { --alive; }
    int getValue() const { return 7; }
    static int alive;
};

}  // namespace veng
