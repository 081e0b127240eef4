// The program as a packager installs it and as its users run it: this
// build installed into a prefix of the test's that the users cannot write,
// the window and the engine started as other, unprivileged users (so the
// test needs root), an example loaded and RUN pressed. Each user's summary
// goes to that user's data folder; two users who analyse files of the same
// name at once each get their own.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/contract.hpp"
#include "helpers/as_user.hpp"
#include "helpers/remote_window.hpp"

namespace velutra::testing {
namespace {

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uid_t owner_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? info.st_uid : static_cast<uid_t>(-1);
}

class InstalledProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) {
      GTEST_SKIP() << "runs the installed program as other users, which needs root: run the tests as root to try it";
    }
    // Other users pass through the test's folder to reach the prefix.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    const pid_t install = spawn({VELUTRA_CMAKE, "--install", VELUTRA_BUILD_DIR, "--prefix", prefix()}, {});
    ASSERT_EQ(wait_for(install), 0) << "cmake --install failed";
    ASSERT_TRUE(fs::is_regular_file(prefix() + "/bin/VelutraDesk"));
    ASSERT_TRUE(fs::is_regular_file(prefix() + "/bin/Velutra_v1.2.2_U"));

    const auto ids = unprivileged_ids();
    ASSERT_GE(ids.size(), 2u) << "no two unprivileged user ids";
    for (std::size_t k = 0; k < 2; ++k) {
      const std::string home = folder / ("home " + std::to_string(k));
      fs::create_directory(home);
      ASSERT_EQ(::chown(home.c_str(), ids[k].first, ids[k].second), 0);
      ASSERT_EQ(::chmod(home.c_str(), 0700), 0);
      users.push_back({ids[k].first, ids[k].second, home});
    }
    ASSERT_FALSE(x.name.empty()) << "Xvfb did not start";
    driver = x.driver();
  }

  void TearDown() override {
    for (RemoteWindow& w : windows) w.close();
    for (pid_t& pid : programs) {
      for (int i = 0; i < 100 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      stop(pid);
    }
    windows.clear();
    driver.reset();
  }

  std::string prefix() const { return folder / "prefix"; }
  std::string examples() const { return prefix() + "/share/doc/velutradesk/examples"; }
  std::string data_folder(const User& user) const { return user.home + "/.local/share/VelutraDesk/VLT_Results"; }

  // The installed window, started as `user`, once its window is up.
  RemoteWindow& open_window(const User& user) {
    std::vector<std::string> known;
    for (const RemoteWindow& w : windows) known.push_back(w.app());
    known.push_back(driver->call({"tk", "appname"}));
    programs.push_back(start_as(user, {prefix() + "/bin/VelutraDesk"}, {"DISPLAY=" + x.name, "XAUTHORITY=" + x.auth},
                                user.home + "/console"));
    const std::string app = new_application(*driver, known);
    windows.emplace_back(*driver, app);
    return windows.back();
  }

  TempFolder folder{"velutra installed"};
  const AuthorizedDisplay& x = AuthorizedDisplay::shared();
  std::vector<User> users;
  std::unique_ptr<tk::Interp> driver;
  std::vector<RemoteWindow> windows;
  std::vector<pid_t> programs;
};

TEST_F(InstalledProgram, AnUnwritablePrefixSendsTheSummaryToTheUsersDataFolder) {
  const User& user = users[0];
  RemoteWindow& window = open_window(user);
  ASSERT_FALSE(window.app().empty()) << "the installed program did not come up: " << read_file(user.home + "/console");

  ASSERT_TRUE(window.choose(examples() + "/wing_pattern.txt")) << "the example did not load: " << window.box_text();
  window.press_run();
  ASSERT_TRUE(wait_until([&] { return window.box_is_open(); })) << "no box after RUN";
  EXPECT_EQ(window.box_text(), "Velutra finished!");
  ASSERT_TRUE(window.close_box_and_wait_for_results());

  // Shown in the window and written in the user's data folder, private to the user.
  const std::string summary = data_folder(user) + "/VTSummary_wing_pattern.txt.out";
  EXPECT_EQ(window.pane_line(3),
            " wing_pattern.txt: 69 matings, 3 x 3 types");
  ASSERT_TRUE(fs::is_regular_file(summary));
  EXPECT_EQ(owner_of(summary), user.uid);
  EXPECT_EQ(fs::status(data_folder(user)).permissions(), fs::perms::owner_all);
  EXPECT_EQ(read_file(summary).rfind("wing_pattern.txt: 69 matings", 0), 0u);
  EXPECT_FALSE(fs::exists(prefix() + "/bin/VLT_Results"));
  const std::string console = read_file(user.home + "/console");
  EXPECT_NE(console.find("Summary file found: " + summary), std::string::npos) << console;

  // The engine run by hand as the same user leaves its summary there too.
  const pid_t engine = start_as(user,
                                {prefix() + "/bin/Velutra_v1.2.2_U", "-path", examples() + "/", "-input",
                                 "body_length.csv", "-numiter", "200"},
                                {}, user.home + "/engine.log");
  EXPECT_EQ(wait_for(engine), 0) << read_file(user.home + "/engine.log");
  EXPECT_TRUE(fs::is_regular_file(data_folder(user) + "/VTSummary_body_length.csv.out"));
  EXPECT_NE(read_file(user.home + "/engine.log").find(" " + contract::escaped(data_folder(user)) + "\n"), std::string::npos)
      << "the engine names the folder it wrote to";
}

