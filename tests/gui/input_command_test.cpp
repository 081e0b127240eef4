/*
 * Drives the window's file loading through choose(), which queues a path for the fake desktop,
 * calls gui->open() and lets Tk settle. The outcome is then read from the probe's input state, the
 * RUN button and the messages the fake recorded in place of boxes. The first tests cover cancels,
 * names recorded without reading, and odd paths; the later ones put real FIFOs, folders and an
 * oversized file on disk. A cancel is an empty path: nothing is queued, so the fake chooser
 * returns empty text.
 */
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

#include "gui_fixture.hpp"

namespace velutra::testing {
namespace {

using InputCommandTest = GuiTest;

TEST_F(InputCommandTest, OffersOneVelutraFileTypeWithFourPatterns) {
  choose("");
  ASSERT_EQ(desktop->chooser_calls, 1);
  ASSERT_EQ(desktop->offered_types.size(), 1u);
  EXPECT_EQ(desktop->offered_types[0].label, "Velutra");
  EXPECT_EQ(desktop->offered_types[0].patterns,
            (std::vector<std::string>{"*.txt", "*.dat", "*.csv", "*.tsv"}));
}

TEST_F(InputCommandTest, CancelBeforeAnyLoadKeepsRunDisabled) {
  choose("");
  EXPECT_FALSE(run_enabled());
  EXPECT_FALSE(probe().input.isfile);
  EXPECT_EQ(probe().input.fh, "");
  EXPECT_EQ(probe().input.path, "./");
}

TEST_F(InputCommandTest, OtherExtensionsAreRecordedUnreadAndEnableRun) {
  // Upper or mixed case and a bare dot count as other extensions too. None of these paths exists,
  // so an attempt to read one would show up as an error in the last check.
  for (const char* name : {"notes.md", "M1.TXT", "data.", "m.Csv"}) {
    // Leftovers of an earlier run are planted in each round, so the checks below prove that this
    // choice cleared them.
    probe().pane_insert("end", "an earlier run", {});
    probe().frame_borde4.grid_show();
    probe().pb.grid_show();
    choose(std::string("/nonexistent/folder/") + name);
    EXPECT_EQ(probe().input.filename, name);
    EXPECT_EQ(probe().input.path, "/nonexistent/folder/");
    EXPECT_TRUE(probe().input.isfile) << name;
    EXPECT_TRUE(run_enabled()) << name;
    EXPECT_FALSE(probe().table1) << name;
    EXPECT_FALSE(probe().frame_borde4.is_gridded()) << name;
    EXPECT_FALSE(probe().pb.is_gridded()) << name;
    EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "") << name;
  }
  EXPECT_TRUE(desktop->errors.empty());
}

TEST_F(InputCommandTest, CancelAfterALoadKeepsEverythingAndEnablesRun) {
  choose("/data/notes.md");
  probe().pane_insert("end", "results", {});
  probe().frame_borde4.grid_show();
  probe().set_run_enabled(false);  // as a field check with an invalid value would
  choose("");
  // The cancel empties fh alone; the name and folder of the earlier choice stay, which is why RUN
  // can come back on.
  EXPECT_EQ(probe().input.fh, "");
  EXPECT_EQ(probe().input.filename, "notes.md");
  EXPECT_EQ(probe().input.path, "/data/");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
  EXPECT_EQ(probe().resultado_widget.call({"get", "1.0", "end-1c"}), "results");
  EXPECT_TRUE(run_enabled());
}

TEST_F(InputCommandTest, AFileInTheRootFolderGivesTwoSeparators) {
  choose("/notes.md");
  // The folder part is already "/" here and still gets its closing separator, whereas
  // "/data/notes.md" gives "/data/".
  EXPECT_EQ(probe().input.path, "//");
  EXPECT_EQ(probe().input.filename, "notes.md");
}

TEST_F(InputCommandTest, TclSpecialTextInPathsIsRecordedAsItStands) {
  // Brackets, dollars and braces are Tcl syntax: a path evaluated as script would run exit 7 and
  // end the test process.
  const std::string folder = "/tmp/[exit 7] $HOME {a\\ b}";
  const std::string name = "[exit 7]$env(HOME){.md";
  choose(folder + "/" + name);
  EXPECT_EQ(probe().input.path, folder + "/");
  EXPECT_EQ(probe().input.filename, name);
  EXPECT_TRUE(run_enabled());
  // The window is still alive and answering.
  EXPECT_EQ(interp().call({"wm", "title", "."}), "VELUTRA_v1.2.2");
}

TEST_F(InputCommandTest, AFileThatCannotBeOpenedEndsInTheLoadReset) {
  choose("/data/notes.md");
  ASSERT_TRUE(run_enabled());
  choose("/nonexistent/folder/[exit 7].txt");
  EXPECT_EQ(probe().input.filename, "");
  EXPECT_FALSE(probe().input.isfile);
  EXPECT_FALSE(run_enabled());
  // The folder of the failed choice is kept although the file name is cleared.
  EXPECT_EQ(probe().input.path, "/nonexistent/folder/");
  ASSERT_EQ(desktop->errors.size(), 1u);
  // rfind from position 0 matches only at the start, so the reason after the colon is left open.
  EXPECT_EQ(desktop->errors[0].rfind("Cannot open [exit 7].txt: ", 0), 0u) << desktop->errors[0];
  // A following cancel keeps RUN disabled.
  choose("");
  EXPECT_FALSE(run_enabled());
}

}  // namespace
}  // namespace velutra::testing

