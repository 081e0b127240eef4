/*
 * Holds the rules the window shares with the engine: the engine's file name and argument list, the
 * names of its output files, the values each kind of option accepts and the folder for summaries.
 * The value functions return nothing for a refused text, and `accepts` is the same test with the
 * value dropped. results_folder tries the folder beside the executables first and the user's data
 * folder second, creating what is missing as it goes. Its choice rests on the running user, the
 * file system and the environment, so two programs agree only when these are the same for both.
 */
#include "base/contract.hpp"

#include <fcntl.h>
#include <locale.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/number_tests.hpp"

#ifndef VELUTRA_VERSION
#error "the build gives the program version as VELUTRA_VERSION"
#endif
#ifndef VELUTRA_OS_SUFFIX
#error "the build gives the platform suffix as VELUTRA_OS_SUFFIX"
#endif

namespace velutra::contract {

// The literals join at compile time. version_number in the program's usage texts cuts off exactly
// one character, so the prefix must stay one character long.
const char* const version = "v" VELUTRA_VERSION;
const char* const OS = VELUTRA_OS_SUFFIX;

// Nothing is put between version and suffix, so the suffix must bring its own separator: "1.2" and
// "_x" give "Velutra_v1.2_x".
std::string engine_file_name() { return std::string("Velutra_") + version + OS; }

namespace {

// The range '\t' to '\r' covers tab, line feed, vertical tab, form feed and carriage return,
// whatever the locale says.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's text and lives no longer than that text.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// The number a text that passes is_float stands for, read with a point as the
// decimal sign whatever the locale; out-of-range texts give infinity or zero.
std::optional<double> decimal_value(std::string_view s) {
  if (!is_float(s)) return std::nullopt;
  // Made on the first call and kept for the life of the program.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // strtod_l needs a terminating null, which a string_view does not promise, hence the copy. No
  // end pointer is checked, because is_float has already judged the whole text.
  const std::string text(trimmed(s));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

// Both ends are allowed, so a text too small for a double, read as 0, passes here but is refused
// by zeros_value.
std::optional<double> alpha_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  if (!v || !(*v >= 0.0 && *v <= 1.0)) return std::nullopt;  // NaN fails both
  return v;
}

std::optional<double> zeros_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  if (!v || !(*v > 0.0 && *v < 1.0)) return std::nullopt;
  return v;
}

std::optional<long> iterations_value(std::string_view text) {
  // The code below leans on this test: s.front() needs a non-empty text, and the sum needs nothing
  // but digits after the sign.
  if (!is_int(text)) return std::nullopt;
  std::string_view s = trimmed(text);
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  // Leading zeros are gone by now, so "0000000012" counts as two digits. More than 8 digits is
  // beyond the 10000000 that expected_value names, and 8 digits cannot overflow a long.
  if (s.size() > 8) return std::nullopt;
  long v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  if (negative) v = -v;
  if (v < iterations_min || v > iterations_max) return std::nullopt;
  return v;
}

std::optional<Criterion> criterion_value(std::string_view text) {
  // Case is ignored but spaces are not trimmed: "aic" passes, " AIC" does not.
  if (text.size() != 3) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  for (std::size_t k = 0; k < criterion_names.size(); ++k) {
    // The position in criterion_names becomes the enum value, so the two must keep the same order.
    if (upper == criterion_names[k]) return static_cast<Criterion>(k);
  }
  return std::nullopt;
}

// Compared as it stands: "01" and " 1" are refused, although the number readers trim spaces.
std::optional<bool> flag_value(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

bool accepts(ValueKind kind, std::string_view text) {
  // Without a default case a compiler can warn when a new kind is not handled; the return at the
  // end serves values outside the enum.
  switch (kind) {
    case ValueKind::alpha: return alpha_value(text).has_value();
    case ValueKind::iterations: return iterations_value(text).has_value();
    case ValueKind::criterion: return criterion_value(text).has_value();
    case ValueKind::flag: return flag_value(text).has_value();
    case ValueKind::zeros: return zeros_value(text).has_value();
  }
  return false;
}

std::string_view expected_value(ValueKind kind) {
  switch (kind) {
    case ValueKind::alpha: return "a number between 0 and 1";
    // Written by hand, so it has to change together with iterations_min and iterations_max.
    case ValueKind::iterations: return "a whole number between 1 and 10000000";
    case ValueKind::criterion: return "AIC, KIC or BIC";
    case ValueKind::flag: return "0 or 1";
    case ValueKind::zeros: return "a number above 0 and below 1";
  }
  return "";
}

OptionTable initial_options() {
  std::vector<OptionTable::Entry> entries;
  for (const OptionRule& rule : options) entries.emplace_back(rule.key, rule.initial);
  return OptionTable(std::move(entries));
}

OptionTable initial_model_flags() {
  std::vector<OptionTable::Entry> entries;
  // The flags are stored as the texts flag_value reads, ready to go into the engine's arguments.
  for (const ModelRule& rule : models) entries.emplace_back(rule.key, rule.initially_selected ? "1" : "0");
  return OptionTable(std::move(entries));
}

// The list starts with the engine itself as argument 0, then the folder and the file behind their
// keys, then key and value in turn, options before models. Each value is an argument of its own,
// so spaces in a path need no quoting.
std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& option_values,
                                          const OptionTable& model_flags) {
  std::vector<std::string> argv{engine, std::string(path_key), input_folder, std::string(input_key),
                                input_file};
  argv.reserve(argv.size() + 2 * (option_values.size() + model_flags.size()));
  for (const OptionTable* table : {&option_values, &model_flags}) {
    for (const auto& [key, value] : *table) {
      argv.push_back(key);
      argv.push_back(value);
    }
  }
  return argv;
}

// The extension stays in the name: "a.txt" gives "VTSummary_a.txt.out", so "a.txt" and "a.csv" do
// not share a summary.
std::string summary_file_name(std::string_view input_file) {
  std::string name = "VTSummary_";
  name += input_file;
  name += ".out";
  return name;
}

std::string summary_picture_name(std::string_view input_file) {
  std::string name = "VTSummary_";
  name += input_file;
  name += ".svg";
  return name;
}

std::string resampled_file_name(std::string_view input_file) {
  std::string name = "VTRandom_";
  name += input_file;
  name += ".tsv";
  return name;
}

namespace {

std::string joined(const std::string& folder, std::string_view name) {
  // Keeps the root from giving a double slash: "/" and "x" make "/x".
  std::string path = folder == "/" ? std::string() : folder;
  path += '/';
  path += name;
  return path;
}

bool under(const std::string& path, std::string_view tree) {
  // The slash after the tree's name must be there, so "/usr/bin" is under "/usr" but "/usrlocal"
  // and "/usr" itself are not. The size test comes first and keeps the last index in range.
  return path.size() > tree.size() && path.compare(0, tree.size(), tree) == 0 && path[tree.size()] == '/';
}

// Why `path` cannot take summaries of the running user, or nothing when it
// can: it must be a folder that the user owns and can write, reached through
// no symbolic link but one of the user's own.
std::optional<std::string> unusable(const std::string& path) {
  struct stat link {};
  // lstat looks at the link itself, so its owner can be judged before it is followed.
  if (::lstat(path.c_str(), &link) != 0) return std::string(std::strerror(errno));
  const uid_t user = ::geteuid();
  const bool is_link = S_ISLNK(link.st_mode);
  if (is_link && link.st_uid != user) return std::string("it is a symbolic link of another user's");
  // Opened, not looked up again by name, so what is judged is what was found:
  // a folder put in the place of a checked link (or the reverse) fails here.
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (is_link ? 0 : O_NOFOLLOW));
  if (fd < 0) {
    // O_DIRECTORY and O_NOFOLLOW make open fail with these two errors for a plain file or a link.
    return std::string(errno == ENOTDIR || errno == ELOOP ? "it is not a folder" : std::strerror(errno));
  }
  struct stat folder {};
  // The error is saved before close, which may change errno.
  const int stat_error = ::fstat(fd, &folder) != 0 ? errno : 0;
  ::close(fd);
  if (stat_error != 0) return std::string(std::strerror(stat_error));
  // For a link this is the owner of its target; the link's own owner was checked above.
  if (folder.st_uid != user) return std::string("it belongs to another user");
  // Creating a file in a folder takes both write and search permission. AT_EACCESS asks for the
  // effective user, the one geteuid gave above.
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return std::string(std::strerror(errno));
  return std::nullopt;
}

// Creates every missing folder of `path` (absolute), the new ones open to the
// user alone; 0 or the error of the first that could not be made.
int make_private_folders(const std::string& path) {
  std::size_t slash = 0;
  while (slash != std::string::npos) {
    // For "/a/b" the search from 1 finds the second slash and makes "/a"; the next finds none, so
    // substr takes the whole path and the loop ends after "/a/b".
    slash = path.find('/', slash + 1);
    const std::string part = path.substr(0, slash);
    // EEXIST also covers a plain file of that name: the next level then fails, or, at the last
    // one, `unusable` reports it.
    if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return errno;
  }
  return 0;
}

}  // namespace

