# The web player's build with the distribution's Emscripten. It uses no library that
# Emscripten would have to download: the store's checksum is our own and pictures are
# written as PGM. CLI11 is header-only; its headers are copied into the build folder,
# since the host's include folder (with the host's C library) must stay out of a cross
# build.
set(NIMBARO_CLI11_HEADERS /usr/include/CLI CACHE PATH "CLI11's header folder on the host")
if(NOT EXISTS ${NIMBARO_CLI11_HEADERS}/CLI.hpp)
  message(FATAL_ERROR "CLI11's headers not found in ${NIMBARO_CLI11_HEADERS}: run scripts/setup")
endif()
file(COPY ${NIMBARO_CLI11_HEADERS} DESTINATION ${PROJECT_BINARY_DIR}/web-include)
add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
target_include_directories(CLI11::CLI11 INTERFACE ${PROJECT_BINARY_DIR}/web-include)

# The machine's exit and exec, Lua's errors and the timeout are C++ exceptions.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)
