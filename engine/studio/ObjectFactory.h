// Makes engine objects by class name: the editor readers' way from a class
// name in a file to an object. The widget classes of the UI module are
// registered from the start; readers of custom classes register their own.
#pragma once

#include <functional>
#include <map>
#include <string>

namespace veng {

class Ref;

class ObjectFactory {
public:
    // A class name with the function that makes an object of it.
    struct TInfo {
        std::string _class;
        std::function<Ref*()> _fun;
    };

    static ObjectFactory* getInstance();
    static void destroyInstance();

    // Registers the type, replacing one of the same name.
    void registerType(const TInfo& t);
    // A new object of the named class, or null for a class not registered
    // (or a function that makes none).
    Ref* createObject(const std::string& name) const;

private:
    ObjectFactory();

    std::map<std::string, TInfo> _typeMap;
};

}  // namespace veng
