/*
 * Cuts the bytes of a reader into lines by way of one fixed buffer. next() copies from the unread
 * part between pos_ and size_ and calls fill() when that is used up, so a line may be gathered
 * from several chunks. finish() makes an end or error final: later calls give kEnd.
 */
#include "platform/file_lines.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

constexpr char kCtrlZ = '\x1A';

bool endsLineOrText(char ch) { return ch == '\r' || ch == '\n' || ch == kCtrlZ; }

}  // namespace

FileLineReader::FileLineReader(std::unique_ptr<FileReader> reader) : reader_(std::move(reader)) {}

bool FileLineReader::fill() {
  pos_ = 0;
  size_ = reader_->read(chunk_.data(), chunk_.size(), error_);
  return size_ > 0 && error_.empty();
}

FileLineReader::Status FileLineReader::finish(Status status) {
  finished_ = true;
  return status;
}

FileLineReader::Status FileLineReader::next(ShortStr& line) {
  line.clear();
  if (finished_) return Status::kEnd;
  // Whether this line has begun: an empty line is a line, the end of the
  // text right behind a line end is not.
  bool begun = false;
  for (;;) {
    if (pos_ == size_ && !fill()) {
      if (!error_.empty()) return finish(Status::kFailed);
      return finish(begun ? Status::kLine : Status::kEnd);
    }
    // The LF of a CR LF is skipped only now, because it may be the first byte of a new chunk.
    if (afterCr_) {
      afterCr_ = false;
      if (chunk_[pos_] == '\n') {
        ++pos_;
        continue;
      }
    }
    const char* const from = chunk_.data() + pos_;
    const char* const to = chunk_.data() + size_;
    const char* const stop = std::find_if(from, to, endsLineOrText);
    const auto count = static_cast<std::size_t>(stop - from);
    // Tested before appending: with 250 characters held and 10 more found, line keeps the 250.
    if (line.size() + count > ShortStr::kCapacity) return finish(Status::kTooLong);
    line.append(std::string_view(from, count));
    pos_ += count;
    begun = begun || count > 0;
    if (stop == to) continue;
    if (*stop == kCtrlZ) return finish(begun ? Status::kLine : Status::kEnd);
    ++pos_;
    afterCr_ = *stop == '\r';
    return Status::kLine;
  }
}
