// Lexing one line of a source: label, operation or directive, condition and operand, in the
// source form (fields after TABs) or the listing form (address and byte columns in front).
#pragma once

#include <string>
#include <string_view>

struct SourceLine {
  std::string_view Label;     // NAME of "NAME:"
  std::string_view Equate;    // NAME of "NAME = value"
  std::string_view Mnemonic;  // operation or directive
  std::string_view Condition; // after the comma that follows the operation
  std::string_view Operand;   // the rest of the line, without a comment and trailing blanks
};

// Splits a line (without its line end); false, with a message, when it cannot be read.
bool SplitLine(std::string_view line, SourceLine& out, std::string& error);
