// Compiled by the tests, never linked: a call that reads an object of a
// registered class only declared here must not build, since it could not
// tell whether to hold it. With HOLD_CLASS_DEFINED the class is defined and
// the same code builds, so a failure is the refusal and nothing else. A
// class no registration declares takes only nil, and needs no definition.
#include "runtime/CallHolds.h"

class Registered;
class Unregistered;
class PlainDefined {};
BINDING_LUA_CLASS(Registered, "probe.Registered", true);
BINDING_LUA_CLASS(Unregistered, "probe.Unregistered", false);
BINDING_LUA_CLASS(PlainDefined, "probe.PlainDefined", true);

#ifdef HOLD_CLASS_DEFINED
class Registered : public veng::Ref {};
static_assert(binding::held_by_calls<Registered>, "a counted registered class is held");
#endif
static_assert(!binding::held_by_calls<Unregistered>, "an unregistered class is not held");
static_assert(!binding::held_by_calls<PlainDefined>, "an object that is not counted is not held");

veng::Hold hold(Registered* object) { return binding::hold_for_call(object); }
