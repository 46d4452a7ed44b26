# The installed Debian packages the targets build against (scripts/setup.sh installs them).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(ZLIB REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenGL REQUIRED)
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(GLFW REQUIRED IMPORTED_TARGET glfw3)
pkg_check_modules(GLEW REQUIRED IMPORTED_TARGET glew)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
# Property lists and the user-default file.
pkg_check_modules(TINYXML2 REQUIRED IMPORTED_TARGET tinyxml2)
pkg_check_modules(LIBPNG REQUIRED IMPORTED_TARGET libpng)

# tolua++ ships only a static library; it is built against the Lua 5.1 API,
# which LuaJIT provides, so no second Lua runtime is linked. The PUC Lua
# headers in /usr/include/lua5.1 stay off the include path on purpose.
find_library(TOLUA_LIBRARY NAMES tolua++5.1 PATHS /usr/lib REQUIRED)
find_path(TOLUA_INCLUDE_DIR tolua++.h REQUIRED)
add_library(tolua STATIC IMPORTED GLOBAL)
set_target_properties(tolua PROPERTIES IMPORTED_LOCATION ${TOLUA_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${TOLUA_INCLUDE_DIR})
target_link_libraries(tolua INTERFACE PkgConfig::LUAJIT)

# LuaSocket's native cores, linked directly (their pkg-config files pull in PUC Lua).
find_library(LUASOCKET_LIBRARY NAMES liblua5.1-socket.a REQUIRED)
find_library(LUAMIME_LIBRARY NAMES liblua5.1-mime.a REQUIRED)
add_library(luasocket INTERFACE)
target_link_libraries(luasocket INTERFACE ${LUASOCKET_LIBRARY} ${LUAMIME_LIBRARY})
# LuaSocket's Lua modules (socket.lua, socket/http.lua, ...), compiled into the
# network bindings at build time.
find_path(LUASOCKET_LUA_DIR socket.lua PATHS /usr/share/lua/5.1 NO_DEFAULT_PATH REQUIRED)

# Audio: OpenAL Soft plays, libsndfile decodes.
pkg_check_modules(OPENAL REQUIRED openal)
pkg_check_modules(SNDFILE REQUIRED sndfile)

# The WebSocket client.
pkg_check_modules(LIBWEBSOCKETS REQUIRED IMPORTED_TARGET libwebsockets)
# Its name lookups, side by side and abandonable.
pkg_check_modules(LIBCARES REQUIRED libcares)

find_program(LUAJIT_EXECUTABLE luajit REQUIRED)
find_program(TOLUAPP_EXECUTABLE tolua++5.1)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
# A version manager's shim (pyenv's) starts a shell and the manager before
# Python on every run, ten times the cost of the interpreter's own start-up:
# the generator runs once a module and its tests run it many times, so they
# run the interpreter the shim stands for.
execute_process(COMMAND ${Python3_EXECUTABLE} -S -c "import sys; print(sys.executable)"
  OUTPUT_VARIABLE _python_itself OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _python_rc)
if(_python_rc EQUAL 0 AND EXISTS "${_python_itself}")
  set(Python3_EXECUTABLE "${_python_itself}")
endif()
