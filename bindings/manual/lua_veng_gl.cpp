/*
 * Lets Lua scripts call OpenGL: checked Lua arguments become OpenGL calls, and what those give
 * back becomes Lua numbers, booleans, strings or tables. A typical wrapper tests its arguments,
 * passes the extension entry it needs to `require`, copies a script table into a temporary array
 * and only then calls; functions of OpenGL 1.1 skip the `require` step. Where a script's table
 * length and the amount GL reads are separate numbers, the array covers both, so a short table is
 * padded with zeros. The state the wrappers share lives in the current OpenGL context: pixel-store
 * settings decide how large a rectangle's buffer is, and buffer bindings decide how a draw or
 * attribute call takes its pointer. Families that differ only in entry and value count are
 * templates over the address of GLEW's function pointer, which is constant although the pointer
 * itself is filled at run time.
 */
#include "bindings/manual/lua_veng_gl.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <tuple>
#include <utility>

#include <tolua++.h>

#include "bindings/auto/gl/functions.h"
#include "bindings/manual/lua_veng_gl_support.h"
#include "engine/renderer/GLStateCache.h"

using binding::ToluaArgs;

namespace gl_module {

namespace {

// A number an OpenGL enum stands for, in a table of such pairs.
struct EnumValue {
    GLenum name;
    // Has to be above 0 in every row, because `value_of` gives 0 for a name that is not listed.
    std::size_t value;
};

// The value of `name` in the table; 0 when the table does not hold it.
template <std::size_t N>
constexpr std::size_t value_of(const EnumValue (&table)[N], GLenum name) {
    // A linear search that stops at the first match, so a name listed twice would take its earlier
    // row.
    for (const EnumValue& entry : table)
        if (entry.name == name) return entry.value;
    return 0;
}

// Bytes a pixel of a packed type takes, whatever the format.
constexpr EnumValue kPackedPixelBytes[] = {
    {GL_UNSIGNED_BYTE_3_3_2, 1},      {GL_UNSIGNED_BYTE_2_3_3_REV, 1},
    {GL_UNSIGNED_SHORT_5_6_5, 2},     {GL_UNSIGNED_SHORT_5_6_5_REV, 2},
    {GL_UNSIGNED_SHORT_4_4_4_4, 2},   {GL_UNSIGNED_SHORT_4_4_4_4_REV, 2},
    {GL_UNSIGNED_SHORT_5_5_5_1, 2},   {GL_UNSIGNED_SHORT_1_5_5_5_REV, 2},
    {GL_UNSIGNED_INT_8_8_8_8, 4},     {GL_UNSIGNED_INT_8_8_8_8_REV, 4},
    {GL_UNSIGNED_INT_10_10_10_2, 4},  {GL_UNSIGNED_INT_2_10_10_10_REV, 4},
    {GL_UNSIGNED_INT_24_8, 4},        {GL_UNSIGNED_INT_10F_11F_11F_REV, 4},
    {GL_UNSIGNED_INT_5_9_9_9_REV, 4}, {GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8},
};

// Bytes one component of a type takes.
constexpr EnumValue kComponentBytes[] = {
    {GL_UNSIGNED_BYTE, 1}, {GL_BYTE, 1}, {GL_UNSIGNED_SHORT, 2}, {GL_SHORT, 2}, {GL_HALF_FLOAT, 2},
    {GL_UNSIGNED_INT, 4},  {GL_INT, 4},  {GL_FLOAT, 4},
};

// Components a pixel of a format has.
constexpr EnumValue kComponents[] = {
    {GL_RED, 1},           {GL_GREEN, 1},           {GL_BLUE, 1},          {GL_ALPHA, 1},
    {GL_LUMINANCE, 1},     {GL_RED_INTEGER, 1},     {GL_GREEN_INTEGER, 1}, {GL_BLUE_INTEGER, 1},
    {GL_ALPHA_INTEGER, 1}, {GL_DEPTH_COMPONENT, 1}, {GL_STENCIL_INDEX, 1}, {GL_RG, 2},
    {GL_RG_INTEGER, 2},    {GL_LUMINANCE_ALPHA, 2}, {GL_DEPTH_STENCIL, 2}, {GL_RGB, 3},
    {GL_BGR, 3},           {GL_RGB_INTEGER, 3},     {GL_BGR_INTEGER, 3},   {GL_RGBA, 4},
    {GL_BGRA, 4},          {GL_RGBA_INTEGER, 4},    {GL_BGRA_INTEGER, 4},
};

// Bytes a pixel of the format and type takes; 16 when either is unknown.
std::size_t pixel_bytes(GLenum format, GLenum type) {
    // The packed types go first because one such value holds the whole pixel: GL_RGB with
    // GL_UNSIGNED_SHORT_5_6_5 takes 2 bytes, and the 3 components of GL_RGB must not multiply
    // that.
    if (std::size_t packed = value_of(kPackedPixelBytes, type)) return packed;
    const std::size_t n = value_of(kComponents, format);
    const std::size_t size = value_of(kComponentBytes, type);
    // 16 is the largest product the tables can give, 4 components of 4 bytes, so an unlisted pair
    // is sized like the largest listed one. GL_RGB with GL_UNSIGNED_BYTE gives 3 * 1 = 3.
    return n && size ? n * size : 16;
}

}  // namespace

// Upper bound of the bytes GL touches for a rectangle under the context's current pixel-store
// settings, so it has to be asked right before the transfer, with no change of those settings in
// between. `pack` picks the settings for reading pixels back, otherwise those for uploads.
// Example: 3 x 2 pixels of GL_RGB and GL_UNSIGNED_BYTE at alignment 4 have rows of 9 bytes padded
// to 12, which gives 2 * 12 + 9 = 33, while GL touches 12 + 9 = 21.
std::size_t pixel_rectangle_bytes(bool pack, GLint width, GLint height, GLenum format, GLenum type) {
    // GL transfers no pixels for an empty size and rejects a negative one; returning here also
    // keeps a negative number out of the unsigned arithmetic below.
    if (width <= 0 || height <= 0) return 0;
    // OpenGL's own defaults, which stay in place if a query below writes nothing.
    GLint alignment = 4, rowLength = 0, skipRows = 0, skipPixels = 0;
    glGetIntegerv(pack ? GL_PACK_ALIGNMENT : GL_UNPACK_ALIGNMENT, &alignment);
    glGetIntegerv(pack ? GL_PACK_ROW_LENGTH : GL_UNPACK_ROW_LENGTH, &rowLength);
    glGetIntegerv(pack ? GL_PACK_SKIP_ROWS : GL_UNPACK_SKIP_ROWS, &skipRows);
    glGetIntegerv(pack ? GL_PACK_SKIP_PIXELS : GL_UNPACK_SKIP_PIXELS, &skipPixels);
    const std::uint64_t bpp = pixel_bytes(format, type);
    const std::uint64_t align = alignment > 0 ? static_cast<std::uint64_t>(alignment) : 1;
    // A row length above 0 replaces the width as the distance between rows; 0 means the rows are
    // as long as the rectangle is wide.
    const std::uint64_t rowPixels = static_cast<std::uint64_t>(rowLength > 0 ? rowLength : width);
    // Rounds the row up to a multiple of the alignment: 9 bytes at alignment 4 become (9 + 3) / 4
    // * 4 = 12, and 12 stays 12.
    const std::uint64_t stride = (rowPixels * bpp + align - 1) / align * align;
    // Skipped rows lie in front of the rectangle in the same memory, so they count as full rows.
    const std::uint64_t rows = static_cast<std::uint64_t>(height) + (skipRows > 0 ? skipRows : 0);
    // Pixels skipped at the start of a row push its end further out, possibly past the stride;
    // this extra piece covers the end of the last row.
    const std::uint64_t tail = (static_cast<std::uint64_t>(width) + (skipPixels > 0 ? skipPixels : 0)) * bpp;
    // Every factor is below 2^32, so the sum fits in 64 bits.
    const std::uint64_t total = rows * stride + tail;
    // Where size_t has 32 bits, a plain cast would wrap a huge total to a small number and the
    // buffer would come out too short.
    return total > SIZE_MAX ? SIZE_MAX : static_cast<std::size_t>(total);
}

}  // namespace gl_module

