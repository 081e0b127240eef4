// Opening a chosen input file for its reader.
//
// The file is opened without waiting (O_NONBLOCK): a FIFO opens at once, and
// is then refused with anything else that is not a regular file. What is
// judged is the opened descriptor (fstat), never the name, so a file swapped
// for a FIFO or a device between the choice and the opening cannot hold the
// window. A symbolic link is followed: the user chose it in the file chooser,
// and what it leads to is judged the same way.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace velutra {

class InputFile {
 public:
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Reads the file from its start; it can seek.
  std::istream& stream() { return stream_; }
  // Its size when it was opened.
  std::uint64_t size() const { return size_; }

 private:
  friend struct OpenedInput open_input_file(const std::string& path, std::string_view filename);
  class Buffer;
  InputFile(int fd, std::uint64_t size);
  int fd_;
  std::uint64_t size_;
  std::unique_ptr<Buffer> buffer_;
  std::istream stream_;
};

struct OpenedInput {
  std::unique_ptr<InputFile> file;  // none when refused
  std::string refusal;              // why, naming the file by `filename`
};

// Opens `path` (the system's bytes) for reading; `filename` names it in the
// refusal: "Cannot open {file}: {reason}" or "Cannot read {file}: it is not a
// regular file".
OpenedInput open_input_file(const std::string& path, std::string_view filename);

}  // namespace velutra
