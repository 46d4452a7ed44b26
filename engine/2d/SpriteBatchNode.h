// A node that batches the drawing of its sprite children. The stand-in draws
// nothing, so it is a plain node that exists as the base of Label.
#pragma once

#include "engine/2d/Node.h"

namespace veng {

class SpriteBatchNode : public Node {
public:
    static SpriteBatchNode* create();
    std::string getDescription() const override;

protected:
    SpriteBatchNode() = default;
};

}  // namespace veng
