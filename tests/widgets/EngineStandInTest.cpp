// The stand-in engine classes the widgets stand on: label metrics and fonts,
// colour layers, sprites from image headers, widget hit tests through
// clipping layouts, and the scroll view's container, jumps and scrolls.
#include "WidgetTestSupport.h"

#include "engine/2d/Label.h"
#include "engine/2d/Layer.h"
#include "engine/2d/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "widgets/LinkLabelEx.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

#include "tests/support/Files.h"
#include "tests/support/TempDir.h"

using veng::Label;
namespace ui = veng::ui;

namespace {

// Pins down the layout arithmetic that the widget tests build on: text measures, image sizes,
// clipping and scroll offsets. Most tests run a table of cases through freshly created nodes and
// compare exact values, so a change to one of these rules shows up here before it blurs the widget
// tests. Nodes that need a parent hang from the `scene` of WidgetTest, and the files that fonts
// and images are read from are written to `dir` first.
class EngineStandIn : public WidgetTest {
protected:
    test_support::TempDir dir;
};

// A line is half the font size wide per byte, not per character, and one font size high: "abcd" at
// 10 gives 4 x 5 = 20 by 10. The widest line sets the width and the line count the height, so
// "ab\nabcdef\nc" gives 6 x 5 = 30 by 3 x 10 = 30. Empty text still takes one line's height, a
// zero dimension leaves that axis measured, and a negative font size measures as nothing.
TEST_F(EngineStandIn, LabelMetricsAreFixedPerFontSize) {
    struct Case {
        std::string text;
        float fontSize;
        Size dimensions;
        Size expected;
    };
    const Case cases[] = {
        {"abcd", 10, Size::ZERO, Size(20, 10)},
        {"\xE4\xB8\xAD", 20, Size::ZERO, Size(30, 20)},   // three bytes, three widths
        {"ab\nabcdef\nc", 10, Size::ZERO, Size(30, 30)},  // widest line, three lines
        {"", 16, Size::ZERO, Size(0, 16)},
        {"abcd", 10, Size(100, 0), Size(100, 10)},  // a dimension replaces the measure
        {"abcd", -4, Size::ZERO, Size(0, 0)},
    };
    for (const auto& c : cases) {
        Label* label = Label::createWithSystemFont(c.text, "Arial", c.fontSize, c.dimensions);
        EXPECT_EQ(label->getContentSize(), c.expected) << c.text << " at " << c.fontSize;
    }
}

TEST_F(EngineStandIn, LinkLabelsTakeAFontFileAsTtfAndAnyOtherNameAsSystemFont) {
    // The explicit length of 8 keeps the zero bytes; built from the literal alone, the string
    // would end at its first byte and the file would be empty.
    const std::string ttf = dir.write("font.ttf", std::string("\0\1\0\0rest", 8));
    const std::string otf = dir.write("font.otf", "OTTOrest");
    const std::string junk = dir.write("junk.ttf", "not a font");

    struct Case {
        std::string font;
        bool made;
        bool ttf;
        float size;
    };
    const Case cases[] = {
        {ttf, true, true, 17},  // 17.9 truncated
        {otf, true, true, 17},
        {"Arial", true, false, 17.9f},
        {dir.file("missing.ttf"), true, false, 17.9f},  // not a file: a system font name
        {junk, false, false, 0},                        // a file the engine refuses
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.font);
        LinkLable* lable = LinkLable::create("ab", c.font, 17.9f, Size::ZERO, veng::TextHAlignment::LEFT,
                                             veng::TextVAlignment::TOP);
        LinkLabelEx* labelEx = LinkLabelEx::create("ab", c.font, 17.9f, Size::ZERO,
                                                   veng::TextHAlignment::LEFT, veng::TextVAlignment::TOP);
        // The two classes must agree on each font. A refused file gives null from both, and the
        // loop then moves on before anything is dereferenced.
        ASSERT_EQ(lable != nullptr, c.made);
        ASSERT_EQ(labelEx != nullptr, c.made);
        if (!c.made) continue;
        // The casts give both pointers one type, which the braced list needs to be deduced.
        for (Label* label : {static_cast<Label*>(lable), static_cast<Label*>(labelEx)}) {
            EXPECT_EQ(label->isTTF(), c.ttf);
            EXPECT_EQ(label->getRenderingFontSize(), c.size);
            EXPECT_EQ(label->getString(), "ab");
        }
    }

