// A run's files go in place as one set: whole, the summary last, replacing
// every file of the earlier run; a set not finished leaves the earlier one
// whole, and what a stopped run left is finished or removed by the next.
#include "engine/run_set.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "helpers/temp_folder.hpp"

namespace velutra::engine {
namespace {

using contract::RunFile;
using velutra::testing::TempFolder;
namespace fs = std::filesystem;

// The lambda keeps its own copy of the bytes, because callers pass temporaries that may be gone
// when the producer runs. It hands everything to the sink in one chunk.
Producer text(const std::string& bytes) {
  return [bytes](const ChunkSink& sink) { sink(bytes); };
}

class RunSetTest : public ::testing::Test {
 protected:
  // Opens the folder afresh at each call, as a new run would. A failure is thrown because ASSERT
  // macros cannot be used in a function that returns a value; GoogleTest reports the exception as
  // a failed test.
  ResultsFolder open() {
    auto opened = ResultsFolder::at(folder / "VLT_Results");
    if (auto* problem = std::get_if<std::string>(&opened)) throw std::runtime_error(*problem);
    return std::move(std::get<ResultsFolder>(opened));
  }
  // Every entry of the results folder and of its folders, with its bytes
  // ("/" for a folder).
  std::map<std::string, std::string> entries() const {
    std::map<std::string, std::string> found;
    // The walk also yields names that begin with a dot, so a staging folder left behind shows up
    // here. Comparing two results of entries() therefore checks both the files in place and that
    // nothing was left over.
    for (const auto& e : fs::recursive_directory_iterator(folder / "VLT_Results")) {
      const std::string name = fs::relative(e.path(), folder / "VLT_Results").string();
      found[name] = e.is_directory() ? "/" : folder.read("VLT_Results/" + name);
    }
    return found;
  }
  // Writes and commits a set for "m.txt" with each file's bytes `tag`.
  RunSet::Committed commit_set(const std::string& tag, bool resampled, std::vector<std::string> tables) {
    const ResultsFolder results = open();
    RunSet set(results, "m.txt");
    EXPECT_EQ(set.problem(), "");
    // write() and write_in() return something that tests true when they refuse or fail, so
    // EXPECT_FALSE means the file was written.
    if (resampled) EXPECT_FALSE(set.write(RunFile::resampled, text(tag + " resampled")));
    for (const std::string& t : tables) EXPECT_FALSE(set.write_in(RunFile::tables, t, text(tag + " " + t)));
    EXPECT_FALSE(set.write(RunFile::figure_svg, text(tag + " svg")));
    EXPECT_FALSE(set.write(RunFile::summary, text(tag + " summary")));
    auto done = set.commit();
    if (auto* failed = std::get_if<std::string>(&done)) ADD_FAILURE() << *failed;
    // If the commit failed, std::get throws here and the test ends, after the line above has
    // recorded the reason.
    return std::get<RunSet::Committed>(done);
  }

  TempFolder folder{"velutra run set"};
};

TEST_F(RunSetTest, TheSetGoesInPlaceWholeAndIsReportedSummaryLast) {
  const RunSet::Committed done = commit_set("one", true, {"pairs.csv", "models.csv"});
  EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                           {"VTRandom_m.txt.tsv", "one resampled"},
                           {"VTTables_m.txt", "/"},
                           {"VTTables_m.txt/models.csv", "one models.csv"},
                           {"VTTables_m.txt/pairs.csv", "one pairs.csv"},
                           {"VTSummary_m.txt.svg", "one svg"},
                           {"VTSummary_m.txt.out", "one summary"},
                       }));
  // The tables folder counts as one entry however many tables it holds: resampled statistics,
  // tables, SVG and summary make four, though entries() lists six names.
  ASSERT_EQ(done.files.size(), 4u);
  EXPECT_EQ(done.files.back().kind, RunFile::summary);
  const ResultsFolder results = open();
  // The identities reported at commit must match what a newly opened folder finds under the same
  // names, so they have to describe the files in their final place.
  for (const contract::WrittenFile& f : done.files) EXPECT_EQ(results.identity(f.name), f.identity) << f.name;
  EXPECT_EQ(done.folder.path, folder / "VLT_Results");
  EXPECT_EQ(done.folder, results.reported());
}

