# The program's version block, generated at build time and embedded in the executable.
include_guard(GLOBAL)

add_executable(dovrane_versiongen
  ${PROJECT_SOURCE_DIR}/tools/versiongen/versiongen.cpp
  ${PROJECT_SOURCE_DIR}/app/versionblock.cpp)
target_include_directories(dovrane_versiongen PRIVATE ${PROJECT_SOURCE_DIR})

# The block carries the project's VERSION. This file changes only when the version does, and the
# blocks depend on it, so a new version regenerates them.
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/dovrane_version.txt CONTENT "${PROJECT_VERSION}\n")

# dovrane_embed_version(target): gives the executable target its version block in the
# ".dovrane_version" section. The block's object file is one of the target's own sources, so the
# linker keeps it although nothing refers to it.
function(dovrane_embed_version target)
  set(source ${CMAKE_CURRENT_BINARY_DIR}/${target}_versionblock.cpp)
  add_custom_command(OUTPUT ${source}
    COMMAND dovrane_versiongen ${source} ${PROJECT_VERSION}
    DEPENDS dovrane_versiongen ${PROJECT_BINARY_DIR}/dovrane_version.txt
    COMMENT "Generating the version block of ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source})
endfunction()
