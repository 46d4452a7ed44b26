// The engine's rich-text widget: a list of elements (texts, images and
// custom nodes, each with a tag, a colour and an opacity) that formatText
// places side by side on one line. The stand-in draws nothing: a text
// element is placed as a system-font label, an image as a sprite of its file
// (left out when the file cannot be read) and a custom node as itself.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/base/Vector.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Turns.h"
#include "engine/ui/Widget.h"

namespace veng {
namespace ui {

class RichElement : public Ref {
public:
    enum class Type : int { TEXT = 0, IMAGE = 1, CUSTOM = 2 };

    RichElement() = default;
    bool init(int tag, const Color3B& color, unsigned char opacity);

    Type getType() const { return _type; }
    int getTag() const { return _tag; }
    const Color3B& getColor() const { return _color; }
    unsigned char getOpacity() const { return _opacity; }

protected:
    Type _type = Type::TEXT;
    int _tag = 0;
    Color3B _color;
    unsigned char _opacity = 0;
};

class RichElementText : public RichElement {
public:
    RichElementText() { _type = Type::TEXT; }
    static RichElementText* create(int tag, const Color3B& color, unsigned char opacity,
                                   const std::string& text, const std::string& fontName, float fontSize);
    bool init(int tag, const Color3B& color, unsigned char opacity, const std::string& text,
              const std::string& fontName, float fontSize);

    const std::string& getText() const { return _text; }
    const std::string& getFontName() const { return _fontName; }
    float getFontSize() const { return _fontSize; }

private:
    std::string _text;
    std::string _fontName;
    float _fontSize = 0;
};

class RichElementImage : public RichElement {
public:
    RichElementImage() { _type = Type::IMAGE; }
    static RichElementImage* create(int tag, const Color3B& color, unsigned char opacity,
                                    const std::string& filePath);
    bool init(int tag, const Color3B& color, unsigned char opacity, const std::string& filePath);

    const std::string& getFilePath() const { return _filePath; }

private:
    std::string _filePath;
};

class RichElementCustomNode : public RichElement {
public:
    RichElementCustomNode() { _type = Type::CUSTOM; }
    // A null node is kept as none: the element then places nothing.
    static RichElementCustomNode* create(int tag, const Color3B& color, unsigned char opacity,
                                         Node* customNode);
    bool init(int tag, const Color3B& color, unsigned char opacity, Node* customNode);

    Node* getCustomNode() const { return _customNode; }

private:
    RefPtr<Node> _customNode;
};

class RichText : public Widget {
public:
    // Public so that scripts' "new" can make one.
    RichText();
    ~RichText() override;
    static RichText* create();
    std::string getDescription() const override;

    // Null elements, and indexes outside 0..count, change nothing.
    void insertElement(RichElement* element, int index);
    void pushBackElement(RichElement* element);
    // An index outside the list, or an element not in it, changes nothing.
    void removeElement(int index);
    void removeElement(RichElement* element);
    const Vector<RichElement*>& getElements() const { return _elements; }

    void setVerticalSpace(float space) { _verticalSpace = space; }
    float getVerticalSpace() const { return _verticalSpace; }
    // Places the elements' renderers left to right, in list order, and
    // sizes the widget to hold them (unless it keeps a custom size). A
    // custom node's handler that formats the text again meanwhile overtakes
    // the call; elements it adds or removes count from the next one.
    void formatText();
    // The renderers formatText placed, in order.
    const Vector<Node*>& getElementRenderers() const { return _renderers; }

    void copyClonedState(const Widget& model) override;

protected:
    Widget* createCloneInstance() override;

private:
    Node* rendererOf(RichElement* element);

    Vector<RichElement*> _elements;
    Vector<Node*> _renderers;
    Turns _formats;
    float _verticalSpace = 0;
};

}  // namespace ui
}  // namespace veng
