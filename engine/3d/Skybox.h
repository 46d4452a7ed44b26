// Sky boxes and the cube textures of their six faces. Images are not
// decoded into GL here: a cube texture loads when its six files exist.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/renderer/TexParams.h"
#include "engine/renderer/Texture2D.h"

namespace veng {

class TextureCube : public Texture2D {
public:
    TextureCube() = default;

    // Null unless all six face files exist.
    static TextureCube* create(const std::string& positive_x, const std::string& negative_x,
                               const std::string& positive_y, const std::string& negative_y,
                               const std::string& positive_z, const std::string& negative_z);
    // Loads the faces again: false when a face file is gone, or there are none.
    bool reloadTexture();
    void setTexParameters(const TexParams& params) { _texParams = params; }
    const TexParams& getTexParameters() const { return _texParams; }

private:
    bool init(const std::string faces[6]);
    std::string _faces[6];
    TexParams _texParams;
};

class Skybox : public Node {
public:
    Skybox() = default;

    static Skybox* create();
    // A sky box on the cube texture of the six files; null when it does not load.
    static Skybox* create(const std::string& positive_x, const std::string& negative_x,
                          const std::string& positive_y, const std::string& negative_y,
                          const std::string& positive_z, const std::string& negative_z);
    bool init() override { return true; }
    bool init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
              const std::string& negative_y, const std::string& positive_z, const std::string& negative_z);

    // Kept, retained.
    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }
    void reload();

private:
    RefPtr<TextureCube> _texture;
};

}  // namespace veng
