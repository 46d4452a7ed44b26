/*
 * Each getAction reports its call to the call observer under the name of the class that implements
 * it and returns null, so callers must cope with getting no action. Forms with a source frame call
 * noteCall themselves, because noted passes on a duration only.
 */
#include "engine/studio/action/ActionFrame.h"

#include "engine/actions/Action.h"
#include "engine/base/CallObserver.h"

namespace veng {

ActionInterval* ActionFrame::noted(const char* function, float duration) {
    noteCall(function, duration);
    return nullptr;
}

ActionInterval* ActionFrame::getAction(float duration) { return noted("ActionFrame::getAction", duration); }

// Fade, move, scale and tint frames do not override this form, so their calls with a source frame
// are noted under ActionFrame's name; the rotation frame has its own.
ActionInterval* ActionFrame::getAction(float duration, ActionFrame* srcFrame) {
    noteCall("ActionFrame::getAction", duration, srcFrame);
    return nullptr;
}

ActionInterval* ActionFadeFrame::getAction(float duration) {
    return noted("ActionFadeFrame::getAction", duration);
}

ActionInterval* ActionMoveFrame::getAction(float duration) {
    return noted("ActionMoveFrame::getAction", duration);
}

ActionInterval* ActionRotationFrame::getAction(float duration) {
    return noted("ActionRotationFrame::getAction", duration);
}

ActionInterval* ActionRotationFrame::getAction(float duration, ActionFrame* srcFrame) {
    noteCall("ActionRotationFrame::getAction", duration, srcFrame);
    return nullptr;
}

ActionInterval* ActionScaleFrame::getAction(float duration) {
    return noted("ActionScaleFrame::getAction", duration);
}

ActionInterval* ActionTintFrame::getAction(float duration) {
    return noted("ActionTintFrame::getAction", duration);
}

}  // namespace veng