// The README beside the installed guide speaks of the installed copy: its
// programs, its examples and its guide where they were installed, and none
// of the sources' commands or build folders. The guide names the example
// files where they were installed, not in the sources' examples/.
TEST_F(InstalledProgram, TheInstalledReadmeAndGuideNameTheInstalledFolders) {
  const std::string readme = read_file(prefix() + "/share/doc/velutradesk/README.md");
  ASSERT_FALSE(readme.empty());
  for (const std::string& named : {prefix() + "/bin", examples(), prefix() + "/share/doc/velutradesk/docs/guide.md",
                                   std::string("man VelutraDesk"), std::string("~/.local/share/VelutraDesk/VLT_Results")}) {
    EXPECT_NE(readme.find(named), std::string::npos) << named;
  }
  for (const char* source : {"velutra.sh", "build/", "cmake", "ctest", "examples/wing_pattern.txt -numiter"}) {
    EXPECT_EQ(readme.find(source), std::string::npos) << source;
  }
  EXPECT_TRUE(fs::is_regular_file(examples() + "/wing_pattern.txt"));

  const std::string guide = read_file(prefix() + "/share/doc/velutradesk/docs/guide.md");
  ASSERT_FALSE(guide.empty());
  for (const std::string& named : {"`" + examples() + "/`", "`" + examples() + "/wing_pattern.txt`",
                                   "`" + examples() + "/body_length.csv`", "-path " + examples() + "/ -input"}) {
    EXPECT_NE(guide.find(named), std::string::npos) << named;
  }
  for (const char* source : {"`examples/", "of the sources, or in", "/usr/share/doc/velutradesk/examples"}) {
    EXPECT_EQ(guide.find(source), std::string::npos) << source;
  }
  // The rest of the guide as it is in the sources: its sections and pictures.
  EXPECT_NE(guide.find("## Where summaries go"), std::string::npos);
  EXPECT_NE(guide.find("](guide-01-start.png)"), std::string::npos);
}

// With the executables' folder open to everyone (sticky, as /tmp is), the
// first user to run makes VLT_Results there and the other keeps to the data
// folder: neither reads or replaces the other's summary.
TEST_F(InstalledProgram, TwoUsersAnalysingFilesOfTheSameNameAtOnceEachGetTheirOwnSummary) {
  ASSERT_EQ(::chmod((prefix() + "/bin").c_str(), 01777), 0);
  // Two different files, both named mates.txt.
  const std::string tables[] = {read_file(examples() + "/wing_pattern.txt"),
                                "#format\n3\n# types\n2 2\n#matings\n7 1\n2 5\n"};
  // How each summary's headline starts.
  const std::string headlines[] = {" mates.txt: 69 matings, 3 x 3 types", " mates.txt: 15 matings, 2 x 2 types"};
  for (std::size_t k = 0; k < 2; ++k) {
    const std::string input = users[k].home + "/mates.txt";
    std::ofstream(input) << tables[k];
    ASSERT_EQ(::chown(input.c_str(), users[k].uid, users[k].gid), 0);
  }

  for (std::size_t k = 0; k < 2; ++k) {
    RemoteWindow& window = open_window(users[k]);
    ASSERT_FALSE(window.app().empty()) << "the program of user " << k << " did not come up";
    ASSERT_TRUE(window.choose(users[k].home + "/mates.txt")) << window.box_text();
  }
  // At once: both RUNs pressed before either box is closed.
  for (RemoteWindow& window : windows) window.press_run();
  for (RemoteWindow& window : windows) {
    ASSERT_TRUE(wait_until([&] { return window.box_is_open(); })) << "no box after RUN";
    EXPECT_EQ(window.box_text(), "Velutra finished!");
  }
  for (RemoteWindow& window : windows) ASSERT_TRUE(window.close_box_and_wait_for_results());

  const std::string shared = prefix() + "/bin/VLT_Results";
  for (std::size_t k = 0; k < 2; ++k) {
    SCOPED_TRACE("user " + std::to_string(k));
    const std::string shown = windows[k].pane_line(3);
    EXPECT_EQ(shown.rfind(headlines[k], 0), 0u) << shown;
    // Beside the executables for the user who made that folder, in the data
    // folder for the other.
    const bool owns_shared = owner_of(shared) == users[k].uid;
    const std::string summary = (owns_shared ? shared : data_folder(users[k])) + "/VTSummary_mates.txt.out";
    ASSERT_TRUE(fs::is_regular_file(summary));
    EXPECT_EQ(owner_of(summary), users[k].uid);
    const std::string text = read_file(summary);
    EXPECT_EQ(" " + text.substr(0, text.find('\n')), shown);
    EXPECT_NE(read_file(users[k].home + "/console").find("Summary file found: " + summary), std::string::npos);
  }
  EXPECT_TRUE(owner_of(shared) == users[0].uid || owner_of(shared) == users[1].uid);
}

}  // namespace
}  // namespace velutra::testing
