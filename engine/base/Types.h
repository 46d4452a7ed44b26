// Colours and blend functions.
#pragma once

#include <cstdint>

namespace veng {

// Declared ahead because the colour types convert into each other; conversions that read a later
// type's members are defined below, once that type is complete.
struct Color4B;
struct Color4F;

struct Color3B {
    uint8_t r = 0, g = 0, b = 0;

    constexpr Color3B() = default;
    constexpr Color3B(uint8_t rr, uint8_t gg, uint8_t bb) : r(rr), g(gg), b(bb) {}
    explicit Color3B(const Color4B& c);
    explicit Color3B(const Color4F& c);

    bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    bool operator!=(const Color3B& o) const { return !(*this == o); }

    static const Color3B WHITE, YELLOW, BLUE, GREEN, RED, MAGENTA, BLACK, ORANGE, GRAY;
};

// The default is transparent black (alpha 0), while a colour converted from Color3B is opaque
// unless told otherwise.
struct Color4B {
    uint8_t r = 0, g = 0, b = 0, a = 0;

    constexpr Color4B() = default;
    constexpr Color4B(uint8_t rr, uint8_t gg, uint8_t bb, uint8_t aa) : r(rr), g(gg), b(bb), a(aa) {}
    explicit Color4B(const Color3B& c, uint8_t aa = 255) : r(c.r), g(c.g), b(c.b), a(aa) {}
    explicit Color4B(const Color4F& c);

    bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4B& o) const { return !(*this == o); }

    static const Color4B WHITE, BLACK;
};

struct Color4F {
    float r = 0, g = 0, b = 0, a = 0;

    constexpr Color4F() = default;
    constexpr Color4F(float rr, float gg, float bb, float aa) : r(rr), g(gg), b(bb), a(aa) {}
    // Scales 0..255 to 0..1, so 255 gives exactly 1; alpha is passed separately and is already in
    // the 0..1 scale.
    explicit Color4F(const Color3B& c, float aa = 1.0f)
        : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(aa) {}
    explicit Color4F(const Color4B& c) : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f) {}

    // Compares floats exactly: 127 converted from a byte is about 0.498 and does not equal 0.5.
    bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color4F& o) const { return !(*this == o); }

    static const Color4F WHITE, BLACK;
};

// Drops the alpha without multiplying it into the colour.
inline Color3B::Color3B(const Color4B& c) : r(c.r), g(c.g), b(c.b) {}
// The cast cuts the fraction off instead of rounding: 0.5 * 255 is 127.5 and gives 127. Nothing
// clamps here, so components must lie within 0..1.
inline Color3B::Color3B(const Color4F& c)
    : r(static_cast<uint8_t>(c.r * 255)),
      g(static_cast<uint8_t>(c.g * 255)),
      b(static_cast<uint8_t>(c.b * 255)) {}
inline Color4B::Color4B(const Color4F& c)
    : r(static_cast<uint8_t>(c.r * 255)),
      g(static_cast<uint8_t>(c.g * 255)),
      b(static_cast<uint8_t>(c.b * 255)),
      a(static_cast<uint8_t>(c.a * 255)) {}

// OpenGL blend factors (GLenum values kept as plain integers).
struct BlendFunc {
    // The defaults are the same pair as ALPHA_PREMULTIPLIED, so a BlendFunc left unset expects
    // colours already multiplied by their alpha.
    unsigned int src = 1;      // GL_ONE
    unsigned int dst = 0x303;  // GL_ONE_MINUS_SRC_ALPHA

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }

    static const BlendFunc DISABLE, ALPHA_PREMULTIPLIED, ALPHA_NON_PREMULTIPLIED, ADDITIVE;
};

}  // namespace veng
