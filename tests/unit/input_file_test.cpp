/*
 * Checks open_input_file against real files, links, a pipe, a directory and a device made in a
 * temporary folder. The first test compares each refusal message and the time taken to open; the
 * second reads one opened file through its stream, seeks back, then shows that resetting the owner
 * frees the descriptor.
 */
#include "input/input_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>

#include "helpers/temp_folder.hpp"

namespace velutra {
namespace {

using testing::TempFolder;

// What is at the chosen path decides, judged on what was opened; nothing
// waits, and a link the user chose is followed to what it leads to.
TEST(InputFile, OnlyARegularFileOpensAndNothingWaits) {
  TempFolder folder;
  folder.write("data.csv", "#format,\n5\n");
  // With no writer on the pipe, a plain blocking open for reading would wait without end.
  ASSERT_EQ(::mkfifo((folder / "pipe.csv").c_str(), 0600), 0);
  ASSERT_EQ(::mkdir((folder / "folder.csv").c_str(), 0700), 0);
  ASSERT_EQ(::symlink((folder / "data.csv").c_str(), (folder / "link.csv").c_str()), 0);
  ASSERT_EQ(::symlink((folder / "pipe.csv").c_str(), (folder / "link to pipe.csv").c_str()), 0);
  // A device that never reaches an end, so reading it whole would not finish.
  ASSERT_EQ(::symlink("/dev/zero", (folder / "zeros.csv").c_str()), 0);
  struct Case {
    const char* name;
    std::string refusal;  // empty: opens
  };
  const Case cases[] = {
      {"data.csv", ""},
      {"link.csv", ""},
      {"pipe.csv", "Cannot read pipe.csv: it is not a regular file"},
      {"link to pipe.csv", "Cannot read link to pipe.csv: it is not a regular file"},
      {"folder.csv", "Cannot read folder.csv: it is not a regular file"},
      {"zeros.csv", "Cannot read zeros.csv: it is not a regular file"},
      {"missing.csv", std::string("Cannot open missing.csv: ") + std::strerror(ENOENT)},
  };
  for (const Case& c : cases) {
    const auto start = std::chrono::steady_clock::now();
    // Refusals quote the second argument, so the expected messages hold the bare name and not the
    // temporary folder's path.
    OpenedInput opened = open_input_file(folder / c.name, c.name);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << c.name;
    EXPECT_EQ(opened.refusal, c.refusal) << c.name;
    EXPECT_EQ(opened.file != nullptr, c.refusal.empty()) << c.name;
  }
}

TEST(InputFile, ReadsFromItsStartAgainAfterASeekAndClosesWithItsOwner) {
  TempFolder folder;
  const std::string text = std::string(100000, 'a') + "end";
  folder.write("data.csv", text);
  OpenedInput opened = open_input_file(folder / "data.csv", "data.csv");
  ASSERT_TRUE(opened.file);
  EXPECT_EQ(opened.file->size(), text.size());
  std::istream& in = opened.file->stream();
  const std::string first{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(first, text);
  in.clear();
  // Of 100003 bytes, offset 99998 leaves the last two of the a's and "end", exactly the five bytes
  // read below.
  in.seekg(99998);
  EXPECT_EQ(in.tellg(), 99998);
  char two[5] = {};
  in.read(two, 5);
  EXPECT_EQ(std::string(two, 5), "aaend");

  // The descriptor goes with the file.
  const int probe = ::open("/dev/null", O_RDONLY);
  ::close(probe);
  // POSIX open returns the lowest free number: probe came after the file's descriptor, so a lower
  // number now means that one was released.
  opened.file.reset();
  const int after = ::open("/dev/null", O_RDONLY);
  EXPECT_LT(after, probe);
  ::close(after);
}

}  // namespace
}  // namespace velutra
