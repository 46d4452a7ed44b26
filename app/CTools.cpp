/*
 * Gives scripts the machine's network address, read once and then remembered, and passes cursor
 * changes to the director's view.
 */
#include "app/CTools.h"

#include "engine/veng.h"
#include "platform/MacAddress.h"

namespace {
std::string& cachedMacAddress() {
    static std::string text;
    return text;
}
}  // namespace

const std::string& CTools::getMacAddress() {
    std::string& cache = cachedMacAddress();
    if (cache.empty()) cache = platform::firstEthernetAddress(platform::listNetworkAdapters());
    return cache;
}

void CTools::setSystemCursor(int kind) {
    // The cast gives null when there is no view or it is of another type, and the request is then
    // ignored.
    auto* view = dynamic_cast<veng::GLViewImpl*>(veng::Director::getInstance()->getOpenGLView());
    if (view) view->setStanderCursor(kind);
}

void CTools::clearCache() { cachedMacAddress().clear(); }
