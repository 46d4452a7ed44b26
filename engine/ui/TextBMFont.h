// Text in a bitmap font file. The stand-in keeps the text and the file name.
#pragma once

#include <string>

#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class TextBMFont : public Widget {
public:
    TextBMFont() = default;
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& filename);
    static Ref* createInstance();
    std::string getDescription() const override;

    void setFntFile(const std::string& fileName);
    const std::string& getFntFile() const { return _fntFile; }
    void setString(const std::string& value) { _text = value; }
    const std::string& getString() const { return _text; }
    int getStringLength() const;

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    std::string _text;
    std::string _fntFile;
};

}  // namespace ui
}  // namespace veng