    // A rich text item with a refused font is skipped, not a hang or a crash.
    RichTextUI* view = RichTextUI::create(Size(100, 100));
    scene->addChild(view);
    view->insertElement(RichItemText::create(0, Color4B::WHITE, 255, "text", junk.c_str(), 10));
    EXPECT_TRUE(view->getLines().empty());
}

TEST_F(EngineStandIn, ColourLayersKeepColourOpacityAndSize) {
    veng::LayerColor* layer = veng::LayerColor::create(Color4B(1, 2, 3, 4), 80, 2);
    EXPECT_EQ(layer->getColor4B(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(layer->getContentSize(), Size(80, 2));
    // A second init on a live layer replaces both the colour and the size from its creation.
    EXPECT_TRUE(layer->initWithColor(Color4B(9, 8, 7, 6), 40, 3));
    EXPECT_EQ(layer->getColor4B(), Color4B(9, 8, 7, 6));
    EXPECT_EQ(layer->getContentSize(), Size(40, 3));
    // Without a size the layer is 960 x 540; without a colour all four channels are zero, so it is
    // fully transparent.
    EXPECT_EQ(veng::LayerColor::create(Color4B(1, 1, 1, 1))->getContentSize(), Size(960, 540));
    EXPECT_EQ(veng::LayerColor::create()->getColor4B(), Color4B(0, 0, 0, 0));
}

TEST_F(EngineStandIn, SpritesTakeTheirSizeFromTheImageHeader) {
    const std::string png = dir.write("face.png", test_support::pngImage(24, 18));
    const std::string bad = dir.write("face.bin", "GIF89a...");
    veng::Sprite* sprite = veng::Sprite::create(png);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getContentSize(), Size(24, 18));
    // Null is the answer for a file that exists but holds no usable image, for a missing file and
    // for an empty path alike, so callers have to check.
    EXPECT_EQ(veng::Sprite::create(bad), nullptr);
    EXPECT_EQ(veng::Sprite::create(dir.file("none.png")), nullptr);
    EXPECT_EQ(veng::Sprite::create(""), nullptr);

    // Image items become sprites in the view; one that cannot load is skipped.
    RichTextUI* view = RichTextUI::create(Size(100, 100));
    scene->addChild(view);
    view->insertElement(RichItemImage::create(0, Color4B::WHITE, 255, png.c_str()));
    view->insertElement(RichItemImage::create(0, Color4B::WHITE, 255, bad.c_str()));
    // Two images went in and one line with one node came out; these are assertions because the
    // next line indexes into both.
    ASSERT_EQ(view->getLines().size(), 1u);
    ASSERT_EQ(view->getLines()[0].size(), 1);
    EXPECT_EQ(view->getLines()[0].at(0)->getContentSize(), Size(24, 18));
    // 100 wide less the 24 of the loaded image; the refused one takes up no width.
    EXPECT_EQ(view->getRemainingWidth(), 76);
}

TEST_F(EngineStandIn, WidgetHitTestsFollowTheNearestClippingLayouts) {
    // outer clips (0..200, 0..200); inner at (100, 100) 200 x 200, clipping
    // as the case says; a widget 50 x 50 at (50, 50) of inner (world 150..200).
    struct Case {
        // In world coordinates, the frame both checks take.
        Vec2 point;
        bool innerClips;
        bool hit;
        bool inClippingParents;
    };
    const Case cases[] = {
        {Vec2(160, 160), false, true, true},
        {Vec2(160, 160), true, true, true},
        {Vec2(199, 199), true, true, true},
        {Vec2(210, 160), false, false, false},  // outside the widget and the outer layout
        {Vec2(90, 90), true, false, false},     // inside outer, outside inner
        {Vec2(90, 90), false, false, true},     // no inner clipping: only outer decides
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << "," << c.point.y << " inner clips " << c.innerClips);
        ui::Layout* outer = ui::Layout::create();
        outer->setContentSize(Size(200, 200));
        outer->setClippingEnabled(true);
        ui::Layout* inner = ui::Layout::create();
        inner->setContentSize(Size(200, 200));
        inner->setPosition(Vec2(100, 100));
        inner->setClippingEnabled(c.innerClips);
        ui::Widget* widget = ui::Widget::create();
        widget->setContentSize(Size(50, 50));
        // With the anchor at the lower left corner, the position is that corner: 100 + 50 puts the
        // widget at 150..200 on both axes.
        widget->setAnchorPoint(Vec2::ZERO);
        widget->setPosition(Vec2(50, 50));
        outer->addChild(inner);
        inner->addChild(widget);
        // The tree is complete and in the scene before the checks, since both depend on the
        // parents' positions.
        scene->addChild(outer);
        EXPECT_EQ(widget->hitTest(c.point), c.hit);
        // Asked separately from the hit: (90, 90) misses the widget in both rows, yet the answer
        // here changes with the inner layout's clipping.
        EXPECT_EQ(widget->isClippingParentContainsPoint(c.point), c.inClippingParents);
        outer->removeFromParent();
    }
}

