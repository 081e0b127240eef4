// Another user cannot redirect a run's files: folders they own or may write
// on the way are refused, a link swapped in while the engine runs changes
// nothing, and a FIFO or a link planted as the summary neither holds the
// engine nor is read as a summary. The engine runs as one real user and the
// folders are planted as another, so this needs root.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

#include "base/results_folder.hpp"
#include "helpers/as_user.hpp"
#include "helpers/child_process.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra {
namespace {

using testing::TempFolder;
using testing::User;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool is_empty_folder(const std::string& path) { return fs::is_directory(path) && fs::is_empty(path); }

class PlantedFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "runs the engine as two other users, which needs root";
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const auto ids = testing::unprivileged_ids();
    ASSERT_GE(ids.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string home = folder / ("home/" + std::to_string(k));
      fs::create_directories(home);
      ASSERT_EQ(::chown(home.c_str(), ids[k].first, ids[k].second), 0);
      users.push_back({ids[k].first, ids[k].second, home});
    }
    // The engine where its users cannot make VLT_Results beside it.
    fs::create_directories(folder / "bin");
    fs::copy_file(VELUTRA_ENGINE_EXE, engine);
    fs::permissions(engine, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    folder.write("input/m.txt", read_file(std::string(VELUTRA_TEST_DATA) + "/engine/format2.txt"));
    folder.write("input/long.txt", read_file(std::string(VELUTRA_TEST_DATA) + "/engine/format2.txt"));
  }
  const User& victim() const { return users[0]; }
  const User& other() const { return users[1]; }

  // A folder owned by `user`, with `mode`.
  std::string folder_of(const User& user, const std::string& name, mode_t mode) const {
    const std::string path = folder / name;
    fs::create_directories(path);
    EXPECT_EQ(::chown(path.c_str(), user.uid, user.gid), 0);
    EXPECT_EQ(::chmod(path.c_str(), mode), 0);
    return path;
  }
  pid_t start_engine(const std::string& data_home, const std::string& input, const std::string& iterations) const {
    return testing::start_as(victim(),
                             {engine, "-path", folder / "input/", "-input", input, "-numiter", iterations, "-threads", "1"},
                             {"XDG_DATA_HOME=" + data_home}, log(input));
  }
  // How the victim's reading of `name` in `results` ends: the reason it
  // was refused, or "" when it was opened.
  std::string read_as_victim(const std::string& results, const std::string& name) const {
    int fds[2];
    if (pipe(fds) != 0) return "no pipe";
    const pid_t child = fork();
    if (child == 0) {
      if (setgroups(0, nullptr) != 0 || setgid(victim().gid) != 0 || setuid(victim().uid) != 0) _exit(126);
      auto opened = ResultsFolder::at(results);
      std::string answer = "cannot open the folder";
      if (auto* f = std::get_if<ResultsFolder>(&opened)) {
        auto read = f->open_regular(name);
        answer = std::holds_alternative<std::string>(read) ? std::get<std::string>(read) : "";
      }
      _exit(write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size()) ? 0 : 1);
    }
    close(fds[1]);
    std::string answer;
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    waitpid(child, nullptr, 0);
    return answer;
  }
  int run_engine(const std::string& data_home) const {
    return testing::wait_for(start_engine(data_home, "m.txt", "200"));
  }
  std::string log(const std::string& input = "m.txt") const { return victim().home + "/" + input + ".log"; }

  TempFolder folder{"velutra planted"};
  std::vector<User> users;
  std::string engine = folder / "bin/Velutra_v1.2.2_U";
};

TEST_F(PlantedFolders, FoldersAnotherUserOwnsOrMayWriteAreRefused) {
  const struct Case {
    const char* layout;
    std::string data_home;  // the victim's XDG_DATA_HOME
    std::string planted;    // where the other user waits for the files
    std::string refused;    // what the one-line reason says
  } cases[] = {
      {"the other user's VelutraDesk (0777) in a shared sticky folder",
       folder_of(other(), "shared", 01777) + "", folder_of(other(), "shared/VelutraDesk", 0777),
       folder / "shared/VelutraDesk: it belongs to another user"},
      {"a folder on the way that others may write, without the sticky bit",
       folder_of(victim(), "open/data", 0700), folder_of(victim(), "open", 0777),
       folder / "open: others can write it"},
      {"the other user's VLT_Results in the victim's own VelutraDesk",
       folder_of(victim(), "own", 0755), folder_of(other(), "own/VelutraDesk/VLT_Results", 0777),
       folder / "own/VelutraDesk/VLT_Results: it belongs to another user"},
  };
  ::chown((folder / "shared").c_str(), 0, 0);
  ::chown((folder / "open").c_str(), 0, 0);
  ::chown((folder / "own/VelutraDesk").c_str(), victim().uid, victim().gid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    EXPECT_EQ(run_engine(c.data_home), 4);
    const std::string said = read_file(log());
    EXPECT_NE(said.find(c.refused), std::string::npos) << said;
    std::cout << "[ planted ] " << c.layout << ": refused, nothing written (" << c.refused << ")\n";
    if (c.planted != folder / "open") EXPECT_TRUE(is_empty_folder(c.planted)) << c.planted;
  }
}