TEST_F(RunSetTest, ALaterSetReplacesEveryFileOfTheEarlierOne) {
  commit_set("one", true, {"pairs.csv", "old table.csv"});
  // The second set has no resampled file and one table fewer. The tables folder must be replaced
  // and not merged, or "old table.csv" would survive in it.
  commit_set("two", false, {"pairs.csv"});
  EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                           {"VTTables_m.txt", "/"},
                           {"VTTables_m.txt/pairs.csv", "two pairs.csv"},
                           {"VTSummary_m.txt.svg", "two svg"},
                           {"VTSummary_m.txt.out", "two summary"},
                       }))
      << "no resampled statistics and no table of the earlier run are left beside the new summary";
}

TEST_F(RunSetTest, ASetNotFinishedLeavesTheEarlierOneWhole) {
  commit_set("one", false, {"pairs.csv"});
  const auto before = entries();
  {
    // The inner block ends the set's life before entries() is read again. Its destructor has to
    // remove the staging folder, or that folder would appear in the comparison.
    const ResultsFolder results = open();
    RunSet set(results, "m.txt");
    ASSERT_FALSE(set.write(RunFile::figure_svg, text("two svg")));
    ASSERT_FALSE(set.write_in(RunFile::tables, "pairs.csv", text("two")));
  }  // stopped before its summary: never committed
  EXPECT_EQ(entries(), before);

  // Something of the user's in the way of a file of the set: nothing moves.
  fs::remove(folder / "VLT_Results/VTSummary_m.txt.svg");
  // The folder in the way has something in it, so putting the SVG in place would mean deleting
  // what is not the run's own.
  fs::create_directories(folder / "VLT_Results/VTSummary_m.txt.svg/mine");
  const auto planted = entries();
  {
    const ResultsFolder results = open();
    RunSet set(results, "m.txt");
    ASSERT_FALSE(set.write(RunFile::figure_svg, text("three svg")));
    ASSERT_FALSE(set.write(RunFile::summary, text("three summary")));
    const auto done = set.commit();
    ASSERT_TRUE(std::holds_alternative<std::string>(done));
    EXPECT_NE(std::get<std::string>(done).find("VTSummary_m.txt.svg: a folder of that name is in the way"),
              std::string::npos)
        << std::get<std::string>(done);
  }
  // The new summary had nothing in its way, yet the old one must still be there, and so must the
  // old tables that this set would have dropped. Obstacles therefore have to be found before the
  // first change.
  EXPECT_EQ(entries(), planted);
}

TEST_F(RunSetTest, NamesThatAreNotPlainFileNamesAreRefused) {
  const ResultsFolder results = open();
  RunSet set(results, "m.txt");
  for (const char* name : {"", ".", "..", "../x.csv", "a/b.csv", ".hidden.csv"}) {
    EXPECT_TRUE(set.write_in(RunFile::tables, name, text("x"))) << name;
  }
  EXPECT_TRUE(set.write_in(RunFile::summary, "a.csv", text("x"))) << "the summary is a file, not a folder";
  ASSERT_FALSE(set.write(RunFile::summary, text("s")));
  // The second write is refused although nothing has been committed yet: the set remembers which
  // kinds it already holds.
  EXPECT_TRUE(set.write(RunFile::summary, text("again"))) << "one file of each kind";
}

// A staging folder as a run stopped by SIGKILL leaves it: its files, and,
// once the run had finished writing, the mark listing the set.
std::string staged(const TempFolder& folder, const std::string& name, bool marked,
                   const std::map<std::string, std::string>& files) {
  const std::string staging = "VLT_Results/.VTRun." + name;
  fs::create_directories(folder / staging);
  for (const auto& [file, bytes] : files) folder.write(staging + "/" + file, bytes);
  if (marked) {
    // The mark has one line for each of the seven kinds, the summary last. "keep" names what the
    // set brings; "drop" names what it lacks, so that an earlier run's file of that kind is
    // removed.
    folder.write(staging + "/.complete",
                 "drop file VTRandom_m.txt.tsv\nkeep folder VTTables_m.txt\ndrop file VTTables_m.txt.xlsx\n"
                 "drop file VTSummary_m.txt.png\ndrop file VTSummary_m.txt.pdf\nkeep file VTSummary_m.txt.svg\n"
                 "keep file VTSummary_m.txt.out\n");
  }
  return folder / staging;
}

