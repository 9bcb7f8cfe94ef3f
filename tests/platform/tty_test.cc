#include "platform/tty.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace {

void (*handlerOf(int signalNumber))(int) {
  struct sigaction now = {};
  sigaction(signalNumber, nullptr, &now);
  return now.sa_handler;
}

void ownHandler(int) {}

// A signal the caller ignores (as under nohup) stays ignored while the
// terminal is raw, and every handler the caller had is back once it is left.
TEST(RawTty, KeepsTheCallersSignalDispositions) {
  const int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  const auto savedHup = signal(SIGHUP, SIG_IGN);
  const auto savedTerm = signal(SIGTERM, ownHandler);
  {
    RawTty tty;
    ASSERT_EQ(tty.enter(slave, slave, ""), "");
    EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
    EXPECT_NE(handlerOf(SIGTERM), ownHandler);
    tty.leave();
  }
  EXPECT_EQ(handlerOf(SIGHUP), SIG_IGN);
  EXPECT_EQ(handlerOf(SIGTERM), ownHandler);
  signal(SIGHUP, savedHup);
  signal(SIGTERM, savedTerm);
  close(slave);
  close(master);
}

}  // namespace
