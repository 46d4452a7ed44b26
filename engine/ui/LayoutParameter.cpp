/*
 * Drops a widget from a parameter's holder list, one entry per call, and tells each holder in turn
 * that the parameter changed.
 */
#include "engine/ui/LayoutParameter.h"

#include <algorithm>

#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

void LayoutParameter::removeHolder(Widget* widget) {
    const auto at = std::find(_holders.begin(), _holders.end(), widget);
    if (at != _holders.end()) _holders.erase(at);
}

void LayoutParameter::changed() {
    for (Widget* holder : _holders) holder->layoutParameterChanged();
}

}  // namespace ui
}  // namespace veng
