// Statements compiled through the whole driver: the code each statement
// family produces behind the prologue, and the messages it refuses with.
#include <gtest/gtest.h>

#include "program_fixture.h"

namespace {

using StatementCase = ProgramCase;

// The tables below feed their rows to this class. A row holds the source and the bytes expected
// behind the prologue; a row that must be refused leaves the bytes empty and gives the message as
// its third text.
class StatementTest : public testing::TestWithParam<StatementCase> {};

TEST_P(StatementTest, Compiles) { expectProgram(GetParam()); }

// A new name takes the next variable number, from 8 up, and storing #B in variable n is the byte
// 224+n: N=1 and then X=2 store with 232 and 233, and #5=1 with 229. Two-byte constants go low
// byte first: the sum 34444 is 134*256+140, hence 140 134, while one longer sum stays split into
// 33333 (53 130) and 11111 (103 43). Bit assignments to X that follow each other share one load
// (200) and one store (232); a label between them forces a store and a new load, because a jump
// can arrive there.
INSTANTIATE_TEST_SUITE_P(
    Assignments, StatementTest,
    testing::Values(
        StatementCase{"X=5", "48 5 232"}, StatementCase{"#5=1", "48 1 229"}, StatementCase{"#B=1", "48 1"},
        StatementCase{"#A=3", "49 3"}, StatementCase{"#40=1", "", "chybný zápis levé strany rovnice"},
        StatementCase{"SEC=30", "48 30 29"}, StatementCase{"X=SEC", "27 232"}, StatementCase{"X=NOT #B", "51 232"},
        StatementCase{"X=0\nB(NOT #B)=X", "4 232 136 51 122"}, StatementCase{"X=1\nX+1", "48 1 232 200 54 232"},
        StatementCase{"N=1\nN XOR 5", "48 1 232 200 49 5 25 232"}, StatementCase{"@Z=#0\nZ=1", "48 1 224"},
        // Summed constants are joined while the joined text, with its letter
        // K, stays below 24 characters.
        StatementCase{"Y=0\nX=Y+11111+11111+11111+1111", "4 232 200 18 140 134 21 233"},
        StatementCase{"Y=0\nX=Y+11111+11111+11111+11111", "4 232 200 18 53 130 21 18 103 43 21 233"},
        StatementCase{"@Y=#10\nZ=1", "", "schází definice @Z=#"},
        // After SYMBOL one character of any kind separates the name.
        StatementCase{"SYMBOL,AB=5\nX=AB", "48 5 232"}, StatementCase{"SYMBOL5", "", "chybná definice"},
        StatementCase{"SYMBOL 9A=5", "", "návěští nesmí zacínat císlicí"},
        StatementCase{"X=0\nX,3=1\nX,5=0", "4 232 200 211 197 232"},
        StatementCase{"X=0\nX,3=1\nL:\nX,5=0", "4 232 200 211 232 200 197 232"},
        StatementCase{"X=0\nTEMPADR 5000\nX,3=1\nL:\nX,5=0", "4 232 200 211 232 200 197 232"},
        StatementCase{"#B,3=1", "211"}, StatementCase{"#5,3=1", "197 211 229"},
        StatementCase{"#40,3=1", "", "chybný index proměnné(0;31)"},
        StatementCase{"X=0\nHI(X),3=1", "4 232 200 219 232"},
        StatementCase{"X=0\nLO(X),9=1", "", "chybné pořadí bitu (0;7)"},
        StatementCase{"X=0\nX,A-B=1", "", "nepřípustné znaky \"A-B\""}, StatementCase{"SEC,2=1", "27 210 29"},
        StatementCase{"X=0\nX,16=1", "", "16 =chybné pořadí bitu (0;7)"},
        StatementCase{"X=0\nX,3=2", "", "chybný stav bitu (0;1)"}, StatementCase{"Q,3=1", "", "Q  neznámé jméno"},
        StatementCase{"WRDI,3=1", "", "zde nelze použít bitovou instrukci"},
        StatementCase{"X=1\nOUT(3)=X", "48 1 232 200 34 99"}, StatementCase{"X=1\nPWM(2)=X", "48 1 232 200 45 66"},
        StatementCase{"N=1\nX=2\nLO(N)=X", "48 1 232 48 2 233 201 160"}, StatementCase{"OUT(3=1", "", "chybí \")\""},
        StatementCase{"X=", "", "znak(y) bez významu"}, StatementCase{"SEC=", "", "chybí tvar"},
        StatementCase{"SEC X=1", "", "nepřípustný znak"}, StatementCase{"X Y=1", "", "schazí \":\""},
        StatementCase{"GETSEC=1", "", "jméno GETSEC obsazeno"}, StatementCase{"ABCDEFGHIJ=1", "", "dlouhé jméno"},
        StatementCase{"#200", "200"}, StatementCase{"#5 6", "", "\" 6\" znak(y) bez významu"},
        StatementCase{"#", "", "neznámý tvar"}, StatementCase{"=5", "", "chybný zápis levé strany rovnice"},
        StatementCase{"+1", "", "chybný zápis levé strany rovnice"}, StatementCase{"CLS", "48 1 14"},
        StatementCase{"TOVAK-M\nCLS", "", "\"CLS\"=nepřípustná insrukce"},
        StatementCase{"TOVAK-M\nTOVAK-T\nCLS", "48 1 14"}, StatementCase{"LOOP", ""},
        StatementCase{"LOOP X", "", "chybí \":\""}, StatementCase{"PRINT \"IF OK THEN\"", "", "schází \""}));

// Sixteen names fit. The seventeenth is refused, and the outcome points at the line that asked for
// it.
TEST(AssignmentTest, VariablesRunOut) {
  std::string source;
  for (int k = 0; k < 16; ++k) source += "V" + std::to_string(k) + "=1\n";
  ProgramFixture fixture;
  fixture.compile(source + "W=1");
  EXPECT_EQ(fixture.message(), "proměnné jsou vyčerpány");
  EXPECT_EQ(fixture.outcome.cursorLine, 16);
}

// An address follows its jump low byte first: 300 is 1*256+44, hence 1 44 1. The user's code
// begins at 115, so a label on the first line, like XAS, is 115, and L behind a three-byte GOTO is
// 118. PAUSE takes the value and the port state together or neither; with 5 and 6 the state goes
// to #A (49 6) before the value goes to #B (48 5). GOTO and RETURN close their line, so a further
// statement there is refused, while a ' comment behind GOTO is accepted.
INSTANTIATE_TEST_SUITE_P(
    TableStatements, StatementTest,
    testing::Values(StatementCase{"GOTO 300", "1 44 1"}, StatementCase{"GOTOL\nL:", "1 118 0"},
                    StatementCase{"RETURN", "43"}, StatementCase{"RET", "43"}, StatementCase{"PAUSE 1", "13 8"},
                    StatementCase{"PAUSE 1,5", "", "chybí parametr \"stav portu\""},
                    StatementCase{"PAUSE 1,5,6", "49 6 48 5 26 8"}, StatementCase{"SLEEP 1", "20 8"},
                    // A value computed through #A leaves the port state on the
                    // stack until it is computed: #A holds Z, #B X+Y or X*Y.
                    StatementCase{"X=0\nY=0\nZ=0\nPAUSE 1,X+Y,Z", "4 232 4 233 4 234 200 137 21 138 26 8"},
                    StatementCase{"X=0\nY=0\nZ=0\nSLEEP 1,X*Y,Z", "4 232 4 233 4 234 200 137 16 138 17 8"},
                    // A value whose code leaves #A alone keeps the exchange.
                    StatementCase{"Z=0\nPAUSE 1,NOT SEC,Z", "4 232 200 52 27 51 26 8"},
                    StatementCase{"X=0\nZ=0\nPAUSE 1,X+1,Z", "4 232 4 233 137 200 54 26 8"},
                    StatementCase{"RECV 1,2", "117 17 53"}, StatementCase{"REC", "116 7 53"},
                    StatementCase{"GOTO 300:X=1", "", "znak(y) bez významu(GOTO a RET ukončí řádek)"},
                    StatementCase{"GOTO 300 'jump", "1 44 1"},
                    // XAS and the time name GETDAY share a place in the name
                    // index; each is still found as itself.
                    StatementCase{"XAS:\nX=GETDAY\nGOTO XAS", "48 22 232 1 115 0"},
                    StatementCase{"GOTO XAS\nXAS:\nX=GETDAY", "1 118 0 48 22 232"},
                    StatementCase{"RETURN:X=1", "", "znak(y) bez významu(GOTO a RET ukončí řádek)"},
                    StatementCase{"RETURN X", "", "znak(y) bez významu(GOTO a RET ukončí řádek)"}));

// The instruction byte for text is 103 plus its characters, up to eight. Twenty characters at
// position 10 need two instructions: 111 138 (103+8, 10+128) carries sixteen, and 107 26 (103+4,
// 10+16) the last four. A number without a width takes five columns, so 5, 6 and 7 print at 0, 5
// and 10. With width 2, X stands at 0, "AB" at 2 and Y at 4. Neighbouring DISPL statements share
// one instruction: "AB" and then 1,2 give a single count of 4.
INSTANTIATE_TEST_SUITE_P(
    IoStatements, StatementTest,
    testing::Values(StatementCase{"X=0\nSENDV 1,2,X", "4 232 200 49 232 113 17"},
                    StatementCase{"SENDV 1,2,PORT", "33 49 32 113 17"},
                    StatementCase{"X=0\nSENDV 1,2,X=5", "4 232 48 5 49 232 113 17"},
                    StatementCase{"SENDB 1,2,3,4", "48 4 49 3 114 17"}, StatementCase{"RECB 1,2,5", "48 5 52 119 17"},
                    StatementCase{"SENDV 1", "", "chybí parametr (SENDV Pin,Deska,Proměnná)"},
                    StatementCase{"SENDV 1,2,", "", "chybí cílová proměnná"},
                    StatementCase{"SENDV 1,2,5", "", "není jméno proměné"},
                    StatementCase{"SENDB 1,2,3", "", "chybí parametr (SENDB Pin,Deska,ZacBloku,Delka)"},
                    StatementCase{"SERIN 3,#8,4", "42 27 176"}, StatementCase{"SEROUT 3,#8,4", "16 16 42 27 48"},
                    StatementCase{"SERIN PORT3,#8,4", "42 27 176"},
                    StatementCase{"SERIN 8,#8,4", "", "chybné pořadí pinu (0;7)"},
                    StatementCase{"SERIN 1,#23,20", "", "zadání mino rozsah RAM"},
                    StatementCase{"SERIN 1,#8,33", "", "chybný parametr(1;32)"},
                    StatementCase{"SERIN 1,NOVAR,4", "", "NOVAR  neznámé jméno"},
                    StatementCase{"SOUND 1,2,3", "48 3 49 2 41 1"}, StatementCase{"SOUND 1,,3", "", "chybí parametr"},
                    StatementCase{"DISPL(1,2)", "48 2 49 1 5 0"}, StatementCase{"DISPL(1,2", "", "chybí \")\""},
                    // NOT #B complements the #B the statement found, which
                    // comes back from the stack.
                    StatementCase{"X=0\nDISPL(X,NOT #B)", "4 232 136 51 5 0"},
                    StatementCase{"DISPL \"AB\"\nDISPL 1,2\nX=1", "5 4 65 66 1 2 48 1 232"},
                    StatementCase{"X=1\nDISPL 7", "48 1 232 5 1 7"}, StatementCase{"DISPL \"AB", "", "schází \""},
                    StatementCase{"X=1:DISPL 1", "", "instrukce vyžaduje samostatný řádek"},
                    StatementCase{"PRINT 10;\"T=\"", "105 10 84 61"},
                    // Up to eight characters the instruction byte counts them;
                    // from nine on the position's top bit adds eight.
                    StatementCase{"PRINT 0,0;\"ABCDEFGH\"", "111 0 65 66 67 68 69 70 71 72"},
                    StatementCase{"PRINT 0;\"ABCDEFGHI\"", "104 128 65 66 67 68 69 70 71 72 73"},
                    StatementCase{"PRINT 10;\"ABCDEFGHIJKLMNOPQRST\"",
                                  "111 138 65 66 67 68 69 70 71 72 73 74 75 76 77 78 79 80 107 26 81 82 83 84"},
                    StatementCase{"X=0\nPRINT 0,5,2;X", "4 232 200 98 4 104 3 46 99 0"},
                    StatementCase{"X=0\nPRINT 3;X", "4 232 200 101 3"},
                    StatementCase{"X=0\nPRINT X", "4 232 200 101 0"},
                    // Items separated by commas, each in the next field.
                    StatementCase{"X=0\nY=0\nPRINT 0;X,Y", "4 232 4 233 200 101 0 201 101 5"},
                    StatementCase{"X=0\nY=0\nPRINT X,Y", "4 232 4 233 200 101 0 201 101 5"},
                    StatementCase{"PRINT 0;5,6,7", "48 5 101 0 48 6 101 5 48 7 101 10"},
                    StatementCase{"X=0\nY=0\nPRINT 0,2;X,\"AB\";Y", "4 232 4 233 200 98 0 105 2 65 66 201 101 4"},
                    StatementCase{"X=0\nPRINT X,,X", "", "chybí text nebo proměnná"},
                    // Behind the ";" any run of separators goes.
                    StatementCase{"X=0\nPRINT 0,0;,,,X", "4 232 200 101 0"},
                    // A number's field counts once against the display's end:
                    // 118 + 5 reaches 123, 123 + 5 would pass 127.
                    StatementCase{"X=0\nPRINT 118;X", "4 232 200 101 118"},
                    StatementCase{"X=0\nPRINT 118;X;\"A\"", "4 232 200 101 118 104 123 65"},
                    StatementCase{"X=0\nPRINT 123;X", "", "zápis mimo rozsah displeje"},
                    StatementCase{"X=0\nPRINT 123,5,2;X", "", "zápis mimo rozsah displeje"},
                    StatementCase{"X=0\nPRINT 0,6;X", "", "chybný počet míst (1;5)"},
                    StatementCase{"X=0\nPRINT 0,5,5;X", "", "desetinná tečka mimo císlo"},
                    StatementCase{"PRINT 125,5;\"A\"", "", "zápis mimo rozsah displeje"},
                    StatementCase{"PRINT \"A\"X", "", "znak(y) bez významu"},
                    StatementCase{"TOVAK-M\nPRINT 1", "", "\"PRINT 1\"=nepřípustná insrukce"}));

// A comparison of two constants is decided while compiling: 2>1 leaves just its statement, and 1>2
// drops the whole THEN part, names included, so Z is the first variable and stores with 232.
// Before a bare GOTO the jump tests the condition and goes to the target; before other statements
// it tests the opposite and skips them. For X,3=1 that is 83 with GOTO 300 but 67 with THEN X=1,
// aimed at 124: 115 plus two bytes for X=0, one for the load, three for the jump and three for
// X=1.
INSTANTIATE_TEST_SUITE_P(
    ControlFlows, StatementTest,
    testing::Values(
        StatementCase{"IF 2>1 THEN X=1", "48 1 232"}, StatementCase{"IF 1>2 THEN X=1:Y=2\nZ=3", "48 3 232"},
        StatementCase{"X=0\nIF X,3=1 THEN GOTO 300", "4 232 200 83 44 1"},
        StatementCase{"IF #B,0=0 THEN GOTO 300", "64 44 1"},
        StatementCase{"IF APPEND(2),3=1 THEN GOTO 300", "34 130 83 44 1"},
        StatementCase{"IF SEC,1=0 THEN GOTO 300", "27 65 44 1"},
        StatementCase{"X=0\nIF X,3=1 THEN X=1\nNOP", "4 232 200 67 124 0 48 1 232 0"},
        StatementCase{"IF X THEN Y=1", "", "chybí porovnání"},
        // A constant on the left after the exchange: 5 < X*Y is
        // tested as X*Y >= 6, 5 >= X*Y as X*Y < 6; against 65535
        // the exchange stays, as no value passes it.
        StatementCase{"X=0\nY=0\nIF 5<X*Y THEN GOTO 300", "4 232 4 233 200 137 16 49 6 22 81 44 1"},
        StatementCase{"X=0\nY=0\nIF 5>=X*Y THEN GOTO 300", "4 232 4 233 200 137 16 49 6 22 65 44 1"},
        StatementCase{"X=0\nY=0\nIF 65535<X*Y THEN GOTO 300", "4 232 4 233 200 137 16 52 19 255 255 22 65 44 1"},
        StatementCase{"X=0\nY=0\nIF 65535>=X*Y THEN GOTO 300", "4 232 4 233 200 137 16 52 19 255 255 22 81 44 1"},
        // A number above 65535 is no value there either.
        StatementCase{"X=0\nY=0\nIF 99999<X*Y THEN GOTO 300", "", "99999  neznámé jméno"},
        StatementCase{"X=0\nY=0\nIF X*Y<=99999 THEN GOTO 300", "", "99999  neznámé jméno"},
        StatementCase{"IF 1=Q THEN Y=1", "", "1  neznámé jméno"},
        StatementCase{"IF 1=1 THEN GOTO", "", "schází adresa"},
        StatementCase{"IF #B,0=0 THEN GOTO 300:X=1", "", "znak(y) bez významu(GOTO a RET ukončí řádek)"},
        StatementCase{"BRANCH 01,300,/4,400", "67 44 1 7 81 144 1"},
        StatementCase{"BRANCH 01,L1,/4,L2\nL1:\nL2:", "67 122 0 7 81 122 0"},
        StatementCase{"SEARCH #9,1,2", "48 2 49 1 11 9 233"}, StatementCase{"SEARCH #9,1,", "", "chybí hledané znaky"},
        StatementCase{"SEARCH #9,,2", "", "chybí parametr"},
        StatementCase{"BRANCH 04,300", "", "test bitu 0az3 nelze kombinovat s testem bitu 4az7"},
        StatementCase{"BRANCH 8,300", "", "chybný bit (0;7)"}, StatementCase{"BRANCH 1", "", "schází adresa"},
        StatementCase{"X=1\nEND\nY=2", "48 1 232"}, StatementCase{"BEGIN\nBEGIN", "", "chybí \"END\""},
        StatementCase{"BEGIN\nX=1", "", "chybí END"},
        StatementCase{"X=1:END", "", "instrukce vyžaduje samostatný řádek"}));

// One display instruction for a run of display data, counted in its one
// length byte: "text" of `count` characters `ch`.
std::vector<int> displayInstruction(int count, char ch) {
  // For 10 and 'A' this is 5, 10 and ten times 65. A count above 255 would describe code that
  // cannot exist.
  std::vector<int> bytes = {5, count};
  bytes.insert(bytes.end(), static_cast<std::size_t>(count), ch);
  return bytes;
}

// The first statement shows only A's and the second only B's, so the bytes tell which statement
// they came from and where a new instruction starts.
TEST(IoStatementTest, DisplayDataMergesWhileItsLengthByteCanCountIt) {
  const struct {
    int first;
    int second;
    // Both limits must hold for a merge: 90 is below 100, but 90+200=290 does not fit a byte,
    // while 10+240=250 does.
    bool merged;
  } cases[] = {
      {99, 10, true},    // below 100 pending bytes the next statement joins them
      {100, 10, false},  // from 100 on it starts an instruction of its own
      {90, 200, false},  // so does one that would carry the count past 255
      {10, 240, true},
  };
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile("DISPL \"" + std::string(static_cast<std::size_t>(c.first), 'A') + "\"\nDISPL \"" +
                    std::string(static_cast<std::size_t>(c.second), 'B') + "\"");
    // A failed compile ends the whole test, since the bytes below would mean nothing. The message
    // names a case by its first length alone, so keep that different in each row.
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.first << ": " << fixture.message();
    std::vector<int> expected;
    if (c.merged) {
      // One header counts both texts, 5 109 for 99 and 10. In the other branch each text keeps its
      // own, 5 100 and later 5 10 for 100 and 10.
      expected = {5, c.first + c.second};
      expected.insert(expected.end(), static_cast<std::size_t>(c.first), 'A');
      expected.insert(expected.end(), static_cast<std::size_t>(c.second), 'B');
    } else {
      expected = displayInstruction(c.first, 'A');
      const std::vector<int> second = displayInstruction(c.second, 'B');
      expected.insert(expected.end(), second.begin(), second.end());
    }
    EXPECT_EQ(fixture.userCode(), expected) << c.first << "+" << c.second;
  }
}

