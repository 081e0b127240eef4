// Where summaries go: beside the executables when the user can have that
// folder, else in the user's data folder; never in another user's folder
// nor through another user's link.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/contract.hpp"
#include "base/results_folder.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::contract {
namespace {

// What opening the results folder found: its path, or the problem.
struct Found {
  // One of the two is empty: a path means that the folder was opened, a problem that it was not.
  std::string path, problem;
  bool beside_executables = false;
};
// Turns the variant from open into plain values that a test can compare. The opened folder itself
// is gone on return, so what a caller sees later is only what open left on disk.
Found results_folder(const std::string& exe, const std::string& data_home) {
  auto opened = velutra::ResultsFolder::open(exe, data_home);
  if (auto* problem = std::get_if<std::string>(&opened)) return {"", *problem, false};
  const auto& folder = std::get<velutra::ResultsFolder>(opened);
  return {folder.path(), "", folder.beside_executables()};
}

using velutra::testing::TempFolder;
namespace fs = std::filesystem;

// Any account but the tester's own will do. 65534 stands in where the system has no "nobody"
// entry.
uid_t other_user() {
  const passwd* nobody = getpwnam("nobody");
  return nobody ? nobody->pw_uid : 65534;
}

// Follows links and keeps the set-id and sticky bits, so 0700 means exactly that. A missing path
// gives 0, which fails a comparison with 0700.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// The members are public because the arrange functions below reach them through a reference to
// this base class, which protected access would not allow even inside a TEST_F.
class ResultsFolderTest : public ::testing::Test {
 public:
  // Makes only the executables' folder. The data home stays absent, so a test can tell whether
  // opening the results folder created it.
  void SetUp() override { fs::create_directories(exe); }
  std::string beside() const { return exe + "/VLT_Results"; }
  std::string own() const { return data_home + "/VelutraDesk/VLT_Results"; }

