// Line fields of an instruction, built from its form and the names of its symbols.
#include "decode/linetext.h"

#include "decode/names.h"
#include "decode/operandformats.h"
#include "output/console.h"
#include "output/fatal.h"
#include "output/text.h"
#include "symbols/symbols.h"

namespace {
// The name of the next symbol of the line: entered in the table as the field is written, so
// the symbols are defined in the order of their bytes.
class SymbolNames {
 public:
  SymbolNames(Context& ctx, const Instruction& ins) : ctx_(ctx), ins_(ins) {}
  NameText Next() {
    const SymbolRef& r = ins_.Refs[next_++];
    return SymbolName(ctx_, *DefineSymbol(ctx_, r.Value, r.Width, r.Kind, 0, r.Class), r.Class).Text;
  }

 private:
  Context& ctx_;
  const Instruction& ins_;
  size_t next_ = 0;
};

void FieldText(LineField& field, Field f, SymbolNames& names) {
  if (f.Form == FieldForm::None) return;
  if (f.Form == FieldForm::Register) {
    field = RegisterText(f.Arg);
    return;
  }
  const FieldPieces pieces = PiecesOf(f);
  field = pieces.Text[0];
  for (int i = 0; i < pieces.Symbols; ++i) {
    field += names.Next();
    field += pieces.Text[static_cast<size_t>(i) + 1];
  }
}
}  // namespace

void SetLineFields(Context& ctx, const Instruction& ins) {
  if (ins.IsData()) {
    // A byte the variant does not know: a one-byte data line.
    ctx.Mnemonic = ".8";
    ctx.Source = "16'";
    ctx.Source += HexNumber(ins.Opcode, 1);
    return;
  }
  ctx.Mnemonic = OperationName(ins.Form.Operation);
  if (ins.Form.Condition >= 0) ctx.Condition = RegisterText(ins.Form.Condition);
  SymbolNames names(ctx, ins);
  FieldText(ctx.Source, ins.Form.Source, names);
  FieldText(ctx.Dest, ins.Form.Dest, names);
}