// Pins the conditional jump of each comparison twice, as a jump to an address and as a skip over
// statements. The codes form pairs 16 apart, 65 with 81 and 68 with 84, and a pair holds a test
// and its opposite.
TEST(ControlFlowTest, ComparisonsJumpWithTheirCodes) {
  const struct {
    const char* op;
    // The code used before a bare GOTO, where the jump is taken when the comparison holds. "<" and
    // ">" share 65, so the code alone does not tell them apart.
    int jump;
  } cases[] = {{"<", 65}, {">", 65}, {">=", 81}, {"<=", 81}, {"=", 68}, {"<>", 84}};
  for (const auto& c : cases) {
    ProgramFixture fixture;
    fixture.compile(std::string("X=0\nY=0\nIF X") + c.op + "Y THEN GOTO 300");
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << c.op << ": " << fixture.message();
    std::vector<int> code = fixture.userCode();
    ASSERT_GE(code.size(), 3u);
    // The program ends in the jump code and the address 300, low byte first. The bytes before
    // them, which bring in the operands, are left open by this test.
    EXPECT_EQ(std::vector<int>(code.end() - 3, code.end()), bytes(std::to_string(c.jump) + " 44 1")) << c.op;
    // With statements behind THEN the jump skips them: the opposite code.
    fixture.compile(std::string("X=0\nY=0\nIF X") + c.op + "Y THEN X=1");
    code = fixture.userCode();
    ASSERT_GE(code.size(), 6u);
    // X=1 takes three bytes (48 1 232) and the jump before it three, so the jump code is sixth
    // from the end; the size check above keeps this index from wrapping below zero. XOR with 16
    // works in both directions: 65 becomes 81, and 84 becomes 68.
    EXPECT_EQ(code[code.size() - 6], c.jump ^ 16) << c.op;
  }
}

