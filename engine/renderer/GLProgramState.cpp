/*
 * Records uniform values, attribute layouts and binding names for a GL program and sends the
 * uniforms to GL when the state is applied. The setters wrap their argument in a tagged value and
 * store it in one of two maps, by location or by name, so they need no GL context. Applying first
 * puts the program in use with its built-in uniforms, then enables its attribute arrays, then
 * walks both maps and picks the GL call from each value's tag. States can be shared, one per
 * program through a process-wide table, or be independent copies made by cloning.
 */
#include "engine/renderer/GLProgramState.h"

#include <cstdint>

#include <GL/glew.h>

#include <utility>
#include <unordered_map>

#include "engine/base/CallObserver.h"
#include "engine/base/CheckedNarrowing.h"
#include "engine/renderer/GLProgramCache.h"

namespace veng {

namespace {

using Type = GLProgramState::UniformValue::Type;

// The states of getOrCreateWithGLProgram, each holding its program.
std::unordered_map<GLProgram*, GLProgramState*>& sharedStates() {
    // Allocated once and not deleted, so the table is still usable while other static objects are
    // destroyed at exit.
    static auto* states = new std::unordered_map<GLProgram*, GLProgramState*>();
    return *states;
}

using UniformValue = GLProgramState::UniformValue;

UniformValue valueOf(Type type) {
    UniformValue v;
    v.type = type;
    return v;
}

// Fills both number fields, though applyOne reads just the one that matches the type. The int goes
// through saturated because a plain cast of a float outside the int range, such as 3e9, is
// undefined behaviour.
UniformValue scalar(Type type, float number) {
    UniformValue v = valueOf(type);
    v.floatValue = number;
    v.intValue = saturated<int>(number);
    return v;
}

// The float copy can lose precision: 16777217 becomes 16777216. The int that applyOne sends for
// Type::Int stays exact.
UniformValue scalar(Type type, int number) {
    UniformValue v = valueOf(type);
    v.intValue = number;
    v.floatValue = static_cast<float>(number);
    return v;
}

UniformValue vector(Type type, const Vec4& components) {
    UniformValue v = valueOf(type);
    v.vector = components;
    return v;
}

UniformValue matrix(const Mat4& m) {
    UniformValue v = valueOf(Type::Mat4);
    v.matrix = m;
    return v;
}

UniformValue textureName(unsigned int name) {
    UniformValue v = valueOf(Type::TextureName);
    v.textureName = name;
    return v;
}

UniformValue textureObject(Texture2D* object) {
    UniformValue v = valueOf(Type::TextureObject);
    v.texture = object;
    return v;
}

}  // namespace

GLProgramState* GLProgramState::create(GLProgram* program) {
    if (!program) return nullptr;
    auto* state = new GLProgramState();
    state->_program = program;
    state->autorelease();
    return state;
}

// Callers asking for the same program get the same state, so a uniform set through one is seen by
// the others; use clone() for separate values.
GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* program) {
    if (!program) return nullptr;
    auto& states = sharedStates();
    auto found = states.find(program);
    if (found != states.end()) return found->second;
    GLProgramState* state = create(program);
    // The table stores plain pointers and create() returns an autoreleased object, so this retain
    // is what keeps the state alive.
    state->retain();
    states[program] = state;
    return state;
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& name) {
    // An unknown name yields a null program, which the null check above turns into a null state.
    return getOrCreateWithGLProgram(GLProgramCache::getInstance()->getGLProgram(name));
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vFile, const std::string& fFile,
                                                       const std::string& compileTimeDefines) {
    // For example "a.vert", "a.frag" and no definitions give "a.vert+a.frag+". Different
    // definitions therefore build separate programs from the same files.
    const std::string key = vFile + "+" + fFile + "+" + compileTimeDefines;
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* program = cache->getGLProgram(key);
    if (!program) {
        program = GLProgram::createWithFilenames(vFile, fFile, compileTimeDefines);
        // A failure is not cached, so the next call with these files tries again.
        if (!program) return nullptr;
        cache->addGLProgram(program, key);
    }
    return getOrCreateWithGLProgram(program);
}

