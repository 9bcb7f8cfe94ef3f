/*
 * Checks the progress shown on an error stream, as separate lines or as one bar redrawn in place,
 * and that nothing is written while the display would stay the same.
 */
#include "app/headless_progress.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/cp852.h"

namespace {

TEST(HeadlessProgress, PlainLinesWhenAQuarterIsPassed) {
  std::ostringstream err;
  {
    HeadlessProgress progress(err, false);
    progress.beginProgress("ODESLÁNÍ DAT"_cp852, "BYT", 100, 100);
    // 10 and 20 are below the first quarter, 25 and 50 reach one, 49 passes none, 99 is the first
    // value past 75, and 100 ends the transfer.
    for (std::uint16_t done : {10, 20, 25, 49, 50, 99, 100}) progress.reportProgress(done);
  }
  EXPECT_EQ(err.str(),
            "ODESLÁNÍ DAT: 0 of 100 bytes\n"
            "ODESLÁNÍ DAT: 25 of 100 bytes\n"
            "ODESLÁNÍ DAT: 50 of 100 bytes\n"
            "ODESLÁNÍ DAT: 99 of 100 bytes\n"
            "ODESLÁNÍ DAT: 100 of 100 bytes\n");
}

TEST(HeadlessProgress, ABarDrawnInPlaceAndEndedWithTheTransfer) {
  std::ostringstream err;
  HeadlessProgress progress(err, true);
  progress.beginProgress("příjem dat"_cp852, "BYT", 80, 80);
  progress.reportProgress(1);  // the same cell count: not drawn again
  // 40 of 80 fills 20 of the 40 cells.
  progress.reportProgress(40);
  progress.endLine();
  // The line is already ended, so the second call adds nothing.
  progress.endLine();
  EXPECT_EQ(err.str(),
            "\rpříjem dat [........................................] 0 of 80 bytes"
            "\rpříjem dat [####################....................] 40 of 80 bytes\n");
}

}  // namespace
