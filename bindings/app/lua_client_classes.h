// The client's own Lua classes, in the order the launch defines them. The
// executable hands them to the launch; a program that runs the launch the
// same way (the binding sweep) takes the same list, so a class added here
// reaches both.
#pragma once

#include <lua.hpp>

#include "bindings/app/lua_CBitop.h"
#include "bindings/app/lua_CDownLoad.h"
#include "bindings/app/lua_CFileTools.h"
#include "bindings/app/lua_CGamePackge.h"
#include "bindings/app/lua_CLong.h"
#include "bindings/app/lua_CNetStream.h"
#include "bindings/app/lua_IClientSocket.h"
#include "bindings/app/lua_LinkLabelEx.h"
#include "bindings/app/lua_RichTextUI.h"
#include "bindings/app/lua_Tools.h"
#include "bindings/app/lua_WindModule.h"

namespace bindings {

inline constexpr lua_CFunction kClientClasses[] = {
    lua_WindModule_define_classes, lua_CNetStream_define_classes,  lua_IClientSocket_define_classes,
    lua_CLong_define_classes,      lua_CBitop_define_classes,      lua_CGamePackge_define_classes,
    lua_CFileTools_define_classes, lua_CDownLoad_define_classes,   lua_Tools_define_classes,
    lua_RichTextUI_define_classes, lua_LinkLabelEx_define_classes,
};

}  // namespace bindings
