// Text drawn from a character map (a file of equal cells starting at a given
// character). The stand-in keeps the text and the map's properties; an
// adapting text is as many items wide as it has characters, one item high
// (nothing while its map cannot be read).
#pragma once

#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace veng {
namespace ui {

class TextAtlas : public Widget {
public:
    // A text adapts to its items from the start.
    TextAtlas();
    static TextAtlas* create();
    static TextAtlas* create(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                             int itemHeight, const std::string& startCharMap);
    static Ref* createInstance();
    std::string getDescription() const override;

    void setProperty(const std::string& stringValue, const std::string& charMapFile, int itemWidth,
                     int itemHeight, const std::string& startCharMap);
    void setString(const std::string& value);
    const std::string& getString() const { return _text; }
    int getStringLength() const;
    void adaptRenderers();
    const std::string& getCharMapFile() const { return _charMap.getName(); }
    Size getVirtualRendererSize() const override;
    int getItemWidth() const { return _itemWidth; }
    int getItemHeight() const { return _itemHeight; }
    const std::string& getStartCharMap() const { return _startCharMap; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    std::string _text;
    WidgetImage _charMap;
    int _itemWidth = 0;
    int _itemHeight = 0;
    std::string _startCharMap;
};

}  // namespace ui
}  // namespace veng