std::string user_data_home() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative value is ignored as if it were not set.
  if (xdg && xdg[0] == '/') return xdg;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // The call also returns 0 when the user has no entry, so `found` is tested as well. The
    // strings lie in `buffer`, so the folder is copied into `home` before that goes.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return joined(home, ".local/share");
}

// Returns the path, the reason for a failure and whether the folder lies beside the executables.
// The reason is empty on success, even when the second choice was taken, so beside_problem
// surfaces only if both fail.
ResultsFolder results_folder(const std::string& executable_folder, const std::string& data_home) {
  std::string beside_problem;
  if (executable_folder.empty()) {
    beside_problem = "the folder of the executables is not known";
  } else if (under(executable_folder, "/usr") && !under(executable_folder, "/usr/local")) {
    // "/usr/bin" is turned down without a try, even for a user who could write there;
    // "/usr/local/bin" goes on to the attempt below.
    beside_problem = executable_folder + " belongs to the system";
  } else {
    const std::string beside = joined(executable_folder, results_folder_name);
    // Made before it is judged: of two programs that race to make it, one
    // makes it and the other finds it.
    if (::mkdir(beside.c_str(), 0777) != 0 && errno != EEXIST) {
      beside_problem = "cannot create " + beside + ": " + std::strerror(errno);
    } else if (auto why = unusable(beside)) {
      beside_problem = "cannot use " + beside + ": " + *why;
    } else {
      return {beside, {}, true};
    }
  }

  // make_private_folders builds the path from the root down, so it needs an absolute one.
  if (data_home.empty() || data_home.front() != '/') {
    return {{}, beside_problem + ", and the user has no data folder", false};
  }
  const std::string own = joined(joined(data_home, data_folder_name), results_folder_name);
  if (const int error = make_private_folders(own); error != 0) {
    // The path is returned along with the reason, so a filled path alone does not mean a usable
    // folder.
    return {own, beside_problem + "; cannot create " + own + ": " + std::strerror(error), false};
  }
  if (auto why = unusable(own)) return {own, beside_problem + "; cannot use " + own + ": " + *why, false};
  return {own, {}, false};
}

// Puts the rule of results_folder and user_data_home into words for the help and the manual page;
// a change to either function has to be repeated here.
std::string where_summaries_go() {
  const std::string results(results_folder_name);
  return "The summary of an input file FILE, " + summary_file_name("FILE") + ", goes to the folder " + results +
         " beside the programs when the user running them can create and write that folder there (never under "
         "/usr); otherwise to " + std::string(data_folder_name) + "/" + results +
         " in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share), created as needed. A later run "
         "on a file of the same name replaces its summary.";
}

ResultsFolder results_folder(const std::string& executable_folder) {
  // The environment is read anew at each call, so a changed XDG_DATA_HOME or HOME can lead to
  // another folder.
  return results_folder(executable_folder, user_data_home());
}

}  // namespace velutra::contract
