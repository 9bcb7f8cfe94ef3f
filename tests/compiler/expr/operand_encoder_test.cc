/*
 * Checks that `EncodeOperands` turns the operand text of a statement, read by the pattern of an
 * instruction form, into the expected listing codes or the expected error message. The table cases
 * go through `check`, which encodes each one in a new context holding the names prepared by
 * `SetUp`. Two further tests look at the reference records: one left by an address whose name is
 * not yet defined, and one written directly through `EmitForwardRef`.
 */
#include "compiler/expr/operand_encoder.h"

#include <gtest/gtest.h>

#include "../context_fixture.h"
#include "compiler/names/instruction_table.h"
#include "compiler/shared/emitter.h"
#include "platform/cp852.h"

namespace {

// An empty `error` means that encoding must succeed; `codes` is compared only then, so rows that
// expect an error leave it empty.
struct Case {
  const char* form;      // an entry of the instruction table or a form of the test
  const char* operands;  // the statement's operand text
  const char* codes;     // the ListingCodes it leaves
  std::string_view error;
};

class OperandEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VariableTable& variables = f.ctx.names.variables;
    variables.define(8, "X");
    NameTable& names = f.ctx.names.names;
    // Both names stand for 300, which is 44 + 1 * 256 and gives the codes 44 1. They differ only
    // in the last field: with 2 a jump to the name is refused as a jump into data, with 1 it is
    // accepted.
    names.entries[7] = NameEntry{"TAB", 300, 2};
    names.entries[8] = NameEntry{"START", 300, 1};
    names.nextFree = 9;
  }

  void check(const Case& c) {
    ContextFixture& fx = fresh();
    fx.statement(c.operands);
    // Positions count from 1, so encoding starts at the first character of the operand text.
    std::size_t pos = 1;
    bool ok = EncodeOperands(fx.ctx, c.operands, pos, InstructionForm(c.form));
    EXPECT_EQ(fx.error(), c.error) << c.form << " / " << c.operands;
    EXPECT_EQ(ok, c.error.empty()) << c.form << " / " << c.operands;
    if (c.error.empty()) {
      EXPECT_EQ(fx.ctx.code.ListingCodes.str(), c.codes) << c.form << " / " << c.operands;
    }
  }

  // A fixture with the names of SetUp, for one case.
  ContextFixture& fresh() {
    // Replacing the fixture destroys the previous one, so a reference from an earlier call must
    // not be used after this. Nothing but the names is carried over, which keeps codes and errors
    // of one case out of the next.
    scratch_ = std::make_unique<ContextFixture>();
    scratch_->ctx.names = f.ctx.names;
    return *scratch_;
  }

  ContextFixture f;

 private:
  std::unique_ptr<ContextFixture> scratch_;
};

