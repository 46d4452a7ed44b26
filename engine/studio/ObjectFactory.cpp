/*
 * Keeps a process-wide table from class name to maker function, created on first use with two
 * widget entries already in it; a lookup runs the maker and hands back its object.
 */
#include "engine/studio/ObjectFactory.h"

#include "engine/ui/Layout.h"
#include "engine/ui/Widget.h"

namespace veng {

namespace {

ObjectFactory* s_factory = nullptr;

}  // namespace

ObjectFactory* ObjectFactory::getInstance() {
    if (!s_factory) s_factory = new ObjectFactory();
    return s_factory;
}

void ObjectFactory::destroyInstance() {
    delete s_factory;
    // Nulled so that the next getInstance builds a fresh factory; types registered on the old one
    // are gone.
    s_factory = nullptr;
}

ObjectFactory::ObjectFactory() {
    registerType({"Widget", [] { return static_cast<Ref*>(ui::Widget::create()); }});
    registerType({"Layout", [] { return static_cast<Ref*>(ui::Layout::create()); }});
}

void ObjectFactory::registerType(const TInfo& t) { _typeMap[t._class] = t; }

Ref* ObjectFactory::createObject(const std::string& name) const {
    auto found = _typeMap.find(name);
    // Calling an empty std::function throws, so an entry without a maker is treated like an
    // unknown name.
    return found != _typeMap.end() && found->second._fun ? found->second._fun() : nullptr;
}

}  // namespace veng
