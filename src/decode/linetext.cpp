// Line fields of an instruction: the pieces of its shape and the names of its symbols.
#include "decode/linetext.h"

#include "symbols/symbols.h"

namespace {
// The symbols of the line in the order of their bytes: each is entered in the table as its
// field is written.
class SymbolNames {
 public:
  SymbolNames(Context& ctx, const OpcodeEntry& entry, const std::array<uint16_t, 3>& values)
      : ctx_(ctx), entry_(entry), values_(values) {}
  void AppendNext(LineField& field) {
    const OperandStep& step = entry_.Steps[next_];
    const SymbolNode* node = DefineLineSymbol(ctx_, values_[next_], step.Width, step.Kind, step.Class);
    AppendSymbolName(ctx_, *node, step.Class, field);
    ++next_;
  }

 private:
  Context& ctx_;
  const OpcodeEntry& entry_;
  const std::array<uint16_t, 3>& values_;
  size_t next_ = 0;
};

void FieldText(LineField& field, const FieldShape& shape, SymbolNames& names) {
  field = shape.Lead;
  if (shape.Symbols == 0) return;
  names.AppendNext(field);
  field += shape.After;
  if (shape.Symbols == 2) names.AppendNext(field);
}
}  // namespace

void SetLineFields(Context& ctx, const LineShape& shape, const OpcodeEntry& entry,
                   const std::array<uint16_t, 3>& values) {
  ctx.Mnemonic = shape.Mnemonic;
  ctx.Condition = shape.Condition;
  SymbolNames names(ctx, entry, values);
  FieldText(ctx.Source, shape.Source, names);
  FieldText(ctx.Dest, shape.Dest, names);
}
