# The web player's build with the distribution's Emscripten. zlib and libpng come from a
# sysroot that scripts/setup --web builds from the distribution's sources (Emscripten's
# own ports would be downloaded); CLI11, header-only, is copied there too, since the
# host's include folder must stay out of a cross build.
include(NimbaroCache)
nimbaro_cache_dir(_nimbaro_cache)
set(NIMBARO_WEB_SYSROOT "${_nimbaro_cache}/web-sysroot"
    CACHE PATH "zlib, libpng and CLI11 built for the web (scripts/setup --web)")
if(NOT EXISTS "${NIMBARO_WEB_SYSROOT}/lib/libpng.a" OR NOT EXISTS "${NIMBARO_WEB_SYSROOT}/include/CLI/CLI.hpp")
  message(FATAL_ERROR "no web sysroot in ${NIMBARO_WEB_SYSROOT}: run scripts/setup --web")
endif()
list(APPEND CMAKE_FIND_ROOT_PATH "${NIMBARO_WEB_SYSROOT}")
list(APPEND CMAKE_PREFIX_PATH "${NIMBARO_WEB_SYSROOT}")

add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 INTERFACE "${NIMBARO_WEB_SYSROOT}/include")

# The machine's exit and exec, Lua's errors and the timeout are C++ exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
