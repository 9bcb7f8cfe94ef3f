/*
 * Drives a SerialPort from both ends of a pseudo-terminal, so that line settings, byte transfer,
 * exclusive use and waits are checked on a real terminal device without hardware. The fixture
 * creates a fresh pair for each test and gives the port the slave's path; the port opens nothing
 * usable until acquire() succeeds, so most tests start with that call. Bytes then pass between the
 * pair's send() and receive() and the port's readByte() and writeByte(). Time limits are
 * nanoseconds, checked against the steady clock with margins that tolerate a slow machine.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace {

// A pseudo-terminal: the port opens the slave side by its path, the test
// plays the module on the master side.
class PseudoTerminal {
 public:
  // A failure at any step leaves path_ empty, which SetUp turns into a failed test.
  PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ >= 0 && grantpt(master_) == 0 && unlockpt(master_) == 0) path_ = ptsname(master_);
  }
  ~PseudoTerminal() { closeMaster(); }

  const std::string& path() const { return path_; }
  // Also hangs up the slave side. The -1 keeps the destructor from closing the descriptor a second
  // time.
  void closeMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
  }
  void send(std::string_view bytes) { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Gives up after 5 s without data, so a short result means bytes were lost. It never reads past
  // count: with 9 wanted and 4 received, the next read asks for at most 5.
  std::string receive(std::size_t count) {
    std::string bytes;
    while (bytes.size() < count) {
      pollfd ready{master_, POLLIN, 0};
      if (poll(&ready, 1, 5000) <= 0) break;
      char buffer[64];
      ssize_t got = read(master_, buffer, std::min(sizeof buffer, count - bytes.size()));
      if (got <= 0) break;
      bytes.append(buffer, std::size_t(got));
    }
    return bytes;
  }

 private:
  int master_ = -1;
  std::string path_;
};

std::int64_t elapsedNs(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - since).count();
}

TEST(ComPortDevice, TheSettingsNameTheDeviceOrTheUsualOneStands) {
  EXPECT_EQ(comPortDevice(1, "", ""), "/dev/ttyS0");
  EXPECT_EQ(comPortDevice(2, "", ""), "/dev/ttyS1");
  EXPECT_EQ(comPortDevice(1, "/dev/ttyUSB0", "/dev/ttyUSB1"), "/dev/ttyUSB0");
  EXPECT_EQ(comPortDevice(2, "/dev/ttyUSB0", "/dev/ttyUSB1"), "/dev/ttyUSB1");
  EXPECT_EQ(comPortDevice(2, "/dev/ttyUSB0", ""), "/dev/ttyS1");
}

class SerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(pty.path().empty()); }
  // Declared before port, whose initializer needs the path; port is therefore also destroyed
  // first, while the master is still open.
  PseudoTerminal pty;
  SerialPort port{pty.path()};
};

TEST_F(SerialPortTest, TheLineIsSetRawAt9600With8DataBitsAndTwoStopBits) {
  ASSERT_TRUE(port.acquire());
  int fd = open(pty.path().c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    // Exclusive: only a privileged user gets a second look at the settings.
    EXPECT_EQ(errno, EBUSY);
    GTEST_SKIP() << "the settings can only be read past the exclusive open";
  }
  termios settings{};
  ASSERT_EQ(tcgetattr(fd, &settings), 0);
  close(fd);
  EXPECT_EQ(cfgetispeed(&settings), B9600);
  EXPECT_EQ(cfgetospeed(&settings), B9600);
  // PARENB and CRTSCTS are in the mask but not in the expected value, so they must be off. CSIZE
  // is a field of several bits, hence the comparison with CS8 rather than a test for one bit.
  EXPECT_EQ(settings.c_cflag & (CSIZE | CSTOPB | PARENB | CLOCAL | CREAD | CRTSCTS),
            tcflag_t(CS8 | CSTOPB | CLOCAL | CREAD));
  EXPECT_EQ(settings.c_iflag & (IXON | IXOFF | ICRNL | ISTRIP), 0u);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
}

TEST_F(SerialPortTest, BytesGoBothWaysUnchanged) {
  ASSERT_TRUE(port.acquire());
  // Values a terminal in its usual mode would act on or change: 3 interrupts, 13 becomes 10, 17
  // and 19 are flow control; 128 and 255 need the eighth bit.
  for (int value : {0, 3, 10, 13, 17, 19, 127, 128, 255}) port.writeByte(std::uint8_t(value));
  // The length is given because the string starts with a zero byte, which would otherwise end it
  // at once.
  EXPECT_EQ(pty.receive(9), std::string("\0\3\n\r\21\23\177\200\377", 9));

  EXPECT_EQ(port.readByte(), std::nullopt);
  pty.send(std::string("\r\n\0\377\3", 5));
  std::string received;
  auto start = std::chrono::steady_clock::now();
  // The bytes may arrive in several pieces, so each wait is followed by reading until nothing is
  // left.
  while (received.size() < 5 && elapsedNs(start) < 5'000'000'000) {
    port.waitForByte(100'000'000);
    while (std::optional<std::uint8_t> byte = port.readByte()) received.push_back(char(*byte));
  }
  EXPECT_EQ(received, std::string("\r\n\0\377\3", 5));
}

TEST_F(SerialPortTest, AWaitEndsWhenAByteArrives) {
  ASSERT_TRUE(port.acquire());
  std::thread module([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pty.send("x");
  });
  auto start = std::chrono::steady_clock::now();
  port.waitForByte(20'000'000'000);
  module.join();
  // The byte comes after about 20 ms and the wait may last 20 s, so staying under 10 s shows that
  // the byte ended it.
  EXPECT_LT(elapsedNs(start), 10'000'000'000);
  EXPECT_EQ(port.readByte(), 'x');
}

TEST_F(SerialPortTest, DiscardInputDropsWhatHasArrived) {
  ASSERT_TRUE(port.acquire());
  pty.send("abc");
  // Without this wait the discard could run before the bytes had arrived.
  port.waitForByte(5'000'000'000);
  port.discardInput();
  EXPECT_EQ(port.readByte(), std::nullopt);
  pty.send("d");
  port.waitForByte(5'000'000'000);
  EXPECT_EQ(port.readByte(), 'd');
}

TEST_F(SerialPortTest, TheLineIsHeldByOneAtATimeAndFreeAfterRelease) {
  // Somebody else keeps the device open all the while, as the module
  // simulator keeps its side of a pseudo-terminal.
  int other = open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(other, 0);
  ASSERT_TRUE(port.acquire());
  EXPECT_TRUE(port.held());
  int exclusive = 0;
  // The exclusive flag belongs to the terminal, not to a descriptor, so it can be read through
  // this one.
  ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1);
  SerialPort second(pty.path());
  SerialOpen refused = second.acquire();
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error, pty.path() + ": port používá jiný program");
  ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 1) << "the refused attempt let go of the holder's claim";

  // Since other keeps the terminal open, closing the port's descriptor alone would not clear the
  // flag.
  port.release();
  EXPECT_FALSE(port.held());
  ASSERT_EQ(ioctl(other, TIOCGEXCL, &exclusive), 0);
  EXPECT_EQ(exclusive, 0) << "the exclusive flag outlived the release";
  EXPECT_TRUE(second.acquire());
  second.release();
  int again = open(pty.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  EXPECT_GE(again, 0);
  if (again >= 0) close(again);
  close(other);
}

TEST_F(SerialPortTest, DevicesThatCannotBeUsedAreNamedWithTheReason) {
  SerialPort missing("/dev/no-such-serial-device");
  EXPECT_EQ(missing.acquire().error, "/dev/no-such-serial-device: zařízení neexistuje");
  SerialPort notSerial("/dev/null");
  EXPECT_EQ(notSerial.acquire().error, "/dev/null: není sériový port");
  EXPECT_FALSE(notSerial.held());
}

TEST_F(SerialPortTest, APermissionErrorTellsOfTheDialoutGroup) {
  char directory[] = "/tmp/serial-port-test-XXXXXX";
  ASSERT_NE(mkdtemp(directory), nullptr);
  // mkdtemp makes the directory private to its owner; opened up, it lets the unprivileged child
  // reach the file, whose own mode then refuses it.
  chmod(directory, 0755);
  std::string device = std::string(directory) + "/ttyUSB0";
  int fd = open(device.c_str(), O_CREAT | O_WRONLY, 0);
  ASSERT_GE(fd, 0);
  close(fd);
  // In a child without privileges, for whom a mode of 0 means no access.
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The group goes first, because the right to change it is lost with the user. Exit status 2
    // tells this failure from a wrong message, which gives 1.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    SerialPort locked(device);
    _exit(locked.acquire().error == device + ": přístup odepřen, přidejte se do skupiny dialout a přihlaste se znovu"
              ? 0
              : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  unlink(device.c_str());
  rmdir(directory);
}

TEST_F(SerialPortTest, AHungUpLineIsSilentAndItsWaitsSleep) {
  ASSERT_TRUE(port.acquire());
  pty.closeMaster();
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 20; ++i) {
    port.waitForByte(5'000'000);
    EXPECT_EQ(port.readByte(), std::nullopt);
  }
  port.writeByte(1);
  // Poll reports a hang-up at once, so a wait relying on it alone would spin. Twenty waits of 5 ms
  // make 100 ms, of which 95 are required.
  EXPECT_GE(elapsedNs(start), 19 * 5'000'000);
}

TEST_F(SerialPortTest, WithoutTheLineNothingIsReceivedAndWaitsSleep) {
  auto start = std::chrono::steady_clock::now();
  port.waitForByte(20'000'000);
  EXPECT_GE(elapsedNs(start), 20'000'000);
  EXPECT_EQ(port.readByte(), std::nullopt);
  // A write without the line must simply return, and must not hinder the acquire that follows.
  port.writeByte(1);
  ASSERT_TRUE(port.acquire());
  pty.send("z");
  port.waitForByte(5'000'000'000);
  EXPECT_EQ(port.readByte(), 'z');
}

}  // namespace
