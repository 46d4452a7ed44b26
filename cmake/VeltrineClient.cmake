# The client's own services (app/, net/, download/, widgets/) and the executable.
file(GLOB_RECURSE CLIENT_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/app/*.cpp
  ${PROJECT_SOURCE_DIR}/net/*.cpp
  ${PROJECT_SOURCE_DIR}/download/*.cpp
  ${PROJECT_SOURCE_DIR}/widgets/*.cpp)
list(FILTER CLIENT_SOURCES EXCLUDE REGEX "/app/main\\.cpp$")
add_library(client STATIC ${CLIENT_SOURCES})
target_include_directories(client PUBLIC ${VELTRINE_INCLUDE_DIRS})
target_link_libraries(client PUBLIC bindings script veng platform
  CURL::libcurl ZLIB::ZLIB PkgConfig::MINIZIP Threads::Threads)
set_target_properties(client PROPERTIES LINK_INTERFACE_MULTIPLICITY 4)

if(EXISTS ${PROJECT_SOURCE_DIR}/app/main.cpp)
  add_executable(veltrine ${PROJECT_SOURCE_DIR}/app/main.cpp)
  target_link_libraries(veltrine PRIVATE client)
endif()
