#pragma once
// How the debugger shows a value read raw from the state: numbers as the device's
// tostring gives them, strings quoted, escaped and cut, objects by their device address.

#include <string>
#include <string_view>

#include "interpreter/core/ldevdebug.h"

namespace interpreter::debug {

constexpr size_t SHOWN_STRING_BYTES = 64;

std::string type_name(int type);
std::string number_text(float x, unsigned precision);
// "\"a\\nb\"", cut after SHOWN_STRING_BYTES bytes with "..." after the closing quote.
std::string quoted(std::string_view bytes);
std::string value_text(const LdevDebugValue& v, unsigned precision);

}  // namespace interpreter::debug
