// The names of the notation: operations, registers and conditions, by their codes.
#pragma once

#include <string_view>

std::string_view OperationName(int code);
std::string_view RegisterText(int code);
