#include "engine/2d/SpriteBatchNode.h"

#include <new>

namespace veng {

SpriteBatchNode* SpriteBatchNode::create()
{
    auto* node = new (std::nothrow) SpriteBatchNode();
    if (node && node->init()) {
        node->autorelease();
        return node;
    }
    delete node;
    return nullptr;
}

std::string SpriteBatchNode::getDescription() const
{
    return "<SpriteBatchNode>";
}

}  // namespace veng
