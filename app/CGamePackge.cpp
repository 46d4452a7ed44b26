/*
 * Passes package names to the engine's package manager through a single shared object, which is
 * created on first use and can be destroyed and created again.
 */
#include "app/CGamePackge.h"

#include "engine/veng.h"

namespace {
CGamePackge* instance = nullptr;
}

CGamePackge* CGamePackge::getInstance() {
    if (!instance) instance = new CGamePackge();
    return instance;
}

void CGamePackge::destroyInstance() {
    delete instance;
    instance = nullptr;
}

std::string CGamePackge::upperCased(std::string text) {
    // Only a to z change: GLFW may have switched the process to the user's locale.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

int CGamePackge::LoadPackge(const char* name, const char* text) {
    if (!name) return -1;
    const std::string packageName(name);
    const std::string upper = upperCased(text ? text : "");

    veng::CPackgeMgr* manager = veng::CPackgeMgr::GetInstance();
    // Set again before each load, so a changed work directory takes effect; the manager is shared,
    // so a base directory set elsewhere is replaced here.
    manager->SetDecodeBaseDir(veng::FileUtils::getInstance()->getWorkDirectory());
    return manager->LoadPackge(packageName, upper);
}
