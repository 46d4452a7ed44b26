/*
 * Ties the node loader library's lifetime to RefSingleton, which supplies and destroys the shared
 * instance.
 */
#include "engine/builder/NodeLoaderLibrary.h"

#include "engine/base/RefSingleton.h"

namespace veng {

NodeLoaderLibrary* NodeLoaderLibrary::getInstance() { return RefSingleton<NodeLoaderLibrary>::get(); }

void NodeLoaderLibrary::destroyInstance() { RefSingleton<NodeLoaderLibrary>::destroy(); }

}  // namespace veng
