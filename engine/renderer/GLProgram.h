// A vertex and a fragment shader linked into one OpenGL program. With a GL
// context current (GLEW initialised by the view) shaders compile and link on
// the driver, which writes the logs; without one the program keeps its
// sources, every initialiser and link() answers false and the logs say that
// no context is current. Calls that reach the driver are also noted in the
// call recorder, so tests see them headless too.
#pragma once

#include <map>
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/Mat4.h"
#include "engine/renderer/ShaderRecords.h"

namespace veng {

class GLProgram : public Ref {
public:
    // The attribute names every program gets at fixed locations before its
    // link, so vertex data can be laid out without asking the program.
    static const char* const ATTRIBUTE_NAME_POSITION;   // "a_position", 0
    static const char* const ATTRIBUTE_NAME_COLOR;      // "a_color", 1
    static const char* const ATTRIBUTE_NAME_TEX_COORD;  // "a_texCoord", 2
    enum { VERTEX_ATTRIB_POSITION, VERTEX_ATTRIB_COLOR, VERTEX_ATTRIB_TEX_COORD };

    // Built, linked and with their uniforms looked up, or null (the reason
    // goes to the engine log). The third text is placed in front of both
    // sources (after a leading #version line): definitions such as
    // "#define LIGHTS 2".
    static GLProgram* createWithByteArrays(const char* vShader, const char* fShader);
    static GLProgram* createWithByteArrays(const char* vShader, const char* fShader,
                                           const std::string& compileTimeDefines);
    static GLProgram* createWithFilenames(const std::string& vFile, const std::string& fFile);
    static GLProgram* createWithFilenames(const std::string& vFile, const std::string& fFile,
                                          const std::string& compileTimeDefines);

    GLProgram() = default;
    ~GLProgram() override;

    // Compiles both shaders and binds the fixed attribute locations; link()
    // follows. False (with the logs filled) when either shader fails.
    bool initWithByteArrays(const char* vShader, const char* fShader);
    bool initWithByteArrays(const char* vShader, const char* fShader, const std::string& compileTimeDefines);
    bool initWithFilenames(const std::string& vFile, const std::string& fFile);
    bool initWithFilenames(const std::string& vFile, const std::string& fFile,
                           const std::string& compileTimeDefines);

    bool link();
    void use();
    void bindAttribLocation(const std::string& name, unsigned int index);
    int getAttribLocation(const std::string& name) const;
    int getUniformLocation(const std::string& name) const;
    void setUniformLocationWith1i(int location, int value);
    // Uniform setters on the linked program (with a current context); a
    // negative location, a null array or a count below 1 sets nothing.
    void setUniformLocationWith1f(int location, float f1);
    void setUniformLocationWith2f(int location, float f1, float f2);
    void setUniformLocationWith3f(int location, float f1, float f2, float f3);
    void setUniformLocationWith4f(int location, float f1, float f2, float f3, float f4);
    void setUniformLocationWith2iv(int location, int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith3iv(int location, int* ints, unsigned int numberOfArrays);
    void setUniformLocationWith4iv(int location, int* ints, unsigned int numberOfArrays);
    void setUniformLocationWithMatrix2fv(int location, const float* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix3fv(int location, const float* matrixArray,
                                         unsigned int numberOfMatrices);
    void setUniformLocationWithMatrix4fv(int location, const float* matrixArray,
                                         unsigned int numberOfMatrices);
    // The active uniform or attribute of that name, or null.
    Uniform* getUniform(const std::string& name);
    VertexAttrib* getVertexAttrib(const std::string& name);
    // The built-in matrices (CC_PMatrix, CC_MVMatrix, CC_MVPMatrix) from a
    // model-view matrix, or from the identity.
    void setUniformsForBuiltins();
    void setUniformsForBuiltins(const Mat4& modelView);
    // Looks up the built-in uniforms and points the samplers CC_Texture0..3
    // at texture units 0..3.
    void updateUniforms();
    // Forgets the GL program and shaders; the sources stay.
    void reset();

    std::string getVertexShaderLog() const { return _vertexLog; }
    std::string getFragmentShaderLog() const { return _fragmentLog; }
    std::string getProgramLog() const { return _programLog; }

    unsigned int getProgram() const { return _program; }
    bool isLinked() const { return _linked; }
    const std::string& getVertexSource() const { return _vertexSource; }
    const std::string& getFragmentSource() const { return _fragmentSource; }
    const std::string& getCompileTimeDefines() const { return _defines; }
    // Active attributes and uniforms of the linked program, by name.
    const std::map<std::string, int>& getActiveAttributes() const { return _attributes; }
    const std::map<std::string, int>& getActiveUniforms() const { return _uniforms; }

    // Whether GL calls can be made here: a context is current and GLEW has
    // loaded the program functions.
    static bool contextCurrent();

private:
    // Whether a uniform setter reaches GL.
    bool usable(int location) const;
    bool compile(unsigned int type, const std::string& source, unsigned int* shader, std::string* log);
    void deleteShaders();
    void applyBuiltins(const Mat4& modelView);

    std::string _vertexSource, _fragmentSource, _defines;
    std::string _vertexLog, _fragmentLog, _programLog;
    unsigned int _program = 0, _vertexShader = 0, _fragmentShader = 0;
    bool _linked = false;
    std::map<std::string, int> _attributes, _uniforms;
    std::map<std::string, Uniform> _uniformRecords;
    std::map<std::string, VertexAttrib> _attributeRecords;
};

}  // namespace veng
