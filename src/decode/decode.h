// Instruction decoding: byte reader, pattern table, names, operand formats, decoder.
#pragma once

#include <cstdint>
#include <string>

#include "context/context.h"

// Byte reader.
bool RefillInput(Context& ctx);  // false at the end of the image
// True when the image has no more bytes; buffered bytes answer without a call.
inline bool InputAtEnd(Context& ctx) { return ctx.InFile.Pos >= ctx.InFile.Len && !RefillInput(ctx); }
void ReadByte(Context& ctx);
void ReadWord(Context& ctx);
void ReadRelative(Context& ctx);

// Pattern table.
void InitPatterns(Context& ctx);
int ClassifyOpcode(const Context& ctx, uint8_t opcode);

// Names.
const char* OperationName(int code);
const char* RegisterText(int code);
void SetMnemonic(Context& ctx, int code);
void RegisterName(Context& ctx, int code);
void SetSourceReg(Context& ctx, int code);
void SetDestReg(Context& ctx, int code);

// Operand formats.
void FormatOperand(Context& ctx, int mode, LineField& field);
void EmitDataByte(Context& ctx);

// Decoder.
void DefineFlowEnd(Context& ctx);
void DecodeInstruction(Context& ctx);
