#include "engine/2d/ProtectedNode.h"

#include <new>

namespace veng {

ProtectedNode* ProtectedNode::create()
{
    auto* node = new (std::nothrow) ProtectedNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

std::string ProtectedNode::getDescription() const
{
    return "<ProtectedNode | Tag = " + std::to_string(_tag) + ">";
}

}  // namespace veng
