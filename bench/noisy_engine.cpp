// A stand-in engine for the run benchmark: writes the given number of bytes
// to standard output and to standard error, in alternating 64 KiB blocks,
// then ends with status 0.
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

bool write_all(int fd, const char* data, std::size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(fd, data, n);
    if (w < 0) return false;
    data += w;
    n -= static_cast<std::size_t>(w);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  unsigned long long left[2] = {std::strtoull(argv[1], nullptr, 10),
                                std::strtoull(argv[2], nullptr, 10)};
  static char block[1 << 16];
  std::memset(block, 'x', sizeof block);
  while (left[0] > 0 || left[1] > 0) {
    for (int i = 0; i < 2; ++i) {
      const std::size_t n = static_cast<std::size_t>(std::min<unsigned long long>(left[i], sizeof block));
      if (n == 0) continue;
      if (!write_all(i + 1, block, n)) return 1;
      left[i] -= n;
    }
  }
  return 0;
}
