// Sends OpenAL Soft to its null output before any test opens a device, unless
// the environment already chose one.
#include <cstdlib>

namespace {

const bool kNullSoundOutput = [] { return setenv("ALSOFT_DRIVERS", "null", 0) == 0; }();

}  // namespace
