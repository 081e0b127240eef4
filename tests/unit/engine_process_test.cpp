// The engine's executable as the window starts it: a copy in a folder of
// the test's, so its results folder lands beside the copy.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "base/contract.hpp"
#include "helpers/temp_folder.hpp"

namespace {

using velutra::testing::TempFolder;

const std::string kData = std::string(VELUTRA_TEST_DATA) + "/engine/";

// Runs `argv` with its output streams sent to files in `folder`; a positive
// `file_size_limit` caps the size of any file it writes. Returns the exit
// status, or -1 when it did not exit normally.
int run_process(const TempFolder& folder, const std::vector<std::string>& argv, rlim_t file_size_limit = 0) {
  const std::string out = folder / "stdout", err = folder / "stderr";
  const pid_t pid = fork();
  if (pid == 0) {
    const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(o, 1);
    dup2(e, 2);
    if (file_size_limit > 0) {
      signal(SIGXFSZ, SIG_IGN);  // a write past the limit then fails with EFBIG
      const rlimit limit{file_size_limit, file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A summary that cannot go beside the engine goes to the test's data
    // folder, never the user's.
    setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
    execv(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class EngineProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::copy_file(VELUTRA_ENGINE_EXE, engine());
    std::filesystem::permissions(engine(), std::filesystem::perms::owner_all);
    input_folder = folder / "in put [1]/";
    std::filesystem::create_directories(input_folder);
    std::filesystem::copy_file(kData + "format2.txt", input_folder + input);
  }
  std::string engine() const { return folder / "Velutra_v1.2.2_U"; }
  std::vector<std::string> args(std::vector<std::string> extra = {}) const {
    std::vector<std::string> a{engine(), "-path", input_folder, "-input", input, "-numiter", "300"};
    a.insert(a.end(), extra.begin(), extra.end());
    return a;
  }
  std::string summary_path() const { return folder / ("VLT_Results/VTSummary_" + input + ".out"); }

  TempFolder folder{"velutra engine $x"};
  std::string input_folder;
  std::string input = "m1 $(x) [y].txt";
};

TEST_F(EngineProcess, ExitStatusesAndWhereTheSummaryGoes) {
  EXPECT_EQ(run_process(folder, args()), 0) << folder.read("stderr");
  EXPECT_EQ(folder.read("stderr"), "");
  ASSERT_TRUE(std::filesystem::is_regular_file(summary_path()));
  EXPECT_EQ(folder.read("VLT_Results/VTSummary_" + input + ".out").rfind(input + ": ", 0), 0u);
  // Nothing was written beside the input file.
  std::size_t beside = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(input_folder)) ++beside;
  EXPECT_EQ(beside, 1u);

  EXPECT_EQ(run_process(folder, args({"-IC", "XIC"})), 2);
  EXPECT_NE(folder.read("stderr").find("-IC"), std::string::npos);
  EXPECT_EQ(run_process(folder, {engine(), "-path", input_folder, "-input", "none.txt"}), 3);
  EXPECT_NE(folder.read("stderr").find("none.txt"), std::string::npos);
}

// A summary that cannot be written whole leaves the old one in place and
// no temporary file behind.
TEST_F(EngineProcess, FailedWriteKeepsTheOldSummary) {
  ASSERT_EQ(run_process(folder, args()), 0);
  const std::string old = folder.read("VLT_Results/VTSummary_" + input + ".out");
  ASSERT_GT(old.size(), 1000u);

  EXPECT_EQ(run_process(folder, args({"-IC", "BIC"}), 200), 4);
  EXPECT_NE(folder.read("stderr").find("cannot write"), std::string::npos) << folder.read("stderr");
  EXPECT_EQ(folder.read("VLT_Results/VTSummary_" + input + ".out"), old);
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(folder / "VLT_Results")) ++entries;
  EXPECT_EQ(entries, 6u);  // the summary, its figures and tables, as they were

  if (geteuid() != 0) {  // permissions do not bind the superuser
    // A results folder the user cannot write: the summary goes to the data folder.
    std::filesystem::permissions(folder / "VLT_Results", std::filesystem::perms::owner_read |
                                                             std::filesystem::perms::owner_exec);
    EXPECT_EQ(run_process(folder, args({"-IC", "BIC"})), 0);
    std::filesystem::permissions(folder / "VLT_Results", std::filesystem::perms::owner_all);
    EXPECT_EQ(folder.read("VLT_Results/VTSummary_" + input + ".out"), old);
    EXPECT_NE(folder.read("data/VelutraDesk/VLT_Results/VTSummary_" + input + ".out"), old);
  }
}

TEST_F(EngineProcess, AnswersHelpAndVersion) {
  // Where an option name stands, after other options too.
  ASSERT_EQ(run_process(folder, {engine(), "-path", "x", "--help"}), 0);
  EXPECT_EQ(folder.read("stdout").rfind("Usage: ", 0), 0u);
  ASSERT_EQ(run_process(folder, {engine(), "--help"}), 0);
  const std::string help = folder.read("stdout");
  EXPECT_EQ(help.rfind("Usage: Velutra_v1.2.2_U -path FOLDER -input FILE", 0), 0u) << help;
  // Every option of the contract with its value range and its default.
  for (const velutra::contract::OptionRule& rule : velutra::contract::options) {
    const std::string line = "  " + std::string(rule.key) + " ";
    const std::size_t at = help.find(line);
    ASSERT_NE(at, std::string::npos) << rule.key;
    const std::string entry = help.substr(at, help.find("\n  -", at + 1) - at);
    EXPECT_NE(entry.find("(default " + std::string(rule.initial) + ")"), std::string::npos) << entry;
  }
  for (const velutra::contract::ModelRule& rule : velutra::contract::models) {
    EXPECT_NE(help.find("  " + std::string(rule.key) + " 0|1"), std::string::npos) << rule.key;
  }
  for (const char* status : {"  0  the summary is written", "  2  the command line is wrong",
                             "  3  the input file is refused", "  4  the summary cannot be written"}) {
    EXPECT_NE(help.find(status), std::string::npos) << status;
  }
  EXPECT_EQ(folder.read("stderr"), "");
  EXPECT_FALSE(std::filesystem::exists(folder / "VLT_Results"));

  ASSERT_EQ(run_process(folder, {engine(), "--version"}), 0);
  EXPECT_EQ(folder.read("stdout"), "Velutra_v1.2.2_U (VelutraDesk) 1.2.2\n");
  // A value that reads --help is a value.
  EXPECT_EQ(run_process(folder, {engine(), "-input", "--help", "-path", input_folder}), 3);
  EXPECT_NE(folder.read("stderr").find("--help"), std::string::npos);
}

}  // namespace
