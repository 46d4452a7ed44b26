// Compiled by the tests, never linked: a counted holder of a class only
// declared here must not build, since it could not count. With
// HOLDER_CLASS_DEFINED the class is defined and the same code builds, so a
// failure is the holder's refusal and nothing else.
#include "engine/base/RefPtr.h"

class OnlyDeclared;

#ifdef HOLDER_CLASS_DEFINED
class OnlyDeclared : public veng::Ref {};
#endif

void hold(OnlyDeclared* object) {
    veng::RefPtr<OnlyDeclared> held(object);
    held.reset();
}
