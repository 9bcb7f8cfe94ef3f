/*
 * Checks how much of a file a limited read really takes. The fake files are wrapped so that each
 * reader adds the bytes it hands out to one counter, which is compared with the limit.
 */
#include "platform/files.h"

#include <gtest/gtest.h>

#include "platform/testing/memory_files.h"

namespace {

// Counts the bytes its files' readers hand out.
class CountingFiles : public MemoryFiles {
 public:
  std::size_t handedOut = 0;

  std::unique_ptr<FileReader> open(std::string_view name, ReadResult& result) override {
    std::unique_ptr<FileReader> reader = MemoryFiles::open(name, result);
    // Without a reader there is nothing to count; `result` keeps what the base class put there.
    if (!reader) return nullptr;
    return std::make_unique<Counting>(std::move(reader), handedOut);
  }

 private:
  class Counting : public FileReader {
   public:
    Counting(std::unique_ptr<FileReader> reader, std::size_t& count) : reader_(std::move(reader)), count_(count) {}
    std::size_t read(char* buffer, std::size_t size, std::string& error) override {
      const std::size_t got = reader_->read(buffer, size, error);
      count_ += got;
      return got;
    }

   private:
    std::unique_ptr<FileReader> reader_;
    // Refers to the counter in the owning CountingFiles, which must outlive its readers.
    std::size_t& count_;
  };
};

}  // namespace

TEST(Files, ReadTakesOneByteBeyondTheLimit) {
  std::string text;
  for (int i = 0; i < 10000; ++i) text += static_cast<char>('a' + i % 26);
  struct Case {
    // The extra byte shows whether more follows: limit 9999 takes 10000 bytes and is cut, limit
    // 10000 finds the end and is not.
    std::size_t limit, handedOut;
    bool truncated;
  } cases[] = {
      {0, 1, true},        {10, 11, true},        {4095, 4096, true},    {4096, 4097, true},
      {9999, 10000, true}, {10000, 10000, false}, {20000, 10000, false}, {Files::kWholeFile, 10000, false},
  };
  for (const Case& c : cases) {
    CountingFiles files;
    files.files["BIG.TXT"] = text;
    ReadResult result = files.read("BIG.TXT", c.limit);
    ASSERT_TRUE(result) << c.limit;
    EXPECT_EQ(files.handedOut, c.handedOut) << c.limit;
    EXPECT_EQ(result.truncated, c.truncated) << c.limit;
    EXPECT_EQ(result.bytes, text.substr(0, c.limit)) << c.limit;
  }
}
