// A program together with the uniform values to set on it (by location or
// by name), its automatic parameter bindings and the node it draws for.
// Values are kept here; apply() hands them to GL when a context is current.
// Array setters keep the element count they are given; a null array sets
// nothing and is never read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"
#include "engine/renderer/GLProgram.h"
#include "engine/renderer/Texture2D.h"
#include "engine/base/RefPtr.h"
#include "engine/base/WeakPointer.h"

namespace veng {

// Complete where textures are built; the state only keeps the pointer.
class Texture2D;

class GLProgramState : public Ref {
public:
    struct UniformValue {
        enum class Type { Float, Int, Vec2, Vec3, Vec4, Mat4, TextureName, TextureObject, Array };
        Type type = Type::Float;
        float floatValue = 0;
        int intValue = 0;
        Vec4 vector;  // Vec2 and Vec3 keep their components in x, y (, z)
        Mat4 matrix;
        unsigned int textureName = 0;
        RefPtr<Texture2D> texture;     // kept for identity; this stand-in draws no textures
        long count = 0;                // of an array
        std::vector<float> array;      // an array's components, empty for a null array
    };

    // A vertex attribute's layout and where its data is read from: an offset
    // into the bound buffer or client memory. Data handed over as floats is
    // owned here (and shared by clones) until the attribute is set again or
    // the last state holding it dies.
    struct VertexAttribValue {
        int size = 0;
        unsigned int type = 0;
        bool normalized = false;
        int stride = 0;
        const void* pointer = nullptr;
        std::shared_ptr<const std::vector<float>> data;
    };

    static GLProgramState* create(GLProgram* program);
    // One state per program, made on first use and kept for the process.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* program);
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& name);
    // The program built from two shader files (and definitions), kept in the
    // program cache under a name made of the three.
    static GLProgramState* getOrCreateWithShaders(const std::string& vFile, const std::string& fFile,
                                                  const std::string& compileTimeDefines);

    GLProgramState() = default;
    GLProgramState* clone() const;

    GLProgram* getGLProgram() const { return _program; }
    void setGLProgram(GLProgram* program) { _program = program; }
    Node* getNodeBinding() const { return _node; }
    void setNodeBinding(Node* node) { _node = node; }

    void setUniformFloat(int location, float value);
    void setUniformFloat(const std::string& name, float value);
    void setUniformInt(int location, int value);
    void setUniformInt(const std::string& name, int value);
    void setUniformVec2(int location, const Vec2& value);
    void setUniformVec2(const std::string& name, const Vec2& value);
    void setUniformVec3(int location, const Vec3& value);
    void setUniformVec3(const std::string& name, const Vec3& value);
    void setUniformVec4(int location, const Vec4& value);
    void setUniformVec4(const std::string& name, const Vec4& value);
    void setUniformMat4(int location, const Mat4& value);
    void setUniformMat4(const std::string& name, const Mat4& value);
    void setUniformFloatv(int location, ssize_t count, const float* values);
    void setUniformFloatv(const std::string& name, ssize_t count, const float* values);
    void setUniformVec2v(int location, ssize_t count, const Vec2* values);
    void setUniformVec2v(const std::string& name, ssize_t count, const Vec2* values);
    void setUniformVec3v(int location, ssize_t count, const Vec3* values);
    void setUniformVec3v(const std::string& name, ssize_t count, const Vec3* values);
    void setUniformVec4v(int location, ssize_t count, const Vec4* values);
    void setUniformVec4v(const std::string& name, ssize_t count, const Vec4* values);
    void setUniformTexture(int location, unsigned int textureName);
    void setUniformTexture(const std::string& name, unsigned int textureName);
    void setUniformTexture(int location, Texture2D* texture);
    void setUniformTexture(const std::string& name, Texture2D* texture);

    // What was set, or null.
    const UniformValue* getUniformValue(int location) const;
    const UniformValue* getUniformValue(const std::string& name) const;
    // Uniforms set so far, by location and by name.
    ssize_t getUniformCount() const { return static_cast<ssize_t>(_byLocation.size() + _byName.size()); }

    void setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized,
                                int stride, void* pointer);
    // The same with floats the state keeps: the pointer is their first one.
    void setVertexAttribPointer(const std::string& name, int size, unsigned int type, bool normalized,
                                int stride, std::vector<float> data);
    // What was set for the attribute, or null.
    const VertexAttribValue* getVertexAttribValue(const std::string& name) const;

    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    const std::map<std::string, std::string>& getAutoBindings() const { return _autoBindings; }

    // The attributes of the linked program: their count, and one bit per
    // location.
    ssize_t getVertexAttribCount() const;
    unsigned int getVertexAttribsFlags() const;

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

private:
    template <class Key>
    void setArray(const Key& key, const char* function, ssize_t count, const float* components, int width);
    void store(int location, UniformValue value);
    void store(const std::string& name, UniformValue value);
    void applyOne(int location, const UniformValue& value, int* textureUnit) const;

    RefPtr<GLProgram> _program;
    // The node this state is bound to, which may hold the state in turn: not
    // retained, it reads null once the node is gone.
    WeakPointer<Node> _node;
    std::map<int, UniformValue> _byLocation;
    std::map<std::string, UniformValue> _byName;
    std::map<std::string, std::string> _autoBindings;
    std::map<std::string, VertexAttribValue> _attributes;
};

}  // namespace veng
