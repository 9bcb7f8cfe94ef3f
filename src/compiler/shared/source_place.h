// SourcePlace: where the compile stands, as the stages below the statement
// compiler need to know it.
//
// The error procedure places the cursor by the statement being compiled,
// references and stepping marks remember its lines, and the name tables
// note section calls by the run and line. The compile driver keeps all of
// that in its own state and answers these questions from it; the lower
// stages only ask. The answers change as the compile goes on, so they are
// asked at the moment they are needed, never kept.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/shared/diagnostics.h"

class SourcePlace {
 public:
  virtual ~SourcePlace() = default;

  // The run: the pre-pass or the code run, and whether the line lies
  // inside BEGIN..END.
  virtual bool prePass() const = 0;
  virtual bool inSection() const = 0;
  // The 1-based editor line of the statement, 0 in the prologue.
  virtual std::uint16_t editorLine() const = 0;
  // The count of lines read in this run, included files' lines too.
  virtual std::uint16_t sourceLine() const = 0;
  // The statement being compiled: its text S, the address its listing
  // line shows (the RunAddress when it began), its recorded end column in
  // its line (0 when the line has more statements than recorded) and where
  // an error in it is shown.
  virtual std::string_view statementText() const = 0;
  virtual std::uint16_t statementAddress() const = 0;
  virtual std::uint16_t statementEnd() const = 0;
  virtual ErrorPlace errorPlace() const = 0;
};