TEST_F(EngineStandIn, ScrollViewMovesItsInnerContainer) {
    ui::ScrollView* view = ui::ScrollView::create();
    view->setContentSize(Size(100, 200));
    scene->addChild(view);
    EXPECT_EQ(view->getDirection(), ui::ScrollView::Direction::VERTICAL);
    EXPECT_TRUE(view->isClippingEnabled());
    // Each axis is raised to the view's own size, so 50 x 50 becomes 100 x 200.
    view->setInnerContainerSize(Size(50, 50));  // never smaller than the view
    EXPECT_EQ(view->getInnerContainerSize(), Size(100, 200));
    // 1000 high in a view of 200 leaves 800 of travel: the container's y runs from -800 at the top
    // to 0 at the bottom. The jumps and scrolls below rest on this.
    view->setInnerContainerSize(Size(100, 1000));

    auto* child = veng::Node::create();
    view->addChild(child, 1, 7);
    // Children given to the view land in the inner container, while lookups and counts on the view
    // still find them.
    EXPECT_EQ(child->getParent(), view->getInnerContainer());
    EXPECT_EQ(view->getChildByTag(7), child);
    EXPECT_EQ(view->getChildrenCount(), 1);

    struct Jump {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing.
        void (*go)(ui::ScrollView*);
        float y;
    };
    // The percentage counts down from the top: y = -800 x (1 - percent / 100), so 30 gives -560.
    // Above 100 it is held at the bottom.
    const Jump jumps[] = {
        {"top", [](ui::ScrollView* v) { v->jumpToTop(); }, -800},
        {"bottom", [](ui::ScrollView* v) { v->jumpToBottom(); }, 0},
        {"30 percent", [](ui::ScrollView* v) { v->jumpToPercentVertical(30); }, -560},
        {"beyond 100 percent", [](ui::ScrollView* v) { v->jumpToPercentVertical(150); }, 0},
    };
    for (const auto& j : jumps) {
        j.go(view);
        EXPECT_EQ(view->getInnerContainer()->getPositionY(), j.y) << j.what;
    }

    view->jumpToTop();
    // 50 percent is y -400, reached from -800 in one second. With the last argument false the
    // speed is even, so half the time covers half the way, to -600.
    view->scrollToPercentVertical(50, 1.0f, false);
    EXPECT_TRUE(view->isAutoScrolling());
    view->update(0.5f);
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionY(), -600);
    // The updates now add up to 1.1 s, past the end: the container stops exactly on its
    // destination instead of overshooting, and the scroll is over.
    view->update(0.6f);
    EXPECT_FALSE(view->isAutoScrolling());
    EXPECT_FLOAT_EQ(view->getInnerContainer()->getPositionY(), -400);

    // Only the content goes; the container itself stays, so the view can be filled again.
    view->removeAllChildren();
    EXPECT_EQ(view->getChildrenCount(), 0);
    EXPECT_NE(view->getInnerContainer(), nullptr);
}

}  // namespace