// The maps are copied, so setting a value on the copy leaves the original alone, and the reverse.
// The program is shared, and so are floats owned by attributes: the copied pointer stays valid
// because the copied shared_ptr holds the same vector. The copy is not entered in the shared
// table.
GLProgramState* GLProgramState::clone() const {
    auto* copy = new GLProgramState();
    copy->_program = static_cast<GLProgram*>(_program);
    copy->_node = _node;
    copy->_byLocation = _byLocation;
    copy->_byName = _byName;
    copy->_autoBindings = _autoBindings;
    copy->_attributes = _attributes;
    copy->autorelease();
    return copy;
}

void GLProgramState::setUniformFloat(int location, float value) {
    store(location, scalar(Type::Float, value));
}
void GLProgramState::setUniformFloat(const std::string& name, float value) {
    store(name, scalar(Type::Float, value));
}
void GLProgramState::setUniformInt(int location, int value) { store(location, scalar(Type::Int, value)); }
void GLProgramState::setUniformInt(const std::string& name, int value) {
    store(name, scalar(Type::Int, value));
}
void GLProgramState::setUniformVec2(int location, const Vec2& value) {
    // The unused components are zero padding: (3, 4) is stored as (3, 4, 0, 0), and applyOne sends
    // x and y.
    store(location, vector(Type::Vec2, Vec4(value.x, value.y, 0, 0)));
}
void GLProgramState::setUniformVec2(const std::string& name, const Vec2& value) {
    store(name, vector(Type::Vec2, Vec4(value.x, value.y, 0, 0)));
}
void GLProgramState::setUniformVec3(int location, const Vec3& value) {
    store(location, vector(Type::Vec3, Vec4(value.x, value.y, value.z, 0)));
}
void GLProgramState::setUniformVec3(const std::string& name, const Vec3& value) {
    store(name, vector(Type::Vec3, Vec4(value.x, value.y, value.z, 0)));
}
void GLProgramState::setUniformVec4(int location, const Vec4& value) {
    store(location, vector(Type::Vec4, value));
}
void GLProgramState::setUniformVec4(const std::string& name, const Vec4& value) {
    store(name, vector(Type::Vec4, value));
}
void GLProgramState::setUniformMat4(int location, const Mat4& value) { store(location, matrix(value)); }
void GLProgramState::setUniformMat4(const std::string& name, const Mat4& value) {
    store(name, matrix(value));
}

// Common path of the array setters. Key is an int location or a string name and selects the store
// overload; width is the number of floats per element. The values are copied, so the caller's
// array may go away afterwards. An ignored call is still noted, and it leaves an earlier value
// under the key in place.
template <class Key>
void GLProgramState::setArray(const Key& key, const char* function, ssize_t count, const float* components,
                              int width) {
    noteCall(function, key, count, components);
    // A null array (or no elements) gives nothing to set; the count alone is
    // never trusted to read through a pointer.
    if (!components || count <= 0) return;
    UniformValue v = valueOf(Type::Array);
    v.count = count;
    // Two Vec3 elements, with count 2 and width 3, copy 6 floats; applyOne later recovers the
    // width as 6 / 2.
    v.array.assign(components, components + count * width);
    store(key, std::move(v));
}

void GLProgramState::setUniformFloatv(int location, ssize_t count, const float* values) {
    setArray(location, "GLProgramState::setUniformFloatv", count, values, 1);
}
void GLProgramState::setUniformFloatv(const std::string& name, ssize_t count, const float* values) {
    setArray(name, "GLProgramState::setUniformFloatv", count, values, 1);
}
void GLProgramState::setUniformVec2v(int location, ssize_t count, const Vec2* values) {
    // The null test comes first because a member address must not be formed through a null
    // pointer; setArray then sees the null. Reading on from x relies on the elements being tightly
    // packed floats, which holds for the Vec3 and Vec4 setters too.
    setArray(location, "GLProgramState::setUniformVec2v", count, values ? &values->x : nullptr, 2);
}
void GLProgramState::setUniformVec2v(const std::string& name, ssize_t count, const Vec2* values) {
    setArray(name, "GLProgramState::setUniformVec2v", count, values ? &values->x : nullptr, 2);
}
void GLProgramState::setUniformVec3v(int location, ssize_t count, const Vec3* values) {
    setArray(location, "GLProgramState::setUniformVec3v", count, values ? &values->x : nullptr, 3);
}
void GLProgramState::setUniformVec3v(const std::string& name, ssize_t count, const Vec3* values) {
    setArray(name, "GLProgramState::setUniformVec3v", count, values ? &values->x : nullptr, 3);
}
void GLProgramState::setUniformVec4v(int location, ssize_t count, const Vec4* values) {
    setArray(location, "GLProgramState::setUniformVec4v", count, values ? &values->x : nullptr, 4);
}
void GLProgramState::setUniformVec4v(const std::string& name, ssize_t count, const Vec4* values) {
    setArray(name, "GLProgramState::setUniformVec4v", count, values ? &values->x : nullptr, 4);
}