// DATA amid running code gets a jump over it: X=1 fills 115 to 117, the jump 118 to 120 and the
// two data bytes 121 and 122, so the target is 123. Behind RETURN the code does not run on into
// the data, and the jump is left out. A number in DATA gives its low byte: 300 becomes 44. FILL
// repeats the whole text, so 2 and "AB" give four bytes. A label before DATA names the data, and a
// GOTO to it is refused.
INSTANTIATE_TEST_SUITE_P(
    Directives, StatementTest,
    testing::Values(StatementCase{"X=1\nDATA 1,2\nY=2", "48 1 232 1 123 0 1 2 48 2 233"},
                    StatementCase{"RETURN\nDATA 1,2", "43 1 2"},
                    StatementCase{"X=1\nTAB:DATA 5,6\nY=2", "48 1 232 1 123 0 5 6 48 2 233"},
                    StatementCase{"X=1\nTAB:DATA 5,6\nGOTO TAB", "", "skok do oblasti dat"},
                    StatementCase{"DATA 300,\"A\"", "44 1 65"}, StatementCase{"DATA 1,)", "", "chybný zápis čísla"},
                    StatementCase{"X=1:DATA 1", "", "instrukce vyžaduje samostatný řádek"},
                    StatementCase{"FILL 3,0", "0 0 0"}, StatementCase{"FILL 2,\"AB\"", "65 66 65 66"},
                    StatementCase{"FILL 0,1", "", "chybný zápis čísla"},
                    StatementCase{"RDEP #8,1,100", "48 100 49 1 35 176"},
                    StatementCase{"WREP #8,1,100", "48 100 49 1 35 48"},
                    StatementCase{"RDEP #8,1", "", "chybí adresa EEPROM"},
                    StatementCase{"SAVECODE A-B", "", "nepřípustný znak \"-\""},
                    StatementCase{"!60", "", "krokovat lze max.50 řádků"},
                    StatementCase{"TEMPADR 500\n!", "", "krokování nelze použít při TEMPADR,INCLUDE"},
                    StatementCase{"SAVECODE\n!", "", "krokování nelze použít při SAVECODE,BEGIN..END"},
                    StatementCase{"DATA 1\n!", "", "krokování nelze použít při DATA v 1.řádku"},
                    StatementCase{"ORG 65535", "", "zápis mimo rozsah eeprom"},
                    StatementCase{"OFFMOVE X", "", "\" X\" znak(y) bez významu"},
                    StatementCase{"\"A", "", "chybná náhrada znaku (\"znak\"=kód)"},
                    StatementCase{"\"", "", "chybná náhrada znaku (\"znak\"=kód)"}));