TEST_F(OperandEncoderTest, StatementAndSourceForms) {
  // PAUSE counts eighths of a second and drops the rest: 1.234 * 8 = 9.87 gives 9, and 32 fails
  // because 256 no longer fits a byte. A value in brackets stands in for a missing operand, as the
  // 7 of p[7] does. Some operands share a byte: for RECV pin 1 and board 2 give 1 + 2 * 8 = 17,
  // for FREQ( pin 1 with the default 6 gives 1 + 6 * 16 = 97. The last row has its error in the
  // form itself, not in the operand.
  const Case cases[] = {
      {"GOTO,1,a", " 300", " 1 44 1", ""},
      {"GOTO,1,a", "START", " 1 44 1", ""},
      {"GOTO,1,a", "", "", "schází adresa"_cp852},
      {"GOTO,1,a", "5 6", "", "chybný zápis"_cp852},
      {"GOTO,1,a", "TAB", "", "skok do oblasti dat"_cp852},
      {"GOSUB,2,a", "TAB+1", "", "skok do oblasti dat"_cp852},
      {"PAUSE,13,t", "0.1", " 13 0", ""},
      {"PAUSE,13,t", "31.8", " 13 254", ""},
      {"PAUSE,13,t", "31.99", " 13 255", ""},
      {"PAUSE,13,t", "32", "", "chybné trvání pauzy (0;0.2;..;31.8)sec"_cp852},
      {"PAUSE,13,t", "", "", "chybné trvání pauzy (0;0.2;..;31.8)sec"_cp852},
      {"PAUSE,13,t", ".5", " 13 4", ""},
      {"PAUSE,13,t", "5.", " 13 40", ""},
      {"PAUSE,13,t", "1.234", " 13 9", ""},
      {"REC,116,p[7],d[0],53", " 3", " 116 3 53", ""},
      {"REC,116,p[7],d[0],53", "", " 116 7 53", ""},
      {"REC,116,p[7],d[0],53", " 8", "", "konstanta \"8\" mimo rozsah (0;7)"_cp852},
      {"REC,116,p[7],d[0],53", " X,1", "", "X =chybné určení pinu (0;7)"_cp852},
      {"REC,116,p[7],d[0],53", " 1,32", "", "konstanta \"32\" mimo rozsah (0;31)"_cp852},
      {"REC,116,p[7],d[0],53", " 1,Q", "", "chybná adresa desky(0;31)"_cp852},
      {"RECV,117,p[7],d[0],53", " 1,2", " 117 17 53", ""},
      {"RECB,118,p[7],d[0]]", " 1,2", " 118 17", ""},
      {"RECB,119,p[7],d[[0]]", " 1", " 119 1", ""},
      {"CLS,48,1,14", "", " 48 1 14", ""},
      {"PULSIN(,36,j,p,i[0]", "1,5,2", " 37 37", ""},
      {"PULSIN(,36,j,p,i[0]", ",5,2", "", "chybný stav pinu (0;1)"_cp852},
      {"PULSIN(,36,j,p,i[0]", ",,5,2", "", "schází stav pinu (0;1)"_cp852},
      {"PULSIN(,36,j,p,i[0]", "Q,5", "", "chybný stav pinu (0;1)"_cp852},
      {"PULSIN(,36,j,p,i[0]", "1,5,9", "", "konstanta \"9\" mimo rozsah (0;8)"_cp852},
      {"PULSIN(,36,j,p,i[0]", "1,5,Q", "", "chybné maxtrvani(0;8)"_cp852},
      {"PIN(,56,j,p,i[0]", ",1,3,2", " 57 35", ""},
      {"FREQ(,12,p,i[6]", "1", " 12 97", ""},
      {"PWM(,45,p,i[4]", "2)=X", " 45 66", ""},
      {"AD(,34,p+192,r,c", ",3", " 34 195", ""},
      {"TRIS(,34,p+64,r,c", "3)=1", " 34 67", ""},
      {"LO(,50,v*2+48", ",X", " 50 64", ""},
      {"HI(,v*2+145", "#9)=1", " 163", ""},
      {"LO(,50,v*2+48", ",#5", "", "přenos 1 Bytu lze jen u proměnné 8 az 23"_cp852},
      {"LO(,50,v*2+48", ",#", "", "chybí pořadí proměnné 8 az 23"_cp852},
      {"LO(,50,v*2+48", ",Q)", "", "Q)  neznámé jméno"_cp852},
      {"T,9,b[3]", "", " 9 3", ""},
      {"T,9,b", "256", "", "konstanta \"256\" mimo rozsah (0;255)"_cp852},
      {"T,9,b", "", "", "schází parametr (0;255)"_cp852},
      {"T,9,b", "Q", "", "chybný parametr (0;255)"_cp852},
      {"T,9,a[START]", "", " 9 44 1", ""},
      {"T,9,300,b[70000]", "", "", "CHYBA V SEZNAMU INSTRUKCÍ"_cp852},
  };
  for (const Case& c : cases) check(c);
}

TEST_F(OperandEncoderTest, UnknownAddressBecomesAReference) {
  ContextFixture& fx = fresh();
  fx.ctx.code.RunAddress = fx.ctx.code.LocationCounter = 0;
  fx.statement("GOTO LATER");
  // The values set here differ from each other, so the record below shows each in its own field:
  // 4, 3, 10 and 15.
  fx.ctx.driver.EditorLine = 3;
  fx.ctx.driver.SourceLine = 15;
  fx.ctx.lines.statementEnds[1] = 10;
  fx.ctx.work.nextListingLine = 4;
  // Position 5 is the blank behind GOTO.
  std::size_t pos = 5;
  ASSERT_TRUE(EncodeOperands(fx.ctx, "GOTO LATER", pos, InstructionForm("GOTO,1,a")));
  // An undefined name is no error at this point: two zero bytes hold the place of the address.
  EXPECT_EQ(fx.ctx.code.ListingCodes, " 1 0 0");
  EXPECT_EQ(fx.references(), "LATER,1,4,2,3,10,15\r\n");
}

TEST_F(OperandEncoderTest, ReferenceTextIsCutAtItsComma) {
  ContextFixture& fx = fresh();
  fx.statement("x");
  // The comma inside the quotes belongs to the text and stays; the one after them ends it, so ",5"
  // is dropped. The record also loses the leading blank and has the name in capitals.
  ASSERT_TRUE(EmitForwardRef(fx.ctx, " later+\",\",5")) << fx.error();
  EXPECT_EQ(fx.references(), "LATER+\",\",0,1,0,0,0,0\r\n");
}

}  // namespace