// Cuts the text at spaces and commas into names. "a b" gives "a" and "b"; a separator at the very
// end adds no empty name, because the jump by 2 then passes `length` and ends the loop. Null text
// gives no names, while a text of length 0 gives one empty name.
std::vector<std::string> lua_veng_gl_split_extensions(const char* text, size_t length) {
    std::vector<std::string> names;
    if (!text) return names;
    size_t start = 0;
    size_t i = 0;
    while (i <= length) {
        // The end counts as a separator, so the last name is stored too; testing `i == length`
        // first keeps `text[length]` from being read.
        if (i == length || text[i] == ' ' || text[i] == ',') {
            // `start` is the first character after the previous separator, so the name leaves both
            // separators out.
            names.emplace_back(text + start, i - start);
            start = i + 1;
            i += 2;  // the character after a split is never a separator
        } else {
            ++i;
        }
    }
    return names;
}

// The functions of the table "gl" (bindings/auto/gl/functions.bind) and
// what they share.
namespace gl_module {

// Tests of a wrapper's arguments, named after its OpenGL function.
ToluaArgs args_of(lua_State* L, const char* glFunction) { return ToluaArgs::module_function(L, glFunction); }

using binding::tolua_bool;
using binding::tolua_number;
using luaconv::narrow;

// Lua would push nil for a null pointer; the empty string keeps the result a string for the
// script.
int push_text(lua_State* L, const char* text) {
    lua_pushstring(L, text ? text : "");
    return 1;
}

// ---- extensions ----

int getSupportedExtensions(lua_State* L) {
    args_of(L, "glGetSupportedExtensions").check();
    const char* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Created before the null test, so a context that reports no extension string still gives the
    // script an empty table rather than nothing.
    lua_newtable(L);
    if (!text) return 1;
    const std::vector<std::string> names = lua_veng_gl_split_extensions(text, std::strlen(text));
    for (size_t i = 0; i < names.size(); ++i) {
        lua_pushlstring(L, names[i].data(), names[i].size());
        // Lua arrays start at 1; the table sits at -2 because the name just pushed is on top, and
        // the call pops that name.
        lua_rawseti(L, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// ---- buffers ----

// The floats of a buffer upload: the table length at `lengthAt`, the table
// after it. GL gets exactly the length's floats, however long the table is.
struct BufferFloats {
    // Owns the floats for as long as the struct lives, so the struct has to outlive the GL call
    // that reads them.
    TemporaryArray<GLfloat> values;
    // Bytes, not floats: a length of 6 gives 24.
    GLsizeiptr bytes;
};

// Passes 0 as the minimum size, since GL is told the byte count of this very length and cannot
// read beyond it.
BufferFloats buffer_floats(lua_State* L, int lengthAt) {
    const size_t length = length_of(tolua_number<std::int32_t>(L, lengthAt));
    return {table_values<GLfloat>(L, lengthAt + 1, length, 0, narrow<GLfloat>),
            static_cast<GLsizeiptr>(length * sizeof(GLfloat))};
}

// Lua arguments: target, length, table, usage. The length comes before the table, so the usage is
// argument 4 although it is the last parameter of the OpenGL function as well.
int bufferData(lua_State* L) {
    args_of(L, "glBufferData").number().number().table().number().check();
    require(L, glBufferData, "glBufferData");
    const BufferFloats data = buffer_floats(L, 2);
    // Without an array nothing is uploaded and the script gets no result; the buffer object keeps
    // its contents.
    if (!data.values) return 0;
    glBufferData(tolua_number<std::uint32_t>(L, 1), data.bytes, data.values.get(),
                 tolua_number<std::uint32_t>(L, 4));
    return 0;
}

// The offset counts floats, as the length does.
int bufferSubData(lua_State* L) {
    args_of(L, "glBufferSubData").number().number().number().table().check();
    require(L, glBufferSubData, "glBufferSubData");
    const BufferFloats data = buffer_floats(L, 3);
    if (!data.values) return 0;
    // Widened before the multiplication, so a large float offset does not overflow 32 bits where
    // GLintptr has 64. Offset 3 becomes byte 12.
    const GLintptr offset =
        static_cast<GLintptr>(tolua_number<std::int32_t>(L, 2)) * static_cast<GLintptr>(sizeof(GLfloat));
    glBufferSubData(tolua_number<std::uint32_t>(L, 1), offset, data.bytes, data.values.get());
    return 0;
}

// ---- object names ----

template <void (**Gen)(GLsizei, GLuint*)>
int generate(lua_State* L, const char* glFunction, bool takesUnusedNumber) {
    ToluaArgs args = args_of(L, glFunction);
    // The number has to be there for the check to pass, but its value is not read.
    if (takesUnusedNumber) args.number();
    args.check();
    require(L, *Gen, glFunction);
    // Stays 0 when GL generates nothing, and 0 is a name GL does not hand out, so a script can
    // tell failure by it.
    GLuint name = 0;
    (*Gen)(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

// GL takes an array of names, so the single name is kept in a local and passed by address with a
// count of 1. GL silently ignores 0 and names it does not know.
template <void (**Delete)(GLsizei, const GLuint*)>
int delete_named(lua_State* L, const char* glFunction) {
    args_of(L, glFunction).number().check();
    require(L, *Delete, glFunction);
    const GLuint name = tolua_number<std::uint32_t>(L, 1);
    (*Delete)(1, &name);
    return 0;
}

int createBuffer(lua_State* L) { return generate<&__glewGenBuffers>(L, "glGenBuffers", false); }
int createFramebuffer(lua_State* L) { return generate<&__glewGenFramebuffers>(L, "glGenFramebuffers", true); }
int createRenderbuffer(lua_State* L) {
    return generate<&__glewGenRenderbuffers>(L, "glGenRenderbuffers", true);
}
int deleteBuffer(lua_State* L) { return delete_named<&__glewDeleteBuffers>(L, "glDeleteBuffers"); }
int deleteFramebuffer(lua_State* L) {
    return delete_named<&__glewDeleteFramebuffers>(L, "glDeleteFramebuffers");
}
int deleteRenderbuffer(lua_State* L) {
    return delete_named<&__glewDeleteRenderbuffers>(L, "glDeleteRenderbuffers");
}

// Textures are OpenGL 1.1: called directly.
int createTexture(lua_State* L) {
    args_of(L, "glGenTextures").check();
    GLuint name = 0;
    glGenTextures(1, &name);
    lua_pushnumber(L, name);
    return 1;
}

int deleteTexture(lua_State* L) {
    args_of(L, "glDeleteTextures").number().check();
    const GLuint name = tolua_number<std::uint32_t>(L, 1);
    glDeleteTextures(1, &name);
    return 0;
}

int createProgram(lua_State* L) {
    args_of(L, "glCreateProgram").check();
    require(L, glCreateProgram, "glCreateProgram");
    // GL gives 0 when it cannot create the program, and the script receives that 0 as it is.
    lua_pushnumber(L, glCreateProgram());
    return 1;
}

int createShader(lua_State* L) {
    args_of(L, "glCreateShader").number().check();
    require(L, glCreateShader, "glCreateShader");
    // 0 reaches the script when the type is not one GL accepts.
    lua_pushnumber(L, glCreateShader(tolua_number<std::uint32_t>(L, 1)));
    return 1;
}

int checkFramebufferStatus(lua_State* L) {
    args_of(L, "glCheckFramebufferStatus").number().check();
    require(L, glCheckFramebufferStatus, "glCheckFramebufferStatus");
    lua_pushnumber(L, glCheckFramebufferStatus(tolua_number<std::uint32_t>(L, 1)));
    return 1;
}

// ---- compressed images: the data stays bytes ----

// The image of a compressed upload: the image size at `sizeAt`, then the
// table length and the table; the buffer holds at least the size GL reads.
gl_module::TemporaryArray<GLubyte> compressed_image(lua_State* L, int sizeAt) {
    // The two sizes do different jobs: the one at `sizeAt + 1` says how many table entries to
    // read, the one at `sizeAt` how many bytes GL will read. A negative image size counts as 0 for
    // the array only; GL still receives the negative number.
    return table_values<GLubyte>(L, sizeAt + 2, length_of(tolua_number<std::int32_t>(L, sizeAt + 1)),
                                 static_cast<size_t>(std::max(tolua_number<std::int32_t>(L, sizeAt), 0)),
                                 narrow<GLubyte>);
}

// Expands to one `Param` read for each OpenGL parameter before the image, each converted to that
// parameter's own type. Index 0 reads Lua argument 1, and the image pointer goes in last.
template <class R, class... A, std::size_t... I>
void call_with_image(lua_State* L, R (*function)(A...), const GLubyte* image, std::index_sequence<I...>) {
    function(Param<std::tuple_element_t<I, std::tuple<A...>>>::read(L, static_cast<int>(I) + 1)..., image);
}

// A compressed upload takes the OpenGL function's parameters up to the image
// size, then the table's length and the table in place of the data.
template <class R, class... A>
int compressed_upload(lua_State* L, R (*function)(A...), const char* glFunction) {
    // The image size is the last parameter but one. glCompressedTexImage2D has 8 parameters, so
    // its size is argument 7, the table's length 8 and the table 9.
    constexpr int sizeAt = static_cast<int>(sizeof...(A)) - 1;
    args_of(L, glFunction).numbers(sizeAt + 1).table().check();
    require(L, function, glFunction);
    const auto image = compressed_image(L, sizeAt);
    if (!image) return 0;
    // One index fewer than there are parameters, since the data pointer comes from `image` and not
    // from the Lua stack.
    call_with_image(L, function, image.get(), std::make_index_sequence<sizeof...(A) - 1>{});
    return 0;
}

int compressedTexImage2D(lua_State* L) {
    return compressed_upload(L, glCompressedTexImage2D, "glCompressedTexImage2D");
}

int compressedTexSubImage2D(lua_State* L) {
    return compressed_upload(L, glCompressedTexSubImage2D, "glCompressedTexSubImage2D");
}

// ---- drawing ----

template <class Index, class Convert>
void draw_indices(lua_State* L, GLenum mode, GLsizei count, GLenum type, size_t length, Convert convert) {
    // GL reads `count` indices: entries past the script's are 0.
    const auto indices = table_values<Index>(L, 5, length, static_cast<size_t>(std::max(count, 0)), convert);
    // The array lives until the function returns, which is long enough: with client-side indices
    // GL reads them during the draw call.
    if (!indices) return;
    glDrawElements(mode, count, type, indices.get());
}

// Lua arguments: mode, count, type, length and, if there are indices to pass, their table. Length
// 0 with an element buffer bound draws from that buffer; otherwise the table is copied into an
// array of the index type.
int drawElements(lua_State* L) {
    args_of(L, "glDrawElements").numbers(4).optional_table().check();
    const GLenum mode = tolua_number<std::uint32_t>(L, 1);
    const GLsizei count = tolua_number<std::int32_t>(L, 2);
    const GLenum type = tolua_number<std::uint32_t>(L, 3);
    const size_t length = length_of(tolua_number<std::int32_t>(L, 4));
    // The type decides how wide the copied indices are, so any other one ends here without a draw
    // and without a GL error being set.
    if (type != GL_UNSIGNED_BYTE && type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT) return 0;
    if (length == 0) {
        GLint elementBuffer = 0;
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &elementBuffer);
        // Offset 0 of the bound element buffer. Without one a null pointer
        // would be read as client memory: zero indices are drawn instead.
        if (elementBuffer != 0) {
            // A null pointer here means byte 0 of the bound buffer, so a script cannot choose
            // another starting offset.
            glDrawElements(mode, count, type, nullptr);
            return 0;
        }
    }
    if (type == GL_UNSIGNED_BYTE)
        draw_indices<GLubyte>(L, mode, count, type, length, narrow<GLubyte>);
    else if (type == GL_UNSIGNED_SHORT)
        draw_indices<GLushort>(L, mode, count, type, length, narrow<GLushort>);
    else
        draw_indices<GLuint>(L, mode, count, type, length, narrow<GLuint>);
    return 0;
}

// ---- program and shader queries ----

// size, type and name of an active attribute or uniform; a failed query
// leaves -1, 4294967295 and "".
template <void (**GetActive)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*)>
int active_variable(lua_State* L, const char* glFunction, GLenum maxLengthName) {
    args_of(L, glFunction).number().number().check();
    // Checked as well as the entry named in the template, because the length query below needs it.
    require(L, glGetProgramiv, "glGetProgramiv");
    require(L, *GetActive, glFunction);
    const GLuint program = tolua_number<std::uint32_t>(L, 1);
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    // At least 1, so that the array has a last element for the terminator even when the program is
    // invalid or has no such variables. The length GL reports already includes the terminator.
    const GLsizei bufferSize = std::max(maxLength, 1);
    auto name = zeroed<GLchar>(static_cast<size_t>(bufferSize));
    if (!name) return 0;
    // These values are what the script sees if GL rejects the index: GL then writes none of its
    // outputs, and the zeroed name reads as "".
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    (*GetActive)(program, tolua_number<std::uint32_t>(L, 2), bufferSize, nullptr, &size, &type, name.get());
    name[static_cast<size_t>(bufferSize) - 1] = '\0';
    lua_pushnumber(L, size);
    lua_pushnumber(L, type);
    lua_pushstring(L, name.get());
    return 3;
}

int getActiveAttrib(lua_State* L) {
    return active_variable<&__glewGetActiveAttrib>(L, "glGetActiveAttrib", GL_ACTIVE_ATTRIBUTE_MAX_LENGTH);
}

int getActiveUniform(lua_State* L) {
    return active_variable<&__glewGetActiveUniform>(L, "glGetActiveUniform", GL_ACTIVE_UNIFORM_MAX_LENGTH);
}

// Asks for the number of attached shaders first and sizes the array by it, then returns their
// names as a table.
int getAttachedShaders(lua_State* L) {
    args_of(L, "glGetAttachedShaders").number().check();
    require(L, glGetAttachedShaders, "glGetAttachedShaders");
    const GLuint program = tolua_number<std::uint32_t>(L, 1);
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    const size_t n = static_cast<size_t>(std::max(count, 0));
    auto shaders = zeroed<GLuint>(n);
    if (!shaders) return 0;
    GLsizei written = 0;
    glGetAttachedShaders(program, static_cast<GLsizei>(n), &written, shaders.get());
    // The table has `n` entries by the count asked for, not by `written`; entries GL did not fill
    // are 0.
    push_number_table(L, shaders.get(), n);
    return 1;
}

template <GLint (**GetLocation)(GLuint, const GLchar*)>
int location(lua_State* L, const char* glFunction) {
    args_of(L, glFunction).number().text().check();
    require(L, *GetLocation, glFunction);
    // GL gives -1 for a name that is not active in the program, and the script receives it as the
    // number -1.
    lua_pushnumber(L, (*GetLocation)(tolua_number<std::uint32_t>(L, 1), Param<const GLchar*>::read(L, 2)));
    return 1;
}

int getAttribLocation(lua_State* L) { return location<&__glewGetAttribLocation>(L, "glGetAttribLocation"); }
int getUniformLocation(lua_State* L) {
    return location<&__glewGetUniformLocation>(L, "glGetUniformLocation");
}

int getError(lua_State* L) {
    args_of(L, "glGetError").check();
    // Reading the error also clears it in GL, so a second call reports the next recorded error or
    // GL_NO_ERROR.
    lua_pushnumber(L, glGetError());
    return 1;
}

// A log or source text: a buffer of the length GL reports, "" when it
// reports none or rejects the query.
template <void (**GetIv)(GLuint, GLenum, GLint*), void (**GetText)(GLuint, GLsizei, GLsizei*, GLchar*)>
int text_of(lua_State* L, const char* glFunction, GLenum lengthName) {
    args_of(L, glFunction).number().check();
    require(L, *GetIv, glFunction);
    require(L, *GetText, glFunction);
    const GLuint object = tolua_number<std::uint32_t>(L, 1);
    GLint length = 0;
    (*GetIv)(object, lengthName, &length);
    // The reported length counts the terminator, so the whole text fits; the minimum of 1 leaves
    // room for an empty string.
    const GLsizei bufferSize = std::max(length, 1);
    auto text = zeroed<GLchar>(static_cast<size_t>(bufferSize));
    if (!text) return 0;
    (*GetText)(object, bufferSize, nullptr, text.get());
    // The text is pushed as a C string, so the last byte is forced to 0 in case GL filled the
    // array to its end.
    text[static_cast<size_t>(bufferSize) - 1] = '\0';
    return push_text(L, text.get());
}

int getProgramInfoLog(lua_State* L) {
    return text_of<&__glewGetProgramiv, &__glewGetProgramInfoLog>(L, "glGetProgramInfoLog",
                                                                  GL_INFO_LOG_LENGTH);
}
int getShaderInfoLog(lua_State* L) {
    return text_of<&__glewGetShaderiv, &__glewGetShaderInfoLog>(L, "glGetShaderInfoLog", GL_INFO_LOG_LENGTH);
}
int getShaderSource(lua_State* L) {
    return text_of<&__glewGetShaderiv, &__glewGetShaderSource>(L, "glGetShaderSource",
                                                               GL_SHADER_SOURCE_LENGTH);
}

// One integer parameter; the few names that write more than one value
// write into the rest of the buffer. A rejected query pushes 0.
template <void (**GetIv)(GLuint, GLenum, GLint*)>
int parameter(lua_State* L, const char* glFunction) {
    args_of(L, glFunction).number().number().check();
    require(L, *GetIv, glFunction);
    GLint values[16] = {};
    (*GetIv)(tolua_number<std::uint32_t>(L, 1), tolua_number<std::uint32_t>(L, 2), values);
    // Only the first value reaches the script, even for a name that yields several.
    lua_pushnumber(L, values[0]);
    return 1;
}

int getProgramParameter(lua_State* L) { return parameter<&__glewGetProgramiv>(L, "glGetProgramiv"); }
int getShaderParameter(lua_State* L) { return parameter<&__glewGetShaderiv>(L, "glGetShaderiv"); }

int getTexParameter(lua_State* L) {
    args_of(L, "glGetTexParameterfv").number().number().check();
    GLfloat values[16] = {};  // a border colour takes four
    glGetTexParameterfv(tolua_number<std::uint32_t>(L, 1), tolua_number<std::uint32_t>(L, 2), values);
    lua_pushnumber(L, values[0]);
    return 1;
}

// The type of the active uniform whose location (or that of one of its
// array elements) is `location`; (GLenum)-1 when none is.
GLenum uniform_type_at(GLuint program, GLint location) {
    // GL has no direct query from a location to a type, so this walks the active uniforms and asks
    // for the location of each name until one matches. The cost grows with the number of uniforms
    // and array elements, with one or more GL queries for each.
    GLint count = 0, maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    const GLsizei bufferSize = std::max(maxLength, 1);
    auto name = zeroed<GLchar>(static_cast<size_t>(bufferSize) + 16);  // room for an element index
    // A negative location must not enter the search: GL gives -1 for members of uniform blocks,
    // and such a member would then count as a match.
    if (!name || location < 0) return static_cast<GLenum>(-1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = -1;
        GLenum type = static_cast<GLenum>(-1);
        GLsizei written = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), bufferSize, &written, &size, &type, name.get());
        // No name was written, so the array may still hold the name from an earlier round, which
        // must not be looked up.
        if (written <= 0) continue;
        name[static_cast<size_t>(written)] = '\0';
        if (glGetUniformLocation(program, name.get()) == location) return type;
        // Elements after the first of an array have locations of their own.
        char* bracket = std::strrchr(name.get(), '[');
        // Looks for the last bracket, so for "a[1].b[0]" only the final index is replaced. A
        // uniform with a single element has no further locations to try.
        if (size <= 1 || !bracket) continue;
        for (GLint element = 1; element < size; ++element) {
            // Overwrites the index in place: "w[0]" of size 3 is tried as "w[1]" and "w[2]". The
            // longest int gives "[2147483647]", 12 characters and a terminator, which fits in 16;
            // the spare 16 bytes of the array take it even when the bracket is near the end of the
            // longest name.
            std::snprintf(bracket, 16, "[%d]", element);
            if (glGetUniformLocation(program, name.get()) == location) return type;
        }
    }
    return static_cast<GLenum>(-1);
}

// The values a uniform of an integer type holds.
constexpr EnumValue kUniformInts[] = {{GL_INT, 1}, {GL_INT_VEC2, 2}, {GL_INT_VEC3, 3}, {GL_INT_VEC4, 4}};

// The values a uniform of a float type holds.
constexpr EnumValue kUniformFloats[] = {
    {GL_FLOAT, 1},      {GL_FLOAT_VEC2, 2}, {GL_FLOAT_VEC3, 3},  {GL_FLOAT_VEC4, 4},
    {GL_FLOAT_MAT2, 4}, {GL_FLOAT_MAT3, 9}, {GL_FLOAT_MAT4, 16},
};

// Reports argument 2, the location, since that is what led to no uniform of a listed type.
[[noreturn]] void raise_unreadable_uniform(lua_State* L) {
    binding::tolua_raise_entry(L, "glGetUniformfv", 2, "[float or integer uniform]");
}

// Returns the uniform's values as a table, also when there is only one. The type has to be known
// first, as it decides which OpenGL query to use and how many numbers to push: a GL_FLOAT_MAT3
// gives 9.
int getUniform(lua_State* L) {
    args_of(L, "glGetUniformfv").number().number().check();
    require(L, glGetActiveUniform, "glGetUniformfv");
    const GLuint program = tolua_number<std::uint32_t>(L, 1);
    const GLint location = tolua_number<std::int32_t>(L, 2);
    const GLenum type = uniform_type_at(program, location);
    const size_t ints = value_of(kUniformInts, type);
    const size_t floats = value_of(kUniformFloats, type);
    // Both are 0 when no active uniform has this location and also for types outside the tables,
    // such as samplers and booleans. The name array of the search is already released when the
    // error is raised.
    if (!ints && !floats) raise_unreadable_uniform(L);
    if (ints) {
        // Sized for the largest row of `kUniformInts`; a larger type added there needs a larger
        // array here. The float array below depends on `kUniformFloats` in the same way.
        GLint values[4] = {};
        glGetUniformiv(program, location, values);
        push_number_table(L, values, ints);
    } else {
        GLfloat values[16] = {};
        glGetUniformfv(program, location, values);
        push_number_table(L, values, floats);
    }
    return 1;
}

template <GLboolean (**Is)(GLuint)>
int is_object(lua_State* L, const char* glFunction) {
    args_of(L, glFunction).number().check();
    require(L, *Is, glFunction);
    // Compared with 0 so that Lua receives a boolean; a pushed number 0 would count as true in a
    // script.
    lua_pushboolean(L, (*Is)(tolua_number<std::uint32_t>(L, 1)) != 0);
    return 1;
}

// GL says false for a name from `createBuffer` until it has been bound once; framebuffers,
// renderbuffers and textures behave alike.
int isBuffer(lua_State* L) { return is_object<&__glewIsBuffer>(L, "glIsBuffer"); }
int isFramebuffer(lua_State* L) { return is_object<&__glewIsFramebuffer>(L, "glIsFramebuffer"); }
int isProgram(lua_State* L) { return is_object<&__glewIsProgram>(L, "glIsProgram"); }
int isRenderbuffer(lua_State* L) { return is_object<&__glewIsRenderbuffer>(L, "glIsRenderbuffer"); }
int isShader(lua_State* L) { return is_object<&__glewIsShader>(L, "glIsShader"); }

// OpenGL 1.1, called directly.
int isEnabled(lua_State* L) {
    args_of(L, "glIsEnabled").number().check();
    lua_pushboolean(L, glIsEnabled(tolua_number<std::uint32_t>(L, 1)) != 0);
    return 1;
}

int isTexture(lua_State* L) {
    args_of(L, "glIsTexture").number().check();
    lua_pushboolean(L, glIsTexture(tolua_number<std::uint32_t>(L, 1)) != 0);
    return 1;
}

// ---- pixels ----

// What the pixel-rectangle functions read alike: the width and height at
// `sizeAt` and after it, the format and type at `formatAt` and after it, the
// table length at `lengthAt`, and a zeroed buffer that holds both the length
// and the whole rectangle GL reads (unpack) or writes (pack).
struct PixelRectangle {
    GLint width, height;
    GLenum format, type;
    // The size of the script's table, which may differ from the bytes of the rectangle.
    size_t length;
    gl_module::TemporaryArray<GLubyte> pixels;
};

PixelRectangle pixel_rectangle(lua_State* L, bool pack, int sizeAt, int formatAt, int lengthAt) {
    PixelRectangle r{tolua_number<std::int32_t>(L, sizeAt),
                     tolua_number<std::int32_t>(L, sizeAt + 1),
                     tolua_number<std::uint32_t>(L, formatAt),
                     tolua_number<std::uint32_t>(L, formatAt + 1),
                     length_of(tolua_number<std::int32_t>(L, lengthAt)),
                     nullptr};
    // Filled in after the other fields because its size depends on them. The larger of the two
    // sizes covers both GL's access to the rectangle and the copy of `length` table entries.
    r.pixels = zeroed<GLubyte>(
        std::max(r.length, gl_module::pixel_rectangle_bytes(pack, r.width, r.height, r.format, r.type)));
    return r;
}

// The bytes of the rectangle as a table of `length` numbers, whatever GL wrote.
int readPixels(lua_State* L) {
    args_of(L, "glReadPixels").numbers(7).check();
    // Lua arguments: x, y, width, height, format, type, length. `pack` is true because GL writes
    // into the buffer here, following the pack settings.
    const PixelRectangle r = pixel_rectangle(L, true, 3, 5, 7);
    if (!r.pixels) return 0;
    glReadPixels(tolua_number<std::int32_t>(L, 1), tolua_number<std::int32_t>(L, 2), r.width, r.height,
                 r.format, r.type, r.pixels.get());
    // Each entry is one raw byte, even for types with wider components. For 2 x 2 pixels of
    // GL_RGBA and GL_UNSIGNED_BYTE, a length of 4 returns the first pixel only, and entries beyond
    // what GL wrote are 0.
    push_number_table(L, r.pixels.get(), r.length);
    return 1;
}

int shaderSource(lua_State* L) {
    args_of(L, "glShaderSource").number().text().check();
    require(L, glShaderSource, "glShaderSource");
    const GLchar* source = Param<const GLchar*>::read(L, 2);
    // One string with no length array, so GL reads up to the terminator. GL copies the source
    // during the call, so the Lua string need not outlive it.
    glShaderSource(tolua_number<std::uint32_t>(L, 1), 1, &source, nullptr);
    return 0;
}

int texImage2D(lua_State* L) {
    args_of(L, "glTexImage2D").numbers(9).table().check();
    // Lua arguments: target, level, internal format, width, height, border, format, type, length,
    // table.
    const PixelRectangle r = pixel_rectangle(L, false, 4, 7, 9);
    if (!r.pixels) return 0;
    // Table entries are single bytes laid out as GL reads them, row padding included. With GL_RGB,
    // GL_UNSIGNED_BYTE, width 3 and alignment 4, the second row starts at byte 12, which is table
    // entry 13. Bytes the table does not reach stay 0.
    fill_from_table(L, 10, r.pixels.get(), r.length, narrow<GLubyte>);
    glTexImage2D(tolua_number<std::uint32_t>(L, 1), tolua_number<std::int32_t>(L, 2),
                 tolua_number<std::int32_t>(L, 3), r.width, r.height, tolua_number<std::int32_t>(L, 6),
                 r.format, r.type, r.pixels.get());
    return 0;
}

int texSubImage2D(lua_State* L) {
    args_of(L, "glTexSubImage2D").numbers(9).check();
    const PixelRectangle r = pixel_rectangle(L, false, 5, 7, 9);
    if (!r.pixels) return 0;
    glTexSubImage2D(tolua_number<std::uint32_t>(L, 1), tolua_number<std::int32_t>(L, 2),
                    tolua_number<std::int32_t>(L, 3), tolua_number<std::int32_t>(L, 4), r.width, r.height,
                    r.format, r.type, r.pixels.get());
    push_number_table(L, r.pixels.get(), r.length);
    return 1;
}

// ---- uniforms and attributes from tables ----

// uniformNfv / uniformNiv (location, count, length, values): GL reads
// count x N values.
template <class T, size_t N, void (**Uniform)(GLint, GLsizei, const T*), class Convert>
int uniform_vector(lua_State* L, const char* glFunction, Convert convert) {
    args_of(L, glFunction).number().number().number().table().check();
    require(L, *Uniform, glFunction);
    const GLsizei count = tolua_number<std::int32_t>(L, 2);
    const size_t length = length_of(tolua_number<std::int32_t>(L, 3));
    // Example for N = 3: count 2 and length 4 give an array of 6 floats, the last two 0. A
    // negative count adds nothing to the array and goes to GL as it is.
    const auto values = table_values<T>(L, 4, length, static_cast<size_t>(std::max(count, 0)) * N, convert);
    if (!values) return 0;
    (*Uniform)(tolua_number<std::int32_t>(L, 1), count, values.get());
    return 0;
}

// Fixes the element type to float, so that the wrappers below state only the vector size and the
// entry.
template <size_t N, void (**Uniform)(GLint, GLsizei, const GLfloat*)>
int uniform_floats(lua_State* L, const char* glFunction) {
    return uniform_vector<GLfloat, N, Uniform>(L, glFunction, narrow<GLfloat>);
}

template <size_t N, void (**Uniform)(GLint, GLsizei, const GLint*)>
int uniform_ints(lua_State* L, const char* glFunction) {
    return uniform_vector<GLint, N, Uniform>(L, glFunction, narrow<GLint>);
}

// uniformMatrixNfv (location, transpose, length, values): one matrix. The
// transpose flag is a number for the 2 and 3 forms, a boolean for 4.
template <size_t N, void (**Uniform)(GLint, GLsizei, GLboolean, const GLfloat*)>
int uniform_matrix(lua_State* L, const char* glFunction, bool booleanTranspose) {
    ToluaArgs args = args_of(L, glFunction).number();
    // The test has to match the way argument 2 is read further down, so both depend on the same
    // flag.
    if (booleanTranspose)
        args.boolean();
    else
        args.number();
    args.number().table().check();
    require(L, *Uniform, glFunction);
    const GLboolean transpose =
        booleanTranspose ? static_cast<GLboolean>(tolua_bool(L, 2)) : Param<GLboolean>::read(L, 2);
    const size_t length = length_of(tolua_number<std::int32_t>(L, 3));
    // At least N * N values, because GL reads a full matrix whatever length the script gives: a 4
    // x 4 matrix with length 12 gets zeros for its last four values.
    const auto values = table_values<GLfloat>(L, 4, length, N * N, narrow<GLfloat>);
    if (!values) return 0;
    (*Uniform)(tolua_number<std::int32_t>(L, 1), 1, transpose, values.get());
    return 0;
}

int uniform1fv(lua_State* L) { return uniform_floats<1, &__glewUniform1fv>(L, "glUniform1fv"); }
int uniform1iv(lua_State* L) { return uniform_ints<1, &__glewUniform1iv>(L, "glUniform1iv"); }
int uniform2fv(lua_State* L) { return uniform_floats<2, &__glewUniform2fv>(L, "glUniform2fv"); }
int uniform2iv(lua_State* L) { return uniform_ints<2, &__glewUniform2iv>(L, "glUniform2iv"); }
int uniform3fv(lua_State* L) { return uniform_floats<3, &__glewUniform3fv>(L, "glUniform3fv"); }
int uniform3iv(lua_State* L) { return uniform_ints<3, &__glewUniform3iv>(L, "glUniform3iv"); }
int uniform4fv(lua_State* L) { return uniform_floats<4, &__glewUniform4fv>(L, "glUniform4fv"); }
int uniform4iv(lua_State* L) { return uniform_ints<4, &__glewUniform4iv>(L, "glUniform4iv"); }
int uniformMatrix2fv(lua_State* L) {
    return uniform_matrix<2, &__glewUniformMatrix2fv>(L, "glUniformMatrix2fv", false);
}
int uniformMatrix3fv(lua_State* L) {
    return uniform_matrix<3, &__glewUniformMatrix3fv>(L, "glUniformMatrix3fv", false);
}
int uniformMatrix4fv(lua_State* L) {
    return uniform_matrix<4, &__glewUniformMatrix4fv>(L, "glUniformMatrix4fv", true);
}

// vertexAttribNfv (index, length, values): GL reads N values.
template <size_t N, void (**Attrib)(GLuint, const GLfloat*)>
int vertex_attrib(lua_State* L, const char* glFunction) {
    args_of(L, glFunction).number().number().table().check();
    require(L, *Attrib, glFunction);
    const size_t length = length_of(tolua_number<std::int32_t>(L, 2));
    // The minimum N covers a table shorter than the vector; entries beyond N are copied but GL
    // does not read them.
    const auto values = table_values<GLfloat>(L, 3, length, N, narrow<GLfloat>);
    if (!values) return 0;
    (*Attrib)(tolua_number<std::uint32_t>(L, 1), values.get());
    return 0;
}

int vertexAttrib1fv(lua_State* L) { return vertex_attrib<1, &__glewVertexAttrib1fv>(L, "glVertexAttrib1fv"); }
int vertexAttrib2fv(lua_State* L) { return vertex_attrib<2, &__glewVertexAttrib2fv>(L, "glVertexAttrib2fv"); }
int vertexAttrib3fv(lua_State* L) { return vertex_attrib<3, &__glewVertexAttrib3fv>(L, "glVertexAttrib3fv"); }
int vertexAttrib4fv(lua_State* L) { return vertex_attrib<4, &__glewVertexAttrib4fv>(L, "glVertexAttrib4fv"); }

// (index, size, type, normalized, stride, offset): the offset is a byte
// offset into the bound array buffer. With no array buffer bound the
// offset would be taken as a client pointer that a later draw reads, so
// nothing is called.
int vertexAttribPointer(lua_State* L) {
    args_of(L, "glVertexAttribPointer").numbers(3).boolean().numbers(2).check();
    require(L, glVertexAttribPointer, "glVertexAttribPointer");
    GLint arrayBuffer = 0;
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
    if (arrayBuffer == 0) return 0;
    // Goes through an unsigned integer as wide as a pointer, since OpenGL takes the byte offset in
    // a pointer parameter. Offset 12 becomes the pointer value 12, which is not an address to be
    // read.
    const uintptr_t offset = tolua_number<std::uint32_t>(L, 6);
    glVertexAttribPointer(tolua_number<std::uint32_t>(L, 1), tolua_number<std::int32_t>(L, 2),
                          tolua_number<std::uint32_t>(L, 3), tolua_bool(L, 4) ? GL_TRUE : GL_FALSE,
                          tolua_number<std::int32_t>(L, 5), reinterpret_cast<const void*>(offset));
    return 0;
}

// The only wrapper here that hands its number to the engine instead of calling OpenGL itself. The
// name in its argument errors is therefore not that of an OpenGL function.
int enableVertexAttribs(lua_State* L) {
    args_of(L, "glEnableVertexAttribs").number().check();
    veng::GL::enableVertexAttribs(tolua_number<std::uint32_t>(L, 1));
    return 0;
}
}  // namespace gl_module
