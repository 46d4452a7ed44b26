// A timeline of a builder document and a property channel of one. The stand-in
// reads no document, so both are empty records that only the reader and the
// animation manager pass around.
#pragma once

#include "engine/base/Ref.h"

namespace veng {

class CCBSequence : public Ref {};

class CCBSequenceProperty : public Ref {};

}  // namespace veng