TEST_F(RunSetTest, TheNextRunFinishesAMarkedSetAndRemovesAnUnmarkedOne) {
  commit_set("one", true, {"pairs.csv"});
  const auto old = entries();

  // Stopped while writing: removed, the old set stays.
  staged(folder, "aaaaaa", false, {{"VTSummary_m.txt.svg", "two svg"}});
  tidy_stopped_runs(open());
  EXPECT_EQ(entries(), old);

  // Stopped while putting it in place, after the resampled file was dropped
  // and the tables moved in: the rest follows, so the set is wholly new.
  fs::remove(folder / "VLT_Results/VTRandom_m.txt.tsv");
  fs::remove_all(folder / "VLT_Results/VTTables_m.txt");
  folder.write("VLT_Results/VTTables_m.txt/pairs.csv", "two pairs.csv");
  // The mark says to keep the tables folder, but staging no longer has it. That must be read as
  // already moved: treating it as an error would stop the set halfway, and removing the folder in
  // place would lose the new tables. The files to drop are absent too, which is no error either.
  staged(folder, "bbbbbb", true, {{"VTSummary_m.txt.svg", "two svg"}, {"VTSummary_m.txt.out", "two summary"}});
  tidy_stopped_runs(open());
  EXPECT_EQ(entries(), (std::map<std::string, std::string>{
                           {"VTTables_m.txt", "/"},
                           {"VTTables_m.txt/pairs.csv", "two pairs.csv"},
                           {"VTSummary_m.txt.svg", "two svg"},
                           {"VTSummary_m.txt.out", "two summary"},
                       }));

  // A mark cut short is no mark: the set is removed, not half moved.
  const auto now = entries();
  const std::string cut = staged(folder, "cccccc", false, {{"VTSummary_m.txt.out", "three summary"}});
  // The mark ends in the middle of a name and never reaches the summary's line, so it cannot tell
  // the whole set. The helper was called unmarked so that this text is the only mark.
  folder.write("VLT_Results/.VTRun.cccccc/.complete", "drop file VTRandom_m.txt.tsv\nkeep file VTSumm");
  tidy_stopped_runs(open());
  EXPECT_EQ(entries(), now);
  EXPECT_FALSE(fs::exists(cut));
}

TEST_F(RunSetTest, ARunStillWritingKeepsItsStagingFolder) {
  // The child uses `ready` to say that its staging folder exists, and waits on `go` until the
  // parent has tidied. This order makes sure the tidying happens while the other run is alive and
  // in the middle of its set.
  int ready[2], go[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(go), 0);
  const pid_t child = fork();
  if (child == 0) {
    const ResultsFolder results = open();
    RunSet set(results, "m.txt");
    const bool wrote = !set.write(RunFile::figure_svg, text("live svg"));
    char c = wrote ? 'y' : 'n';
    // The child leaves by _exit so that it neither returns into the test runner nor runs the
    // fixture's destructors, which belong to the parent. Status 3 means the pipes failed, 1 that
    // the set failed.
    if (write(ready[1], &c, 1) != 1 || read(go[0], &c, 1) != 1) _exit(3);
    _exit(set.write(RunFile::summary, text("live")) || std::holds_alternative<std::string>(set.commit()) ? 1 : 0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  // The staging folder has no mark at this point, just like the one removed in the test before.
  // What must spare it is that its run is still alive.
  tidy_stopped_runs(open());
  ASSERT_EQ(write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other run finished its set";
  EXPECT_EQ(entries(), (std::map<std::string, std::string>{{"VTSummary_m.txt.svg", "live svg"},
                                                           {"VTSummary_m.txt.out", "live"}}));
}

TEST_F(RunSetTest, SigtermRemovesTheStagingFolderAndEndsByTheSignal) {
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
      // Set up in the child alone, and before the set exists, so the test process keeps its own
      // signal handling.
      remove_staging_on_signals();
      const ResultsFolder results = open();
      RunSet set(results, "m.txt");
      if (set.write(RunFile::figure_svg, text("svg")) || write(ready[1], "y", 1) != 1) _exit(3);
      // pause() returns once a handler has run, so the loop keeps the child from ending in any way
      // but by the signal.
      for (;;) pause();
    }
    // With the parent's copy of the write end closed, a child that dies early makes the read below
    // return 0 instead of waiting for ever.
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    kill(child, signal);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Cleaning up and then calling exit would not pass: the parent must see a death by that same
    // signal.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    // No set was ever committed here, so anything found would be left from staging. The results
    // folder itself has to remain, since entries() throws without it.
    EXPECT_TRUE(entries().empty()) << "signal " << signal;
  }
}

}  // namespace
}  // namespace velutra::engine
