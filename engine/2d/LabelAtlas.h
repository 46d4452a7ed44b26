// A label that draws its string from a character atlas: a texture or an
// image file cut into items, the first being `startCharMap`, or a
// configuration file naming them. The stand-in keeps the string (one quad
// per byte to draw) on top of what the atlas node keeps.
#pragma once

#include <string>

#include "engine/2d/AtlasNode.h"

namespace veng {

class LabelAtlas : public AtlasNode {
public:
    static LabelAtlas* create();
    // Null when the map cannot be loaded.
    static LabelAtlas* create(const std::string& string, const std::string& charMapFile, int itemWidth,
                              int itemHeight, int startCharMap);
    static LabelAtlas* create(const std::string& string, const std::string& fntFile);

    LabelAtlas() = default;

    // Each form notes its call in the call recorder, so tests can tell which
    // one a script reached.
    bool initWithString(const std::string& string, const std::string& charMapFile, int itemWidth,
                        int itemHeight, int startCharMap);
    bool initWithString(const std::string& string, Texture2D* texture, int itemWidth, int itemHeight,
                        int startCharMap);
    // The configuration file is a property list this stand-in cannot read:
    // false, keeping the string.
    bool initWithString(const std::string& string, const std::string& fntFile);

    virtual void setString(const std::string& label);
    virtual const std::string& getString() const { return _string; }
    int getMapStartChar() const { return _mapStartChar; }
    void updateAtlasValues() override;

private:
    std::string _string;
    int _mapStartChar = 0;
};

}  // namespace veng
