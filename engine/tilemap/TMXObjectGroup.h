// A named group of map objects: a position offset, the group's properties,
// and its objects, each a string-keyed map of its attributes and
// properties.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"
#include "engine/base/Value.h"

namespace veng {

class TMXObjectGroup : public Ref {
public:
    TMXObjectGroup() = default;

    // A property the group lacks gives a value without type.
    Value getProperty(const std::string& propertyName) const;
    // The first object whose "name" is `objectName`; an empty map when none is.
    ValueMap getObject(const std::string& objectName) const;

    const std::string& getGroupName() const { return _groupName; }
    void setGroupName(const std::string& groupName) { _groupName = groupName; }
    const Vec2& getPositionOffset() const { return _positionOffset; }
    void setPositionOffset(const Vec2& offset) { _positionOffset = offset; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    ValueVector& getObjects() { return _objects; }
    void setObjects(const ValueVector& objects) { _objects = objects; }

private:
    std::string _groupName;
    Vec2 _positionOffset;
    ValueMap _properties;
    ValueVector _objects;
};

}  // namespace veng
