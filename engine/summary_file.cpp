/*
 * Puts a file in place by way of a temporary one: check the folder, create the temporary file, let
 * the producer write, sync, close, then rename. `write_summary` is the same path with the whole
 * text as a single chunk. Each error message returned after the temporary file exists is preceded
 * by its removal, so the old target stays as it was.
 */
#include "engine/summary_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>


namespace velutra::engine {
namespace {

std::string failure(const std::string& what, const std::string& path, int error) {
  return what + " " + path + ": " + std::strerror(error);
}

}  // namespace

std::optional<std::string> write_summary(const std::string& folder, const std::string& name, const std::string& text) {
  return write_file(folder, name, [&text](const ChunkSink& sink) { sink(text); });
}

std::optional<std::string> write_file(const std::string& folder, const std::string& name,
                                      const std::function<void(const ChunkSink&)>& produce) {
  if (folder.empty()) return std::string("no results folder was given");
  // An existing name is accepted here even if it is not a folder; the `stat` below sorts that out.
  if (::mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST) return failure("cannot create", folder, errno);
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0) return failure("cannot use", folder, errno);
  if (!S_ISDIR(st.st_mode)) return "cannot use " + folder + ": it is not a folder";

  const std::string target = folder + "/" + name;
  // A short name of its own: the file's name may already be near the
  // system's limit for one name.
  std::string pattern = folder + "/.VTSummary.XXXXXX";
  // `mkstemp` writes the chosen name into its argument, so it needs a writable buffer ending in a
  // zero byte.
  std::vector<char> temp(pattern.begin(), pattern.end());
  temp.push_back('\0');
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return failure("cannot write in", folder, errno);
  const std::string temp_path(temp.data());
  // `error` is taken by value because `close` and `unlink` may change errno.
  const auto give_up = [&](const std::string& what, const std::string& path, int error) {
    ::close(fd);
    ::unlink(temp_path.c_str());
    return failure(what, path, error);
  };

  // The first failed write is kept; later chunks are dropped.
  int write_error = 0;
  const ChunkSink sink = [&](std::string_view chunk) {
    std::size_t done = 0;
    // `write` may take only part of a chunk, so the rest is offered again. An interrupted call is
    // simply repeated.
    while (write_error == 0 && done < chunk.size()) {
      const ssize_t n = ::write(fd, chunk.data() + done, chunk.size() - done);
      if (n < 0) {
        if (errno != EINTR) write_error = errno;
        continue;
      }
      done += static_cast<std::size_t>(n);
    }
  };
  produce(sink);
  if (write_error != 0) return give_up("cannot write", temp_path, write_error);
  // mkstemp makes the file private; a summary is an ordinary file.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  // Syncing before the rename keeps the final name from pointing at data that has not reached the
  // disk.
  if (::fsync(fd) != 0) return give_up("cannot write", temp_path, errno);
  // `give_up` is not used from here on, as it would close the descriptor twice.
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temp_path.c_str());
    return failure("cannot write", temp_path, error);
  }
  if (::rename(temp_path.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temp_path.c_str());
    return failure("cannot write", target, error);
  }
  return std::nullopt;
}

}  // namespace velutra::engine
