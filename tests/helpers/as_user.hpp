// Running programs as other users, for the tests that need root: a user
// id with no account serves as well as one with, so the tests add none.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

namespace velutra::testing {

// A user the test runs programs as: an account's ids and a home of the
// test's, owned by that user.
struct User {
  uid_t uid;
  gid_t gid;
  std::string home;
};

// nobody, and user ids with no account, which the kernel takes all the
// same: the test adds no account to the system.
inline std::vector<std::pair<uid_t, gid_t>> unprivileged_ids() {
  std::vector<std::pair<uid_t, gid_t>> ids;
  if (const passwd* nobody = getpwnam("nobody")) ids.emplace_back(nobody->pw_uid, nobody->pw_gid);
  for (uid_t uid = 64999; uid > 60000 && ids.size() < 2; --uid) {
    if (!getpwuid(uid) && !getgrgid(uid)) ids.emplace_back(uid, uid);
  }
  return ids;
}

// Starts `argv` as `user`, in the user's home, with only the environment a
// desktop session would give it and `env`; standard output and error go to
// `log`.
inline pid_t start_as(const User& user, const std::vector<std::string>& argv, const std::vector<std::string>& env,
                      const std::string& log) {
  std::vector<std::string> environment{"HOME=" + user.home, "PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  environment.insert(environment.end(), env.begin(), env.end());
  std::vector<char*> args, envp;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  for (std::string& e : environment) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (setgroups(0, nullptr) != 0 || setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
    if (chdir(user.home.c_str()) != 0) _exit(126);
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0 || dup2(fd, 1) < 0 || dup2(fd, 2) < 0) _exit(126);
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  return pid;
}

}  // namespace velutra::testing
