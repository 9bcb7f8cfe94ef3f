/*
 * Checks the text that TracedLine appends to a file while a link works through it: a heading, then
 * a line with the time in milliseconds for each byte and event. A simulated line supplies the
 * bytes and the times, so the whole file can be compared literally.
 */
#include "link/traced_line.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "link/module_link.h"
#include "platform/testing/fake_serial.h"

namespace {

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

TEST(TracedLine, EveryByteWithItsTimeAndDirection) {
  char pattern[] = "/tmp/tovak-trace-XXXXXX";
  // mkstemp creates the file to reserve a unique name. Its descriptor is closed because AppendFile
  // opens the file by path.
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  {
    // Text from an earlier opening must still stand before the new heading.
    AppendFile file;
    ASSERT_TRUE(file.open(pattern));
    file.append("kept\n");
  }
  AppendFile file;
  ASSERT_TRUE(file.open(pattern));
  FakeSerial serial;
  serial.advance(5'000'000);  // the trace counts from its own start
  TracedLine traced(serial, serial, file, "heading", [] { return std::string("/dev/ttyS9"); });
  ModuleLink link(traced, serial);
  // This byte is waiting before the link opens the line, so it is traced as received and then
  // counted as dropped.
  serial.arrive({0x41}, 0);
  EXPECT_TRUE(link.openLine());
  // Times are cut off, not rounded: 1,234,567 ns shows as 1.234. The next byte, 500,000 ns later,
  // shows as 1.734.
  serial.echoDelayNs = 1'234'567;
  link.sendByte(0x02);
  serial.arrive({0xFF}, 500'000);
  EXPECT_EQ(link.receiveByte(5), 0xFF);
  serial.advance(1'000'000'000);
  link.releaseLine();
  EXPECT_EQ(readWhole(pattern),
            "kept\n"
            "# heading\n"
            "       0.000 # opened /dev/ttyS9\n"
            "       0.000 <- 41  65\n"
            "       0.000 # 1 received bytes dropped\n"
            "       0.000 -> 02   2\n"
            "       1.234 <- 02   2\n"
            "       1.734 <- FF 255\n"
            "    1001.734 # released\n");
  std::remove(pattern);
}

TEST(TracedLine, ALineThatCannotBeTakenIsNoted) {
  char pattern[] = "/tmp/tovak-trace-XXXXXX";
  const int fd = mkstemp(pattern);
  ASSERT_GE(fd, 0);
  close(fd);
  AppendFile file;
  ASSERT_TRUE(file.open(pattern));
  FakeSerial serial;
  serial.openError = "/dev/ttyS9: zařízení neexistuje";
  TracedLine traced(serial, serial, file, "h", {});
  EXPECT_FALSE(traced.acquire());
  // The expected file ends with the failed opening, so this byte must leave no entry.
  traced.writeByte(7);  // lost: the line is not held
  EXPECT_EQ(readWhole(pattern), "# h\n       0.000 # cannot open /dev/ttyS9: zařízení neexistuje\n");
  std::remove(pattern);
}

}  // namespace