void GLProgramState::setUniformTexture(int location, unsigned int name) {
    store(location, textureName(name));
}
void GLProgramState::setUniformTexture(const std::string& name, unsigned int texture) {
    store(name, textureName(texture));
}
void GLProgramState::setUniformTexture(int location, Texture2D* texture) {
    store(location, textureObject(texture));
}
void GLProgramState::setUniformTexture(const std::string& name, Texture2D* texture) {
    store(name, textureObject(texture));
}

// Replaces the whole value, type included: an int stored after a float at the same location leaves
// just the int.
void GLProgramState::store(int location, UniformValue value) { _byLocation[location] = std::move(value); }
void GLProgramState::store(const std::string& name, UniformValue value) { _byName[name] = std::move(value); }

// The pointer leads into the map. Adding other uniforms does not move it, but setting this one
// again changes what it points to.
const GLProgramState::UniformValue* GLProgramState::getUniformValue(int location) const {
    auto found = _byLocation.find(location);
    return found == _byLocation.end() ? nullptr : &found->second;
}

const GLProgramState::UniformValue* GLProgramState::getUniformValue(const std::string& name) const {
    auto found = _byName.find(name);
    return found == _byName.end() ? nullptr : &found->second;
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, unsigned int type,
                                            bool normalized, int stride, void* pointer) {
    noteCall("GLProgramState::setVertexAttribPointer", name, size, type, normalized, stride,
             reinterpret_cast<std::uintptr_t>(pointer));
    // The last field is null because the state does not own this memory. Floats owned under the
    // same name by an earlier call are let go here.
    _attributes[name] = VertexAttribValue{size, type, normalized, stride, pointer, nullptr};
}

void GLProgramState::setVertexAttribPointer(const std::string& name, int size, unsigned int type,
                                            bool normalized, int stride, std::vector<float> data) {
    noteCall("GLProgramState::setVertexAttribPointer", name, size, type, normalized, stride,
             static_cast<unsigned long>(data.size()));
    // The vector moves to the heap and its address is taken there. Moving the shared_ptr into the
    // map afterwards does not move the floats, so the pointer stays valid.
    auto owned = std::make_shared<const std::vector<float>>(std::move(data));
    const void* pointer = owned->data();
    _attributes[name] = VertexAttribValue{size, type, normalized, stride, pointer, std::move(owned)};
}

const GLProgramState::VertexAttribValue* GLProgramState::getVertexAttribValue(const std::string& name) const {
    auto found = _attributes.find(name);
    return found == _attributes.end() ? nullptr : &found->second;
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    _autoBindings[uniformName] = autoBinding;
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding) {
    noteCall("GLProgramState::applyAutoBinding", uniformName, autoBinding);
    _autoBindings[uniformName] = autoBinding;
}

ssize_t GLProgramState::getVertexAttribCount() const {
    GLProgram* program = _program;
    return program ? static_cast<ssize_t>(program->getActiveAttributes().size()) : 0;
}

// Attributes at locations 0, 2 and 5 give 1 + 4 + 32 = 37. Locations outside 0 to 31 are left out,
// since they have no bit in the result and shifting by them would be undefined.
unsigned int GLProgramState::getVertexAttribsFlags() const {
    GLProgram* program = _program;
    unsigned int flags = 0;
    if (program) {
        for (const auto& attribute : program->getActiveAttributes()) {
            if (attribute.second >= 0 && attribute.second < 32) flags |= 1u << attribute.second;
        }
    }
    return flags;
}

