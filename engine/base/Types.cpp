/*
 * Defines the shared colour and blend constants; their initialisers are constant expressions, so
 * they are set before any dynamic initialisation reads them.
 */
#include "engine/base/Types.h"

namespace veng {

const Color3B Color3B::WHITE(255, 255, 255);
const Color3B Color3B::YELLOW(255, 255, 0);
const Color3B Color3B::BLUE(0, 0, 255);
const Color3B Color3B::GREEN(0, 255, 0);
const Color3B Color3B::RED(255, 0, 0);
const Color3B Color3B::MAGENTA(255, 0, 255);
const Color3B Color3B::BLACK(0, 0, 0);
const Color3B Color3B::ORANGE(255, 127, 0);
const Color3B Color3B::GRAY(166, 166, 166);
const Color4B Color4B::WHITE(255, 255, 255, 255);
const Color4B Color4B::BLACK(0, 0, 0, 255);
const Color4F Color4F::WHITE(1, 1, 1, 1);
const Color4F Color4F::BLACK(0, 0, 0, 1);
// Each pair is source factor, then destination factor: one and zero here, so the source simply
// replaces what is there.
const BlendFunc BlendFunc::DISABLE{1, 0};
const BlendFunc BlendFunc::ALPHA_PREMULTIPLIED{1, 0x303};
const BlendFunc BlendFunc::ALPHA_NON_PREMULTIPLIED{0x302, 0x303};
const BlendFunc BlendFunc::ADDITIVE{0x302, 1};

}  // namespace veng
