# The client's own services (app/, net/, download/, widgets/), the Lua classes
# that bind them (bindings/app/) and the executable on top (veltrine/). Its
# main.cpp is the composition root: it names the module openers and hands
# them to the host and the launch, so nothing below it knows the bindings.
file(GLOB_RECURSE CLIENT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/net/*.cpp
  ${PROJECT_SOURCE_DIR}/download/*.cpp
  ${PROJECT_SOURCE_DIR}/widgets/*.cpp)
add_library(client STATIC ${CLIENT_SOURCES})
target_include_directories(client PUBLIC ${VELTRINE_INCLUDE_DIRS})
# No script host: the services raise C++ callbacks, so neither the host nor
# Lua's headers are within their reach.
target_link_libraries(client PUBLIC veng platform
  CURL::libcurl ZLIB::ZLIB PkgConfig::MINIZIP Threads::Threads)

add_subdirectory(${PROJECT_SOURCE_DIR}/bindings/app ${PROJECT_BINARY_DIR}/bindings/app)

if(EXISTS ${PROJECT_SOURCE_DIR}/veltrine/main.cpp)
  # The launch (the engine's application class) is a library of its own, so
  # the binding sweep runs the same launch the executable does.
  add_library(veltrine_launch STATIC ${PROJECT_SOURCE_DIR}/veltrine/AppDelegate.cpp)
  target_include_directories(veltrine_launch PUBLIC ${VELTRINE_INCLUDE_DIRS})
  target_link_libraries(veltrine_launch PUBLIC client script veng)
  add_executable(veltrine ${PROJECT_SOURCE_DIR}/veltrine/main.cpp)
  target_link_libraries(veltrine PRIVATE veltrine_launch client_bindings bindings client)
  # The modules the engine opens on first use, found beside the client
  # wherever it is delivered with its modules/ directory.
  set_property(TARGET veltrine APPEND PROPERTY BUILD_RPATH "$ORIGIN/modules")
endif()