  // Must stay above exe and data_home, whose initial values are built from it. The space in its
  // name carries into every path under it.
  TempFolder folder{"velutra results folder"};
  std::string exe = folder / "opt/velutra/bin";
  std::string data_home = folder / "home/u/.local/share";
};

TEST_F(ResultsFolderTest, BesideTheExecutablesWhenTheUserCanHaveTheFolderThere) {
  const Found made = results_folder(exe, data_home);
  EXPECT_EQ(made.path, beside());
  EXPECT_TRUE(made.problem.empty()) << made.problem;
  EXPECT_TRUE(made.beside_executables);
  EXPECT_TRUE(fs::is_directory(beside()));
  // Success beside the executables must not leave an unused data folder behind.
  EXPECT_FALSE(fs::exists(data_home));

  // Found again as it is, by the window after the engine.
  EXPECT_EQ(results_folder(exe, data_home).path, beside());

  // A link of the user's own to a folder of the user's is followed.
  fs::remove(beside());
  fs::create_directories(folder / "elsewhere");
  fs::create_directory_symlink(folder / "elsewhere", beside());
  // The reported path is still the link's own, not the folder it leads to.
  EXPECT_EQ(results_folder(exe, data_home).path, beside());
}

// Each case puts something unusable where the folder beside the executables would go. The fallback
// must then succeed without reporting a problem.
TEST_F(ResultsFolderTest, OtherwiseInThePrivateDataFolderOfTheUser) {
  const struct Case {
    const char* what;
    std::function<void(const ResultsFolderTest&)> arrange;
  } cases[] = {
      {"another user's folder",
       [](const ResultsFolderTest& t) {
         fs::create_directory(t.beside());
         // A group of -1 leaves the group as it is, so only the owner changes.
         if (::chown(t.beside().c_str(), other_user(), static_cast<gid_t>(-1)) != 0) GTEST_SKIP();
       }},
      {"another user's link to a folder of ours",
       [](const ResultsFolderTest& t) {
         fs::create_directories(t.folder / "ours");
         fs::create_directory_symlink(t.folder / "ours", t.beside());
         // lchown changes the owner of the link itself; chown would follow it and give away the
         // folder behind it.
         if (::lchown(t.beside().c_str(), other_user(), static_cast<gid_t>(-1)) != 0) GTEST_SKIP();
       }},
      {"a file", [](const ResultsFolderTest& t) { t.folder.write("opt/velutra/bin/VLT_Results", "x"); }},
      {"a link to a file",
       [](const ResultsFolderTest& t) { fs::create_symlink(t.folder.write("file", "x"), t.beside()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(folder / "home");
    // remove_all takes away a link without touching its target. Clearing both places lets each
    // case start with no folder left by the one before, so the modes checked are those of newly
    // made folders.
    fs::remove_all(beside());
    c.arrange(*this);
    // GTEST_SKIP inside an arrange function returns from that function alone, so the test has to
    // ask here and stop itself.
    if (IsSkipped()) GTEST_SKIP() << "changing a file's owner needs root";
    const Found found = results_folder(exe, data_home);
    EXPECT_EQ(found.path, own());
    EXPECT_TRUE(found.problem.empty()) << found.problem;
    EXPECT_FALSE(found.beside_executables);
    EXPECT_TRUE(fs::is_directory(own()));
    // Every folder it made is the user's alone.
    for (const std::string& made : {folder / "home/u", own(), data_home + "/VelutraDesk"}) {
      EXPECT_EQ(mode_of(made), 0700u) << made;
    }
  }
}

// The superuser could write in these folders, so the choice has to come from where they lie and
// not from a failed write.
TEST_F(ResultsFolderTest, NeverBesideExecutablesOfTheSystemTree) {
  for (const char* system : {"/usr/bin", "/usr/lib/velutradesk"}) {
    const Found found = results_folder(system, data_home);
    EXPECT_EQ(found.path, own()) << system;
    EXPECT_FALSE(fs::exists(std::string(system) + "/VLT_Results"));
  }
}

TEST_F(ResultsFolderTest, NoUsableFolderIsAProblemInOneLine) {
  fs::create_directory(beside());
  const bool chowned = ::chown(beside().c_str(), other_user(), static_cast<gid_t>(-1)) == 0;
  if (!chowned) GTEST_SKIP() << "changing a file's owner needs root";

  // An empty data home means that there is nowhere to fall back to, so the one reason must cover
  // both places.
  const Found homeless = results_folder(exe, "");
  EXPECT_TRUE(homeless.path.empty());
  EXPECT_NE(homeless.problem.find("it belongs to another user, and the user has no data folder"), std::string::npos)
      << homeless.problem;

  // The data folder's VLT_Results is another user's link.
  fs::create_directories(data_home + "/VelutraDesk");
  // Nothing creates "elsewhere" in this test, so the link dangles. It must still be refused for
  // its owner, not for its missing target.
  fs::create_directory_symlink(folder / "elsewhere", own());
  ASSERT_EQ(::lchown(own().c_str(), other_user(), static_cast<gid_t>(-1)), 0);
  const Found linked = results_folder(exe, data_home);
  // Both refusals appear in the order the places were tried, joined by a semicolon to stay on one
  // line.
  EXPECT_EQ(linked.problem, "cannot use " + beside() + ": it belongs to another user; cannot use " + own() +
                                ": it is a symbolic link of another user's");
  EXPECT_EQ(linked.problem.find('\n'), std::string::npos);
}

// As a user who cannot write the executables' folder (the superuser can
// write anywhere, so it tries this as another user, in a child process).
TEST_F(ResultsFolderTest, AFolderTheUserCannotWriteSendsTheSummariesToTheDataFolder) {
  const bool root = geteuid() == 0;
  ASSERT_EQ(::chmod(exe.c_str(), 0555), 0);
  const std::string home = folder / "home/u";
  fs::create_directories(home);
  if (root) {
    // The other user must be able to pass through the temporary folder to reach the paths under
    // it, and must own the home folder to create .local/share there.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0755), 0);
    ASSERT_EQ(::chown(home.c_str(), other_user(), static_cast<gid_t>(-1)), 0);
  }
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  if (child == 0) {
    // Only the child gives up root, since setuid cannot be undone and the parent still needs its
    // rights. The child leaves by _exit, so it runs none of the test program's exit handlers.
    if (root && setuid(other_user()) != 0) _exit(2);
    const Found found = results_folder(exe, data_home);
    const std::string answer = found.path + "\n" + found.problem;
    const bool written = write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(written ? 0 : 3);
  }
  // The parent's copy of the write end has to be closed, or the read loop below would wait forever
  // for the end of the data.
  close(fds[1]);
  std::string answer;
  char buffer[512];
  for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) answer.append(buffer, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Status 2 means that the change of user failed, 3 that the answer was not written whole.
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  // The line feed separates path from problem, so nothing after it means that no problem was
  // reported.
  EXPECT_EQ(answer, own() + "\n");
  EXPECT_FALSE(fs::exists(beside()));
  ::chmod(exe.c_str(), 0755);
}

TEST(UserDataHome, XdgDataHomeThenHome) {
  // Calls user_data_home with the two variables set as given, a null pointer meaning unset, and
  // puts the old values back before returning.
  const auto with = [](const char* xdg, const char* home) {
    // Copied into a string because the pointer from getenv may no longer hold the old value after
    // setenv.
    const std::optional<std::string> old_xdg =
        std::getenv("XDG_DATA_HOME") ? std::optional<std::string>(std::getenv("XDG_DATA_HOME")) : std::nullopt;
    const std::optional<std::string> old_home =
        std::getenv("HOME") ? std::optional<std::string>(std::getenv("HOME")) : std::nullopt;
    xdg ? setenv("XDG_DATA_HOME", xdg, 1) : unsetenv("XDG_DATA_HOME");
    home ? setenv("HOME", home, 1) : unsetenv("HOME");
    const std::string found = user_data_home();
    old_xdg ? setenv("XDG_DATA_HOME", old_xdg->c_str(), 1) : unsetenv("XDG_DATA_HOME");
    old_home ? setenv("HOME", old_home->c_str(), 1) : unsetenv("HOME");
    return found;
  };
  EXPECT_EQ(with("/data/u", "/home/u"), "/data/u");
  // A relative XDG_DATA_HOME is no folder at all, by the XDG rules.
  EXPECT_EQ(with("data", "/home/u"), "/home/u/.local/share");
  // An empty value counts as unset.
  EXPECT_EQ(with("", "/home/u"), "/home/u/.local/share");
  // A home of "/" must not give a doubled slash.
  EXPECT_EQ(with(nullptr, "/"), "/.local/share");
  // Without HOME, the home folder of the user's account.
  const passwd* account = getpwuid(geteuid());
  // Compared only where the account has an absolute home folder; a home of "/" adds nothing in
  // front, as above.
  if (account && account->pw_dir && account->pw_dir[0] == '/') {
    EXPECT_EQ(with(nullptr, nullptr), (std::string(account->pw_dir) == "/" ? "" : account->pw_dir) +
                                          std::string("/.local/share"));
  }
}

}  // namespace
}  // namespace velutra::contract
