#include "engine/ui/LayoutComponent.h"

#include <new>

#include "engine/2d/Node.h"
#include "engine/base/CallObserver.h"

namespace veng {
namespace ui {

const char* const LayoutComponent::kComponentName = LayoutRefreshing::kName;

LayoutComponent* LayoutComponent::create() {
    auto* component = new (std::nothrow) LayoutComponent();
    if (component && component->init()) {
        component->autorelease();
        return component;
    }
    delete component;
    return nullptr;
}

LayoutComponent* LayoutComponent::bindLayoutComponent(Node* node) {
    if (!node) return nullptr;
    if (auto* kept = dynamic_cast<LayoutComponent*>(node->getComponent(kComponentName))) return kept;
    LayoutComponent* component = create();
    if (component && node->addComponent(component)) return component;
    return nullptr;
}

void LayoutComponent::refreshLayout() { noteCall("LayoutComponent::refreshLayout"); }

}  // namespace ui
}  // namespace veng
