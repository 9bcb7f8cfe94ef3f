/*
 * Checks which device path a connection uses, the one in the settings or one given for the run,
 * and what message a failed open leaves.
 */
#include "app/module_connection.h"

#include <gtest/gtest.h>

#include "platform/testing/fake_clock.h"

namespace {

TEST(ModuleConnection, TheDeviceOfTheCurrentPortOrTheOneOfTheRun) {
  Config config;
  FakeClock clock;
  ModuleConnection settings(config, {}, clock, {});
  EXPECT_EQ(settings.device(), "/dev/ttyS0");
  // The connection already exists, so device() has to read the settings anew at each call.
  config.com2Device = "/dev/serial/by-id/usb-adapter";
  config.comPort = 2;  // as the Tools menu switches it, for the next exchange
  EXPECT_EQ(settings.device(), "/dev/serial/by-id/usb-adapter");

  ModuleConnection forRun(config, {"/dev/pts/7"}, clock, {});
  EXPECT_EQ(forRun.device(), "/dev/pts/7");
  // Switching the port must not displace the path given for the run.
  config.comPort = 1;
  EXPECT_EQ(forRun.device(), "/dev/pts/7");
}

TEST(ModuleConnection, ADeviceThatCannotBeOpenedSaysWhichAndWhy) {
  Config config;
  FakeClock clock;
  ModuleConnection connection(config, {"/nonexistent/tty"}, clock, {});
  std::string error;
  EXPECT_FALSE(connection.openLine(error));
  EXPECT_EQ(error, "/nonexistent/tty: zařízení neexistuje");
}

}  // namespace
