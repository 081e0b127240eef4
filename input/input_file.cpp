/*
 * Opens a regular file by descriptor and offers it as a seekable `std::istream`.
 * `open_input_file()` opens first and judges the descriptor afterwards, then hands it to an
 * `InputFile`, which closes it when destroyed. The stream reads through a buffer that shares the
 * descriptor, so the descriptor's own position runs ahead of the reader by the bytes still unread.
 */
#include "input/input_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <streambuf>

namespace velutra {

// Reads the descriptor through a buffer of its own; seeking moves the
// descriptor and empties the buffer.
class InputFile::Buffer : public std::streambuf {
 public:
  // Borrows the descriptor; `InputFile` closes it.
  explicit Buffer(int fd) : fd_(fd) {}

 protected:
  // Called when the buffer is used up. A read cut short by a signal is tried again. The exception
  // for a real error is caught by the stream's reading functions, which set badbit, so a failed
  // read can be told from the end of the file.
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(fd_, bytes_, sizeof bytes_);
      if (n > 0) {
        setg(bytes_, bytes_, bytes_ + n);
        return traits_type::to_int_type(bytes_[0]);
      }
      if (n < 0 && errno == EINTR) continue;
      // A failed read ends the stream as badly as the stream can say it.
      if (n < 0) throw std::ios_base::failure(std::strerror(errno));
      return traits_type::eof();
    }
  }

  pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override {
    if (!(which & std::ios_base::in)) return pos_type(-1);
    const off_t here = ::lseek(fd_, 0, SEEK_CUR);
    if (here < 0) return pos_type(-1);
    const off_t unread = egptr() - gptr();
    // Asking for the position leaves the buffer as it is. After one read of 65536 bytes with 100
    // of them used, 65436 are unread and the answer is 100.
    if (dir == std::ios_base::cur && off == 0) return pos_type(here - unread);  // tellg
    off_t target = off;
    if (dir == std::ios_base::cur) target += here - unread;
    if (dir == std::ios_base::end) {
      struct stat info {};
      // Asks for the size as it is now, which may differ from the size kept at opening.
      if (::fstat(fd_, &info) != 0) return pos_type(-1);
      target += info.st_size;
    }
    if (target < 0 || ::lseek(fd_, target, SEEK_SET) < 0) return pos_type(-1);
    // The buffered bytes belong to the old position; an empty buffer makes the next read start at
    // `target`.
    setg(bytes_, bytes_, bytes_);
    return pos_type(target);
  }

  pos_type seekpos(pos_type pos, std::ios_base::openmode which) override {
    return seekoff(off_type(pos), std::ios_base::beg, which);
  }

 private:
  int fd_;
  char bytes_[1 << 16];
};

// `buffer_` is declared before `stream_`, so it exists when the stream takes its pointer and
// outlives the stream on destruction.
InputFile::InputFile(int fd, std::uint64_t size)
    : fd_(fd), size_(size), buffer_(std::make_unique<Buffer>(fd)), stream_(buffer_.get()) {}

InputFile::~InputFile() { ::close(fd_); }

OpenedInput open_input_file(const std::string& path, std::string_view filename) {
  const std::string name(filename);
  const auto cannot_open = [&name](int error) {
    return OpenedInput{nullptr, "Cannot open " + name + ": " + std::strerror(error)};
  };
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return cannot_open(errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    // Saved first, because `close()` may change `errno`.
    const int error = errno;
    ::close(fd);
    return cannot_open(error);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return {nullptr, "Cannot read " + name + ": it is not a regular file"};
  }
  // Reads of a regular file never wait anyway; the flag goes for clarity.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  // The constructor is private, so `std::make_unique` cannot reach it. From here on the
  // `InputFile` owns the descriptor.
  return {std::unique_ptr<InputFile>(new InputFile(fd, static_cast<std::uint64_t>(info.st_size))), {}};
}

}  // namespace velutra
