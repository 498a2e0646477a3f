#pragma once
// The script functions absorb bad arguments as the device does: a wrong count does
// nothing, a value that is not a number counts as 0, a page or an index out of its range
// is ignored or wraps. A host tool may want to hear of each such case (nimbaro's --warn);
// then the functions are registered with a check in front of each, which reads the
// arguments without changing them and reports what the function is about to absorb. The
// functions themselves, and what the device does, stay the same.

#include <string>

#include "scriptapi/lua_api.h"

namespace scriptapi {

class ArgumentWarnings {
  public:
    virtual ~ArgumentWarnings() = default;
    // `function' as a script writes it ("g.pixl"); `code' names the kind of case ("count",
    // "arg 2", "page"), the same for every call of one site; `what' says what was given
    // and what the device makes of it.
    virtual void absorbed(lua_State* L, const char* function, const std::string& code,
                          const std::string& what) = 0;
};

// The 17 functions with their checks, in registration order, for open_script_api.
const luaL_Reg* checked_script_functions();

}  // namespace scriptapi