namespace velutra::testing {
namespace {

class NotRegularFileTest : public GuiTest {
 protected:
  // Must be declared before folder, which is initialised from it.
  const TempFolder temp{"velutra-input"};
  const std::string folder = temp.path();
};

TEST_F(NotRegularFileTest, AFifoOrAFolderIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo((folder + "/pipe.txt").c_str(), 0600), 0);
  ASSERT_EQ(mkdir((folder + "/folder.csv").c_str(), 0700), 0);
  for (const char* name : {"pipe.txt", "folder.csv"}) {
    // The fake accumulates messages, so without this the second name would find two.
    desktop->errors.clear();
    choose(folder + "/" + name);  // would block forever on opening the FIFO
    ASSERT_EQ(desktop->errors.size(), 1u) << name;
    EXPECT_EQ(desktop->errors[0], std::string("Cannot read ") + name + ": it is not a regular file");
    EXPECT_EQ(probe().input.filename, "");
    EXPECT_FALSE(run_enabled());
  }
}

}  // namespace
}  // namespace velutra::testing

namespace velutra::testing {
namespace {

// Peak resident memory of this process in kB, from the VmHWM entry, or -1 when there is none. The
// peak does not drop when memory is freed, so a difference between two readings also reveals a
// buffer already released.
long peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string word; status >> word;) {
    if (word == "VmHWM:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

// A file swapped back and forth with a FIFO by another thread while the
// window opens it again and again: each load ends at once, with the table or
// with the refusal, never waiting on the FIFO.
TEST_F(NotRegularFileTest, AFileSwappedForAFifoNeverHoldsTheWindow) {
  const std::string file = folder + "/swapped.csv", other = folder + "/other";
  // The temporary stream closes at the end of the statement, so the table is complete on disk
  // before the swapping starts.
  std::ofstream(file) << "#format,\n5\n1\n1\nx\nMF,MM\n1,2\n";
  ASSERT_EQ(mkfifo(other.c_str(), 0600), 0);
  std::atomic<bool> done{false};
  std::thread swapper([&] {
    while (!done) ::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
  });
  // Were a load to wait on the FIFO, a writer would let it go and the test
  // would fail on the time instead of hanging.
  std::atomic<bool> loading{false};
  // Tries both names because either may be the FIFO at that moment. With O_NONBLOCK, opening a
  // FIFO for writing fails at once when nobody is reading, so this thread cannot get stuck itself.
  std::thread rescue([&] {
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      if (!loading) continue;
      for (const std::string& path : {file, other}) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
      }
    }
  });
  int loaded = 0, refused = 0;
  // Goes on until both outcomes have been seen 20 times, since which one a load meets depends on
  // timing; 2000 rounds is the limit.
  for (int i = 0; i < 2000 && (loaded < 20 || refused < 20); ++i) {
    desktop->errors.clear();
    loading = true;
    const auto start = std::chrono::steady_clock::now();
    choose(file);
    const auto took = std::chrono::steady_clock::now() - start;
    loading = false;
    ASSERT_LT(took, std::chrono::milliseconds(400)) << "load " << i;
    if (probe().table1) {
      ++loaded;
    } else {
      ASSERT_EQ(desktop->errors, std::vector<std::string>{"Cannot read swapped.csv: it is not a regular file"});
      ++refused;
    }
  }
  // Both threads loop until this is set, so it has to come before the joins.
  done = true;
  swapper.join();
  rescue.join();
  EXPECT_GE(loaded, 20);
  EXPECT_GE(refused, 20);
}

// A sparse file of 4 GB is refused from its size: nothing of it is read.
TEST_F(NotRegularFileTest, AContinuousFileLargerThanTheBoundIsRefusedUnread) {
  const std::string file = folder + "/big.csv";
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Extends the empty file to 4 x 2^30 = 4294967296 bytes without writing data. The cast comes
  // before the shift because the result does not fit a 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t(4) << 30), 0);
  ::close(fd);
  const long before = peak_resident_kb();
  choose(file);
  EXPECT_EQ(desktop->errors, std::vector<std::string>{"Cannot read big.csv: the file is larger than 512 MB"});
  // The readings are in kB, so the allowance is 16 MB, far below the 512 MB bound.
  EXPECT_LT(peak_resident_kb() - before, 16 * 1024) << "no more than a few steps' worth";
  EXPECT_FALSE(run_enabled());
}

}  // namespace
}  // namespace velutra::testing
