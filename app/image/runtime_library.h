#pragma once
// A shared library loaded when it is first needed, so that runs which never need it do
// not map it and what it depends on.

#include <functional>
#include <string>

namespace app {

// Opens `name` and hands `resolve` a lookup of its symbols by name. Empty when the
// library and every symbol asked for were found, else why not ("cannot load NAME: ...",
// "NAME lacks SYMBOL"). The library stays loaded for the process.
using SymbolLookup = std::function<void*(const char* symbol)>;
std::string load_runtime_library(const char* name,
                                 const std::function<void(const SymbolLookup&)>& resolve);

}  // namespace app
