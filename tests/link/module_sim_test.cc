// The module simulator on a pseudo-terminal, talked to by the module link
// over the real serial port and the system's clock.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "link/module_link.h"
#include "link/packets.h"
#include "platform/serial_port.h"
#include "platform/tick_timer.h"

// Passed to posix_spawn so that the simulator inherits the test's environment.
extern char** environ;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The simulator, started with `arguments`, for as long as the object lives.
class SimulatedModule {
 public:
  // Starts the simulator with pipes as its standard input and output, then reads the device path
  // from its first line. If a pipe or the start fails, the path stays empty, which `start` checks.
  explicit SimulatedModule(std::vector<std::string> arguments) {
    int output[2], input[2];
    if (pipe(output) != 0 || pipe(input) != 0) return;
    arguments.insert(arguments.begin(), TOVAK_MODULE_SIM);
    arguments.push_back("--exit-with-pid");
    arguments.push_back(std::to_string(getpid()));
    // These pointers go into the strings of `arguments`, so the arguments have to be complete
    // before this point. posix_spawn needs the closing null.
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], 0);
    posix_spawn_file_actions_adddup2(&actions, output[1], 1);
    // Without this the simulator would hold the writing end of its own input open and would not
    // see it end when the destructor closes `stdin_`.
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    if (posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(input[0]);
    // The test's copy has to go, or reading would not see the end of the output if the simulator
    // exits before printing a line.
    close(output[1]);
    stdin_ = input[1];
    // The first line it prints is the path of its line.
    char c = 0;
    // The limit of ten seconds applies to each character read, not to the whole line.
    pollfd ready{output[0], POLLIN, 0};
    while (pid_ > 0 && poll(&ready, 1, 10'000) > 0 && read(output[0], &c, 1) == 1 && c != '\n') path_ += c;
    close(output[0]);
  }
  ~SimulatedModule() {
    // The order matters: waitpid blocks until the simulator is gone, and closing its input is what
    // makes it go.
    if (stdin_ >= 0) close(stdin_);  // which ends it
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  const std::string& path() const { return path_; }

 private:
  pid_t pid_ = -1;
  int stdin_ = -1;
  std::string path_;
};

class ModuleSimTest : public ::testing::Test {
 protected:
  void start(std::vector<std::string> arguments) {
    module = std::make_unique<SimulatedModule>(std::move(arguments));
    ASSERT_FALSE(module->path().empty());
    // The device path is known only once the simulator runs, so the port gets it here, before the
    // line is opened.
    port.setDevice(module->path());
    ASSERT_TRUE(link.openLine());
  }
  // Runs before the members are destroyed, so the port is released while the simulator still
  // lives.
  void TearDown() override { port.release(); }

  // Sends one code chunk with its check byte; the module's answer.
  std::optional<std::uint8_t> sendChunk(const Bytes& chunk) {
    std::uint8_t sum = 0;
    // The sum gathers over the code bytes alone; the check byte is sent without it. The answer may
    // take up to 80 ticks.
    for (std::uint8_t value : chunk) link.sendByte(value, sum);
    link.sendByte(checkByte(sum));
    return link.receiveByte(80);
  }

  std::unique_ptr<SimulatedModule> module;
  SerialPort port;
  SystemTimeSource time;
  ModuleLink link{port, time};
};

TEST_F(ModuleSimTest, ABlockIsTakenInTheChunksTheModuleAsksForAndItsChecksumReported) {
  start({});
  // `command` goes in as the command and comes back as the module's first answer, here the first
  // chunk size.
  std::uint8_t command = wire::kDownloadCommand;
  ASSERT_EQ(sendCommand(link, command, 0, 36), CommandStatus::kAnswered);
  EXPECT_EQ(command, 16);

  Bytes block(36);
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    block[i] = static_cast<std::uint8_t>(i * 7 + 3);
    // The module's checksum leaves out the last two bytes of the block, so 34 of 36 count: 7 * 561
    // + 3 * 34 = 4029, which needs 16 bits.
    if (i < 34) sum = static_cast<std::uint16_t>(sum + block[i]);
  }
  EXPECT_EQ(sendChunk(Bytes(block.begin(), block.begin() + 16)), 16);
  EXPECT_EQ(sendChunk(Bytes(block.begin() + 16, block.begin() + 32)), 4);
  EXPECT_EQ(sendChunk(Bytes(block.begin() + 32, block.end())), wire::kBlockComplete);

  ModuleValues values{};
  ASSERT_TRUE(receiveValues(link, 1, values));
  EXPECT_EQ(values[0], sum);
}

TEST_F(ModuleSimTest, ADamagedChunkIsAskedForAgain) {
  // The simulator refuses the second chunk on request, although the test sends it correctly both
  // times; the answer is the size plus the repeat offset.
  start({"--chunk", "4", "--repeat-chunk", "2"});
  std::uint8_t command = wire::kDownloadCommand;
  ASSERT_EQ(sendCommand(link, command, 100, 8), CommandStatus::kAnswered);
  EXPECT_EQ(command, 4);
  EXPECT_EQ(sendChunk({1, 2, 3, 4}), 4);
  EXPECT_EQ(sendChunk({5, 6, 7, 8}), 4 + wire::kRepeatOffset);
  EXPECT_EQ(sendChunk({5, 6, 7, 8}), wire::kBlockComplete);
}

TEST_F(ModuleSimTest, ARequestIsAnsweredWithAValueReply) {
  start({"--value", "4242"});
  std::uint8_t command = wire::kRequestCommand;
  ASSERT_EQ(sendCommand(link, command, wire::kRequestWord, 7), CommandStatus::kAnswered);
  EXPECT_EQ(command, 1);
  std::uint16_t word1 = 0, word2 = 0;
  std::uint8_t mode = 0;
  ASSERT_TRUE(receiveReply(link, word1, word2, command, mode));
  // The reply carries the request's number back, followed by the value set on the command line.
  EXPECT_EQ(word1, 7);
  EXPECT_EQ(word2, 4242);
}

TEST_F(ModuleSimTest, LoggedDataIsAnnouncedAndServedInTheChunksAskedFor) {
  start({"--data-pattern", "20", "--bad-data-chunk", "1"});
  std::uint8_t command = wire::kRequestCommand;
  ASSERT_EQ(sendCommand(link, command, wire::kRequestWord, 3), CommandStatus::kAnswered);
  std::uint16_t word1 = 0, count = 0;
  std::uint8_t mode = 2;
  ASSERT_TRUE(receiveReply(link, word1, count, 0, mode));
  EXPECT_EQ(count, 20);

  auto receiveChunk = [&](std::uint8_t request) {
    link.sendByte(request);
    Bytes chunk;
    // The low five bits are the size, so a repeat request for 16 still gives 16. The loop runs to
    // size + 1 bytes to take in the check byte, and a silence of 11 ticks ends it early.
    for (std::uint8_t size = request & 0x1F; chunk.size() <= size;) {
      std::optional<std::uint8_t> value = link.receiveByte(11);
      if (!value) break;
      chunk.push_back(*value);
    }
    return chunk;
  };
  Bytes first = receiveChunk(16);
  ASSERT_EQ(first.size(), 17u);
  EXPECT_NE(first.back(), frameChecksum(std::span(first).first(16)));  // the damaged one
  first = receiveChunk(16 + wire::kRepeatOffset);
  ASSERT_EQ(first.size(), 17u);
  EXPECT_EQ(first.back(), frameChecksum(std::span(first).first(16)));
  // The data counts up from 0, so byte 15 of the first chunk is 15 and the last chunk holds 16 to
  // 19.
  EXPECT_EQ(first[15], 15);
  Bytes last = receiveChunk(4);
  EXPECT_EQ(last, (Bytes{16, 17, 18, 19, frameChecksum(Bytes{16, 17, 18, 19})}));
  link.sendByte(wire::kAcknowledge);
}

TEST_F(ModuleSimTest, OnATimedLineEveryByteTakesItsTime) {
  start({"--line-timing"});
  auto begin = std::chrono::steady_clock::now();
  std::uint8_t command = wire::kDownloadCommand;
  ASSERT_EQ(sendCommand(link, command, 0, 16), CommandStatus::kAnswered);
  // That makes 6 + 1 + 16 + 1 + 1 = 25 bytes, so at least 28625 microseconds. Only a lower bound
  // is tested, because the real clock may run on longer.
  EXPECT_EQ(sendChunk(Bytes(16, 9)), wire::kBlockComplete);
  // Six packet bytes, its answer, sixteen code bytes, their check and the answer.
  EXPECT_GE(std::chrono::steady_clock::now() - begin, 25 * std::chrono::microseconds(1145));
}

TEST_F(ModuleSimTest, AfterADownloadTheModuleStopsAtTheSteppingAddressesInTurn) {
  start({"--step", "300,400", "--step-delay", "20"});
  std::uint8_t command = wire::kDownloadCommand;
  ASSERT_EQ(sendCommand(link, command, 0, 12), CommandStatus::kAnswered);
  // The prologue's jump at address 6 leads to 54: compiled for stepping.
  ASSERT_EQ(sendChunk({1, 2, 3, 4, 5, 6, 1, 54, 0, 0, 7, 7}), wire::kBlockComplete);
  ModuleValues values{};
  ASSERT_TRUE(receiveValues(link, 1, values));
  // Ten of the twelve bytes count, and the last two of those are 0, so the sum is 76; the two
  // sevens are left out.
  EXPECT_EQ(values[0], 1 + 2 + 3 + 4 + 5 + 6 + 1 + 54);

  // Expects one report of 17 values: the first 16 carry multiples of the step number, such as 2
  // and 32 for step 2, and the last is the address. The short wait at the end shows that nothing
  // more is sent until the system answers.
  auto stop = [&](std::uint16_t address, std::uint16_t step) {
    ASSERT_TRUE(receiveValues(link, 17, values));
    EXPECT_EQ(values[16], address);
    EXPECT_EQ(values[0], step);
    EXPECT_EQ(values[15], 16 * step);
    EXPECT_EQ(link.receiveByte(4), std::nullopt);
  };
  stop(300, 1);
  link.sendByte(1);  // no stepping point of ours: it runs on
  stop(400, 2);
  link.sendByte(0);  // stopped at a stepping point
  // One step, as the user asks for it: the step byte until it is answered.
  std::optional<std::uint8_t> answer;
  // A single byte may go unheard, so it is repeated, with 16 ticks for each answer and 20 tries at
  // most.
  for (int tries = 0; tries < 20 && !answer; ++tries) {
    link.sendByte(0);
    answer = link.receiveByte(16);
  }
  EXPECT_TRUE(answer);
  // After 400 the addresses start again at 300, while the step number goes on to 3.
  stop(300, 3);
}

TEST_F(ModuleSimTest, AProgramWithoutSteppingPointsIsNotStopped) {
  start({"--step", "300", "--step-delay", "20"});
  std::uint8_t command = wire::kDownloadCommand;
  ASSERT_EQ(sendCommand(link, command, 0, 12), CommandStatus::kAnswered);
  // The only difference from the program that is stopped is 121 in place of 54 at index 7. The
  // checksum still comes, but no report of a stop follows it.
  ASSERT_EQ(sendChunk({1, 2, 3, 4, 5, 6, 1, 121, 0, 0, 7, 7}), wire::kBlockComplete);
  ModuleValues values{};
  ASSERT_TRUE(receiveValues(link, 1, values));
  EXPECT_FALSE(receiveValues(link, 17, values));
}

TEST_F(ModuleSimTest, ASilentModuleNeverAnswers) {
  start({"--silent"});
  std::uint8_t command = wire::kDownloadCommand;
  EXPECT_EQ(sendCommand(link, command, 0, 16), CommandStatus::kNoAnswer);
}

}  // namespace
