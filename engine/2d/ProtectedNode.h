// A node with a second list of children that scripts' child operations do
// not see. The stand-in keeps the class as the base of the widgets; widgets
// that own inner nodes keep them as ordinary children and hide them through
// the virtual child operations instead.
#pragma once

#include "engine/2d/Node.h"

namespace veng {

class ProtectedNode : public Node {
public:
    static ProtectedNode* create();
    std::string getDescription() const override;

protected:
    ProtectedNode() = default;
};

}  // namespace veng
