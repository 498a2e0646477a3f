# Stock Lua 5.1.5, unconfigured, for building the interpreter where the device's
# configured core (interpreter/core) is not in the tree. Compiled as C with unwind
# tables so that the machine's exit and exec exceptions pass through its frames.
if(NOT LUA51_TARBALL)
  execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/setup --lua-tarball
                  OUTPUT_VARIABLE LUA51_TARBALL OUTPUT_STRIP_TRAILING_WHITESPACE)
endif()
if(NOT EXISTS "${LUA51_TARBALL}")
  message(FATAL_ERROR "Lua 5.1.5 source tarball not found (${LUA51_TARBALL}): run scripts/setup")
endif()
set(LUA_STANDIN_ROOT ${CMAKE_CURRENT_BINARY_DIR}/lua_standin)
if(NOT EXISTS ${LUA_STANDIN_ROOT}/lua-5.1.5/src/lua.h)
  file(ARCHIVE_EXTRACT INPUT ${LUA51_TARBALL} DESTINATION ${LUA_STANDIN_ROOT})
endif()
set(LUA_STANDIN_SRC ${LUA_STANDIN_ROOT}/lua-5.1.5/src)
set(LUA_STANDIN_FILES lapi lcode ldebug ldo ldump lfunc lgc llex lmem lobject lopcodes
    lparser lstate lstring ltable ltm lundump lvm lzio lauxlib)
list(TRANSFORM LUA_STANDIN_FILES PREPEND ${LUA_STANDIN_SRC}/)
list(TRANSFORM LUA_STANDIN_FILES APPEND .c)
add_library(nimbaro_lua_standin STATIC ${LUA_STANDIN_FILES})
set_target_properties(nimbaro_lua_standin PROPERTIES LINKER_LANGUAGE C)
target_compile_options(nimbaro_lua_standin PRIVATE -fexceptions -w)
target_include_directories(nimbaro_lua_standin SYSTEM PUBLIC ${LUA_STANDIN_SRC})
target_compile_definitions(nimbaro_lua_standin PUBLIC NIMBARO_LUA_STANDIN)