// The program goes first, as the built-in uniforms and the stored ones are both meant for it.
void GLProgramState::apply(const Mat4& modelView) {
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView) {
    noteCall("GLProgramState::applyGLProgram", modelView);
    GLProgram* program = _program;
    if (!program) return;
    program->use();
    program->setUniformsForBuiltins(modelView);
}

// Turns arrays on and leaves the others as they are. It does not send the stored attribute
// pointers; passing false skips the enabling as well.
void GLProgramState::applyAttributes(bool applyAttribFlags) {
    noteCall("GLProgramState::applyAttributes", applyAttribFlags);
    if (!applyAttribFlags || !GLProgram::contextCurrent()) return;
    unsigned int flags = getVertexAttribsFlags();
    for (unsigned int index = 0; index < 32; ++index) {
        if (flags & (1u << index)) glEnableVertexAttribArray(index);
    }
}

void GLProgramState::applyOne(int location, const UniformValue& v, int* textureUnit) const {
    // Looking up a name that the linked program does not use gives -1, so such a value is skipped
    // without taking a texture unit.
    if (location < 0) return;
    switch (v.type) {
        case Type::Float:
            glUniform1f(location, v.floatValue);
            break;
        case Type::Int:
            glUniform1i(location, v.intValue);
            break;
        case Type::Vec2:
            glUniform2f(location, v.vector.x, v.vector.y);
            break;
        case Type::Vec3:
            glUniform3f(location, v.vector.x, v.vector.y, v.vector.z);
            break;
        case Type::Vec4:
            glUniform4f(location, v.vector.x, v.vector.y, v.vector.z, v.vector.w);
            break;
        case Type::Mat4:
            // GL_FALSE means no transpose: GL reads the 16 floats as column-major, just as they
            // lie in m.
            glUniformMatrix4fv(location, 1, GL_FALSE, v.matrix.m);
            break;
        // A sampler uniform takes a unit number, not a texture name. With names 7 and 9 stored,
        // the first sampler gets 0 and texture 7 is bound on unit 0, then the second gets 1 and
        // texture 9 is bound on unit 1.
        case Type::TextureName:
            // Each texture uniform gets the next texture unit.
            glUniform1i(location, *textureUnit);
            glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(*textureUnit));
            glBindTexture(GL_TEXTURE_2D, v.textureName);
            ++*textureUnit;
            break;
        case Type::TextureObject:
            break;
        case Type::Array: {
            // The width of each element is the array's length per element.
            const GLsizei count = static_cast<GLsizei>(v.count);
            // The count cannot be zero, because setArray stores nothing for counts below 1.
            const size_t width = v.array.size() / static_cast<size_t>(v.count);
            if (width == 1)
                glUniform1fv(location, count, v.array.data());
            else if (width == 2)
                glUniform2fv(location, count, v.array.data());
            else if (width == 3)
                glUniform3fv(location, count, v.array.data());
            else if (width == 4)
                glUniform4fv(location, count, v.array.data());
            break;
        }
    }
}

void GLProgramState::applyUniforms() {
    noteCall("GLProgramState::applyUniforms");
    GLProgram* program = _program;
    if (!program || !program->isLinked() || !GLProgram::contextCurrent()) return;
    // The glUniform calls write to the program in use, so it is selected here too and
    // applyUniforms also works without applyGLProgram before it.
    glUseProgram(program->getProgram());
    // One counter serves both loops, so textures set by name take the units after those set by
    // location.
    int textureUnit = 0;
    for (const auto& entry : _byLocation) applyOne(entry.first, entry.second, &textureUnit);
    // Names go second, so they win when both maps address one uniform: 1 stored at location 3 and
    // 2 under the name found at location 3 end as 2.
    for (const auto& entry : _byName)
        applyOne(program->getUniformLocation(entry.first), entry.second, &textureUnit);
    // Leaves unit 0 active, so that a later texture bind does not land on the last unit used
    // above.
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace veng