// DATA as the first statement behind ORG is stored without the three-byte jump that DATA directly
// behind X=1 gets.
TEST(DirectiveTest, DataThatStartsABlockNeedsNoJump) {
  ProgramFixture fixture;
  fixture.compile("X=1\nORG 1000\nDATA 5");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  // X=1 takes 3 bytes, ORG adds 3 and the data 1. A jump over the data would make it 3 more.
  EXPECT_EQ(fixture.code().size(), kPrologueBytes + 3 + 3 + 1);
  EXPECT_EQ(fixture.code().back(), 5);
}

// The argument decides both the file and the layout: a name gives that file with .TXT and a text
// starting with "data ", while the number 4 gives tab-separated values in savecode.txt.
TEST(DirectiveTest, SaveCodeWritesItsDump) {
  ProgramFixture fixture;
  fixture.compile("SAVECODE DUMP\nDATA 1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.file("DUMP.TXT").substr(0, 5), "data ");
  // The same fixture compiles again. The two dumps have different names, so this check cannot pass
  // on the first one's file.
  fixture.compile("SAVECODE 4\nX=1");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_EQ(fixture.file("savecode.txt").substr(0, 9), "1\t12\t0\t1\r");
}

// END stops compiling, so taking one of these names for it would leave X=1 without code. The bytes
// of X=1 show that the whole name was read as a label; an underscore continues the name just as a
// letter or digit does.
TEST(ControlFlowTest, EndFollowedByALetterOrDigitIsALabel) {
  for (const char* source : {"END9:X=1", "ENDZ:X=1", "END_:X=1"}) {
    ProgramFixture fixture;
    fixture.compile(source);
    ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << source << ": " << fixture.message();
    EXPECT_EQ(fixture.userCode(), bytes("48 1 232")) << source;
  }
}

// A stepped line has the byte 63 in front of its code. With !2 that is X=1 and Y=2, while Z=3 on
// the third line goes without.
TEST(DirectiveTest, SteppingMarksTheNextLines) {
  ProgramFixture fixture;
  fixture.compile("!2\nX=1\nY=2\nZ=3");
  ASSERT_EQ(fixture.outcome.kind, CompileOutcome::Kind::Success) << fixture.message();
  EXPECT_TRUE(fixture.ctx->driver.SteppingRequested);
  EXPECT_EQ(fixture.ctx->code.trace.count, 2);
  EXPECT_EQ(fixture.userCode(), bytes("63 48 1 232 63 48 2 233 48 3 234"));
}

}  // namespace
