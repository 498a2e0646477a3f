# The folder outside the source tree where scripts/setup keeps what it fetches or builds
# once for every checkout: NIMBARO_CACHE_DIR, else XDG_CACHE_HOME/nimbaro, else
# ~/.cache/nimbaro (the same rule as scripts/setup).
function(nimbaro_cache_dir var)
  if(DEFINED ENV{NIMBARO_CACHE_DIR} AND NOT "$ENV{NIMBARO_CACHE_DIR}" STREQUAL "")
    set(dir "$ENV{NIMBARO_CACHE_DIR}")
  elseif(DEFINED ENV{XDG_CACHE_HOME} AND NOT "$ENV{XDG_CACHE_HOME}" STREQUAL "")
    set(dir "$ENV{XDG_CACHE_HOME}/nimbaro")
  else()
    set(dir "$ENV{HOME}/.cache/nimbaro")
  endif()
  set(${var} "${dir}" PARENT_SCOPE)
endfunction()