TEST_F(PlantedFolders, ALinkSwappedInDuringTheRunChangesNothing) {
  const std::string data_home = victim().home + "/.local/share";
  ASSERT_EQ(run_engine(data_home), 0) << read_file(log());
  const std::string results = data_home + "/VelutraDesk/VLT_Results";
  const std::string trap = folder_of(other(), "trap", 0777);

  // A long run; once it has opened its folder it is held still while a
  // second process swaps the folder for a link to the other user's.
  const pid_t run = start_engine(data_home, "long.txt", "3000000");
  const std::string run_log = log("long.txt");
  for (int i = 0; i < 2000 && read_file(run_log).find("analysing") == std::string::npos; ++i) std::this_thread::sleep_for(10ms);
  ASSERT_EQ(kill(run, SIGSTOP), 0);
  struct Resume {
    pid_t pid;
    ~Resume() { kill(pid, SIGCONT); }
  } resume{run};
  ASSERT_EQ(read_file(run_log).find("Velutra: wrote"), std::string::npos) << "the swap comes before the engine writes";
  const pid_t swap = testing::start_as(
      victim(), {"/bin/sh", "-c", "mv \"$0\" \"$0.moved\" && ln -s \"$1\" \"$0\"", results, trap}, {},
      victim().home + "/swap.log");
  ASSERT_EQ(testing::wait_for(swap), 0) << read_file(victim().home + "/swap.log");
  ASSERT_TRUE(fs::is_symlink(results));
  ASSERT_EQ(kill(run, SIGCONT), 0);
  ASSERT_EQ(testing::wait_for(run), 0) << read_file(run_log);

  EXPECT_TRUE(is_empty_folder(trap)) << "nothing reached the other user's folder";
  EXPECT_TRUE(fs::is_regular_file(results + ".moved/VTSummary_long.txt.out"));
  struct stat moved {};
  ASSERT_EQ(::stat((results + ".moved").c_str(), &moved), 0);
  const std::string folder_line = std::to_string(moved.st_dev) + ":" + std::to_string(moved.st_ino);
  EXPECT_NE(read_file(run_log).find("Velutra: results folder " + folder_line + " "), std::string::npos)
      << "the engine reports the folder it opened: " << read_file(run_log);
  std::cout << "[ planted ] link swapped in mid-run: the files went to " << results << ".moved, the folder the run opened; "
            << trap << " stayed empty\n";
}

TEST_F(PlantedFolders, AFifoOrALinkAsTheSummaryNeitherHoldsNorIsRead) {
  const std::string data_home = victim().home + "/.local/share";
  ASSERT_EQ(run_engine(data_home), 0) << read_file(log());
  const std::string summary = data_home + "/VelutraDesk/VLT_Results/VTSummary_m.txt.out";
  const struct Case {
    const char* planted;
    std::function<void()> plant;
    const char* refused;
  } cases[] = {
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(summary.c_str(), 0644), 0); }, "it is not a regular file"},
      {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", summary); }, "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.planted);
    fs::remove(summary);
    c.plant();
    ::lchown(summary.c_str(), victim().uid, victim().gid);
    // Read as a summary: refused at once, without waiting for a writer.
    const std::string results = data_home + "/VelutraDesk/VLT_Results";
    EXPECT_EQ(read_as_victim(results, "VTSummary_m.txt.out"), c.refused);
    // The engine replaces it with a summary of its own.
    EXPECT_EQ(run_engine(data_home), 0) << read_file(log());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(summary)));
    EXPECT_EQ(read_as_victim(results, "VTSummary_m.txt.out"), "");
  }
}

}  // namespace
}  // namespace velutra
