# The program's version block, generated at build time and embedded in the executable: in its own
# ELF section, or on Windows as a VERSIONINFO resource for the resource compiler.
include_guard(GLOBAL)

if(CMAKE_CROSSCOMPILING)
  # The generator must run here, so it is built for this machine, apart from the cross build.
  include(ExternalProject)
  set(host_tools ${PROJECT_BINARY_DIR}/host-tools)
  ExternalProject_Add(dovrane_host_versiongen
    SOURCE_DIR ${PROJECT_SOURCE_DIR}/tools/versiongen
    BINARY_DIR ${host_tools}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${host_tools}/dovrane_versiongen)
  set(DOVRANE_VERSIONGEN ${host_tools}/dovrane_versiongen)
  set(DOVRANE_VERSIONGEN_TARGET dovrane_host_versiongen)
else()
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/versiongen ${PROJECT_BINARY_DIR}/versiongen)
  set(DOVRANE_VERSIONGEN dovrane_versiongen)
  set(DOVRANE_VERSIONGEN_TARGET dovrane_versiongen)
endif()

# The block carries the project's VERSION and release date (cmake/DovraneFacts.cmake). This file
# changes only when they do, and the blocks depend on it, so a new release regenerates them.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/dovrane_version.txt CONTENT "${PROJECT_VERSION} ${DOVRANE_RELEASE_DATE}\n")

# dovrane_embed_version(target): gives the executable target its version block. The block is one
# of the target's own sources, so the linker keeps it although nothing refers to it.
function(dovrane_embed_version target)
  if(WIN32)
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  else()
    set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionblock.cpp)
  endif()
  add_custom_command(OUTPUT ${source}
    COMMAND ${DOVRANE_VERSIONGEN} ${source} ${PROJECT_VERSION} ${DOVRANE_RELEASE_DATE}
    DEPENDS ${DOVRANE_VERSIONGEN_TARGET} ${PROJECT_BINARY_DIR}/dovrane_version.txt
    COMMENT "Generating the version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
