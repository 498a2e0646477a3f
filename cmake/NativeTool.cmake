# nimbaro_native_tool(VAR TARGET): how a build step runs the build-time tool TARGET.
# A native build runs the one it builds (VAR is the target's file, VAR_DEPENDS the
# target); a cross build cannot run its own, so it runs the one of a native build named
# by NIMBARO_NATIVE_TOOLS (VAR and VAR_DEPENDS are then that file).
function(nimbaro_native_tool var target)
  if(NOT CMAKE_CROSSCOMPILING)
    set(${var} "$<TARGET_FILE:${target}>" PARENT_SCOPE)
    set(${var}_DEPENDS ${target} PARENT_SCOPE)
    return()
  endif()
  if(NIMBARO_NATIVE_TOOLS STREQUAL "")
    message(FATAL_ERROR "a cross build runs ${target} from a native build: configure with "
                        "-DNIMBARO_NATIVE_TOOLS=<native build folder>")
  endif()
  find_program(NIMBARO_TOOL_${target} ${target}
    PATHS ${NIMBARO_NATIVE_TOOLS} ${NIMBARO_NATIVE_TOOLS}/platform
          ${NIMBARO_NATIVE_TOOLS}/launcher ${NIMBARO_NATIVE_TOOLS}/app
    NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
  if(NOT NIMBARO_TOOL_${target})
    message(FATAL_ERROR "${target} not found in ${NIMBARO_NATIVE_TOOLS}: build the native "
                        "tools there first (cmake --build --preset release)")
  endif()
  set(${var} "${NIMBARO_TOOL_${target}}" PARENT_SCOPE)
  set(${var}_DEPENDS "${NIMBARO_TOOL_${target}}" PARENT_SCOPE)
endfunction()
