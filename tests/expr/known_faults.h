// The faults of the compiler that the tests of compiled code have found and
// that are not yet mended.
//
// A case that shows a fault on the list `kUnmendedFaults` is reported, not
// failed. A table case of a listed fault that no longer shows it fails with
// the request to take the fault off the list, so the list shrinks as the
// compiler is mended; once it is empty, every case must hold.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <string>

enum class KnownFault {
  kNone,
  // Expressions and conditions.
  kNotOfRegisterBLost,          // NOT #B loads #B without complementing it
  kRegisterBAfterComputedPart,  // #B used after a part that is computed first: refused, or overwritten
  kRegisterBInConditionLeft,    // #B in a condition's left operand reads the right operand's value
  kExchangeInPushPair,          // a push-pop pair around an exchange becomes one exchange: the pushed value is lost
  kConditionConstantMovedDown,  // a constant left of "<" or ">=" becomes v-1 where v+1 is right
  kRepeatedLoadSkipsTwo,        // a repeated #A load after a removed one is kept
  kConstantsFoldedOnce,         // constant loads are joined in one round only
  // Statements.
  kPrintDropsCommaItems,         // PRINT items after a comma are not compiled
  kPrintEndCheckAddsWidthTwice,  // the end of the display is checked with the width added twice
  kPortWaitOperandOverwritten,   // PAUSE t,x,y computes x into #A after y was loaded
  kIncludeInUnusedSection,       // the dropped include line shifts the second run's lines
  kIfLabelMovedOntoData,         // the false branch of an IF before DATA jumps into the data
  kDataJumpSkipsDisplay,         // the jump over DATA lands behind the display data that follows
  kDataLabelUnderTempadr,        // the label before DATA is not moved onto the data under TEMPADR
};

// clang-format off
inline constexpr KnownFault kUnmendedFaults[] = {
    KnownFault::kRegisterBInConditionLeft,
    KnownFault::kIncludeInUnusedSection,
};
// clang-format on

inline bool unmended(KnownFault fault) {
  return fault != KnownFault::kNone &&
         std::find(std::begin(kUnmendedFaults), std::end(kUnmendedFaults), fault) != std::end(kUnmendedFaults);
}

inline const char* faultName(KnownFault fault) {
  static const char* const kNames[] = {"none",
                                       "NotOfRegisterBLost",
                                       "RegisterBAfterComputedPart",
                                       "RegisterBInConditionLeft",
                                       "ExchangeInPushPair",
                                       "ConditionConstantMovedDown",
                                       "RepeatedLoadSkipsTwo",
                                       "ConstantsFoldedOnce",
                                       "PrintDropsCommaItems",
                                       "PrintEndCheckAddsWidthTwice",
                                       "PortWaitOperandOverwritten",
                                       "IncludeInUnusedSection",
                                       "IfLabelMovedOntoData",
                                       "DataJumpSkipsDisplay",
                                       "DataLabelUnderTempadr"};
  return kNames[static_cast<int>(fault)];
}

// Judges one table case of `fault` (kNone for a case that must simply hold):
// `problem` is empty when the case holds, else what went wrong.
inline void expectHolds(KnownFault fault, const std::string& what, const std::string& problem) {
  if (!unmended(fault)) {
    EXPECT_EQ(problem, "") << what;
  } else if (problem.empty()) {
    ADD_FAILURE() << what << " holds now: take " << faultName(fault) << " off the unmended faults";
  } else {
    std::cout << "[ known    ] " << faultName(fault) << ": " << what << ": " << problem << "\n";
  }
}
