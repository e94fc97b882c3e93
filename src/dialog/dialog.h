// The dialog: command line and files, answers, setup dialog and output header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "context/context.h"

// Host names: how a formed file name maps onto this file system.
// Returns false when the name cannot name a file here (it holds a slash).
bool HostPath(const std::string& name, std::string& path);

// Command line and files.
void ReadCommandLine(Context& ctx);
void ScanName(Context& ctx);
void BuildOutputName(Context& ctx, const std::string& extension);
void ParseCommandLine(Context& ctx);
// The analysis switches /E: and /V into ctx.Analysis.
void ReadRunSwitches(Context& ctx);
// An address of an /E: list: decimal, 16'hex or 0Xhex (the line is in upper case).
std::optional<uint16_t> ParseEntryAddress(std::string_view text);
// The position of the slash of an /E: list that ends just before pos, or 0 (only with /E:).
size_t EntryListBefore(const Context& ctx, size_t pos);
bool OpenInput(Context& ctx);  // opens ctx.InputPath from its first byte
void CloseInput(Context& ctx);

// Answers and number entry.
void SelectAnswer(Context& ctx);
void ReadAnswer(Context& ctx);
void ReadNumber(Context& ctx, uint16_t& result);

// Setup dialog and output header.
void SetupDialog(Context& ctx);
void AskModes(Context& ctx);
