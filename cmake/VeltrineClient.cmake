# The client's own services (app/, net/, download/, widgets/), the Lua classes
# that bind them (bindings/app/) and the executable on top. app/main.cpp is the
# composition root: it names the module openers and hands them to the host and
# the launch, so nothing below it knows the bindings.
file(GLOB_RECURSE CLIENT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/net/*.cpp
  ${PROJECT_SOURCE_DIR}/download/*.cpp
  ${PROJECT_SOURCE_DIR}/widgets/*.cpp)
list(FILTER CLIENT_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
add_library(client STATIC ${CLIENT_SOURCES})
target_include_directories(client PUBLIC ${VELTRINE_INCLUDE_DIRS})
target_link_libraries(client PUBLIC script veng platform
  CURL::libcurl ZLIB::ZLIB PkgConfig::MINIZIP Threads::Threads)

add_subdirectory(${PROJECT_SOURCE_DIR}/bindings/app ${PROJECT_BINARY_DIR}/bindings/app)

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp)
  add_executable(veltrine ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(veltrine PRIVATE client_bindings bindings client)
endif()
