/*
 * Builds cube textures and sky boxes from six face files, testing only that the files exist.
 * Skybox::init makes the TextureCube, whose init copies the six paths and ends in reloadTexture,
 * so one missing file fails the whole chain and no sky box comes back. The faces keep one order
 * throughout: +x, -x, +y, -y, +z, -z.
 */
#include "engine/3d/Skybox.h"

#include "engine/base/CallObserver.h"
#include "engine/platform/FileUtils.h"

namespace veng {

TextureCube* TextureCube::create(const std::string& positive_x, const std::string& negative_x,
                                 const std::string& positive_y, const std::string& negative_y,
                                 const std::string& positive_z, const std::string& negative_z) {
    noteCall("TextureCube::create", positive_x, negative_x, positive_y, negative_y, positive_z, negative_z);
    const std::string faces[6] = {positive_x, negative_x, positive_y, negative_y, positive_z, negative_z};
    return autoreleasedIfInitialised(new TextureCube(), [&](TextureCube* t) { return t->init(faces); });
}

bool TextureCube::init(const std::string faces[6]) {
    // The paths are stored before the check because reloadTexture reads _faces, not the argument.
    for (int i = 0; i < 6; ++i) _faces[i] = faces[i];
    return reloadTexture();
}

bool TextureCube::reloadTexture() {
    // Stops at the first empty or missing face; a default-constructed cube has six empty paths and
    // so gives false.
    for (const std::string& face : _faces)
        if (face.empty() || !FileUtils::getInstance()->isFileExist(face)) return false;
    return true;
}

Skybox* Skybox::create() {
    noteCall("Skybox::create");
    return autoreleasedIfInitialised(new Skybox(), [](Skybox* s) { return s->init(); });
}

Skybox* Skybox::create(const std::string& positive_x, const std::string& negative_x,
                       const std::string& positive_y, const std::string& negative_y,
                       const std::string& positive_z, const std::string& negative_z) {
    noteCall("Skybox::create", positive_x, negative_x, positive_y, negative_y, positive_z, negative_z);
    return autoreleasedIfInitialised(new Skybox(), [&](Skybox* s) {
        return s->init(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z);
    });
}

bool Skybox::init(const std::string& positive_x, const std::string& negative_x, const std::string& positive_y,
                  const std::string& negative_y, const std::string& positive_z,
                  const std::string& negative_z) {
    TextureCube* texture =
        TextureCube::create(positive_x, negative_x, positive_y, negative_y, positive_z, negative_z);
    // Returning before setTexture leaves any earlier texture in place.
    if (!texture) return false;
    setTexture(texture);
    return true;
}

void Skybox::setTexture(TextureCube* texture) { _texture = texture; }

void Skybox::reload() {
    noteCall("Skybox::reload");
    // A box from the create without paths has no texture, hence the null test.
    if (_texture) _texture->reloadTexture();
}

}  // namespace veng
