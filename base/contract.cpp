/*
 * Turns texts into checked values, builds the engine's command line, names the files of a run, and
 * writes and reads back the report lines that tell which files were put in place. The checks and
 * names work from the tables in the header, so a key, range or suffix changed there carries
 * through here. Refusal is an empty optional, with no message. The writer and the parser of each
 * report line share a prefix, a field order and one escaping, so they must change together. The
 * functions keep no state between calls apart from one cached locale.
 */
#include "base/contract.hpp"

#include <locale.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "base/number_tests.hpp"

#ifndef VELUTRA_VERSION
#error "the build gives the program version as VELUTRA_VERSION"
#endif
#ifndef VELUTRA_OS_SUFFIX
#error "the build gives the platform suffix as VELUTRA_OS_SUFFIX"
#endif

namespace velutra::contract {

const char* const version = "v" VELUTRA_VERSION;
const char* const OS = VELUTRA_OS_SUFFIX;

std::string engine_file_name() { return std::string("Velutra_") + version + OS; }

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
// Unlike isspace, it does not depend on the locale.
bool is_ascii_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The result is a view into the caller's bytes, so it lives no longer than they do. A text of
// white space alone comes back empty.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_ascii_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_ascii_space(s.back())) s.remove_suffix(1);
  return s;
}

// The number a text that passes is_float stands for, read with a point as the
// decimal sign whatever the locale; out-of-range texts give infinity or zero.
std::optional<double> decimal_value(std::string_view s) {
  // strtod_l below gets no end pointer and so cannot report trailing characters. The form of the
  // text is judged here or not at all.
  if (!is_float(s)) return std::nullopt;
  // Made on the first call and kept for the life of the program, so later calls do not pay for a
  // new locale.
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  // A string_view need not end in a NUL, which strtod_l needs, hence the copy.
  const std::string text(trimmed(s));
  return strtod_l(text.c_str(), nullptr, c_locale);
}

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<double> alpha_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  // Both ends are allowed: 0 and 1 pass.
  if (!v || !(*v >= 0.0 && *v <= 1.0)) return std::nullopt;  // NaN fails both
  return v;
}

std::optional<double> zeros_value(std::string_view text) {
  const std::optional<double> v = decimal_value(text);
  // Both ends are refused. A text too small for a double, such as "1e-400", reads as zero and is
  // refused here too, although alpha_value takes it.
  if (!v || !(*v > 0.0 && *v < 1.0)) return std::nullopt;
  return v;
}

namespace {

// A whole number from `low` to `high`, judged on its digits.
std::optional<long> whole_value(std::string_view text, long low, long high) {
  // The code below relies on this check for a text that is not empty once trimmed and holds only
  // digits after an optional sign.
  if (!is_int(text)) return std::nullopt;
  std::string_view s = trimmed(text);
  bool negative = false;
  if (s.front() == '+' || s.front() == '-') {
    negative = s.front() == '-';
    s.remove_prefix(1);
  }
  while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
  // Eight digits hold at most 99,999,999, which fits even a 32-bit long, so the sum below cannot
  // overflow. Leading zeros are already gone: "000000005" still gives 5. A limit above 99,999,999
  // would need a larger count here.
  if (s.size() > 8) return std::nullopt;
  long v = 0;
  for (const char c : s) v = v * 10 + (c - '0');
  if (negative) v = -v;
  if (v < low || v > high) return std::nullopt;
  return v;
}

}  // namespace

std::optional<long> iterations_value(std::string_view text) { return whole_value(text, iterations_min, iterations_max); }

std::optional<long> threads_value(std::string_view text) { return whole_value(text, 0, threads_max); }

// The position of the name found becomes the enum value, so criterion_names must keep the order of
// Criterion: "kic" becomes "KIC", found at 1, which is Criterion::KIC. White space is not trimmed,
// so " AIC" is refused by its length.
std::optional<Criterion> criterion_value(std::string_view text) {
  if (text.size() != 3) return std::nullopt;
  std::string upper(text);
  for (char& c : upper) c = ascii_upper(c);
  for (std::size_t k = 0; k < criterion_names.size(); ++k) {
    if (upper == criterion_names[k]) return static_cast<Criterion>(k);
  }
  return std::nullopt;
}

// The match is exact, without the trimming that numbers get: " 1" and "01" are both refused.
std::optional<bool> flag_value(std::string_view text) {
  if (text == "1") return true;
  if (text == "0") return false;
  return std::nullopt;
}

// Asks the same functions that read the values, so a text accepted here is one that can also be
// read.
bool accepts(ValueKind kind, std::string_view text) {
  switch (kind) {
    case ValueKind::alpha: return alpha_value(text).has_value();
    case ValueKind::iterations: return iterations_value(text).has_value();
    case ValueKind::criterion: return criterion_value(text).has_value();
    case ValueKind::flag: return flag_value(text).has_value();
    case ValueKind::zeros: return zeros_value(text).has_value();
    case ValueKind::threads: return threads_value(text).has_value();
  }
  return false;
}

// The limits are written out in these texts, so a change to iterations_max has to be made here as
// well.
std::string_view expected_value(ValueKind kind) {
  switch (kind) {
    case ValueKind::alpha: return "a number between 0 and 1";
    case ValueKind::iterations: return "a whole number between 1 and 10000000";
    case ValueKind::criterion: return "AIC, KIC or BIC";
    case ValueKind::flag: return "0 or 1";
    case ValueKind::zeros: return "a number above 0 and below 1";
    case ValueKind::threads:
      // Stops the build when threads_max changes, so the sentence below has to be changed with it.
      static_assert(threads_max == 1024);
      return "a whole number between 0 and 1024";
  }
  return "";
}

OptionTable initial_options() {
  std::vector<OptionTable::Entry> entries;
  for (const OptionRule& rule : options) entries.emplace_back(rule.key, rule.initial);
  return OptionTable(std::move(entries));
}

// A flag is held as the text it is sent as, "1" or "0", the two texts flag_value reads.
OptionTable initial_model_flags() {
  std::vector<OptionTable::Entry> entries;
  for (const ModelRule& rule : models) entries.emplace_back(rule.key, rule.initially_selected ? "1" : "0");
  return OptionTable(std::move(entries));
}

std::vector<std::string> engine_arguments(const std::string& engine, const std::string& input_folder,
                                          const std::string& input_file, const OptionTable& option_values,
                                          const OptionTable& model_flags) {
  std::vector<std::string> argv{engine, std::string(path_key), input_folder, std::string(input_key),
                                input_file};
  // Each pair takes two places: with the seven options and eight models of the initial tables, 5 +
  // 2 * 15 = 35 strings.
  argv.reserve(argv.size() + 2 * (option_values.size() + model_flags.size()));
  for (const OptionTable* table : {&option_values, &model_flags}) {
    for (const auto& [key, value] : *table) {
      argv.push_back(key);
      argv.push_back(value);
    }
  }
  return argv;
}

const RunFileRule& rule_of(RunFile kind) {
  for (const RunFileRule& rule : run_files) {
    if (rule.kind == kind) return rule;
  }
  return run_files.back();  // every kind is in the table
}

namespace {

// FNV-1a, 64 bits: a stable hash for names, the same on every build.
std::uint64_t name_hash(std::string_view bytes) {
  std::uint64_t h = 0xcbf29ce484222325ull;
  for (const char c : bytes) {
    // Without the cast, a byte of 0x80 or above would be sign-extended where char is signed, and
    // the same name would hash differently from one platform to another.
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001b3ull;
  }
  return h;
}

// The most bytes a name of the set adds to the stem.
std::size_t longest_affix() {
  // With the present table this comes to 14, from "VTSummary_" with ".out" (10 + 4) and equally
  // from "VTTables_" with ".xlsx" (9 + 5).
  std::size_t longest = 0;
  for (const RunFileRule& rule : run_files) longest = std::max(longest, rule.prefix.size() + rule.suffix.size());
  return longest;
}

}  // namespace

// One stem serves every kind, cut against the longest affix, so all the files of a run share it.
// With 14 bytes of affix the room is 255 - 14 = 241 bytes.
std::string run_stem(std::string_view input_file) {
  const std::size_t room = kLongestName - longest_affix();
  if (input_file.size() <= room) return std::string(input_file);
  // "~", 16 digits and the closing NUL. The zero padding in the format keeps the length the same
  // for a small hash.
  char tail[18];
  std::snprintf(tail, sizeof tail, "~%016llx", static_cast<unsigned long long>(name_hash(input_file)));
  // With a room of 241 this starts at 224. input_file[keep] is the first byte to be cut and
  // exists, since the name is longer than the room. If that byte continues a character, the loop
  // below gives up the whole character.
  std::size_t keep = room - (sizeof tail - 1);
  // Back to the first byte of a character, so the name stays UTF-8 where the
  // file's name was.
  while (keep > 0 && (static_cast<unsigned char>(input_file[keep]) & 0xC0) == 0x80) --keep;
  return std::string(input_file.substr(0, keep)) + tail;
}

std::string run_file_name(RunFile kind, std::string_view input_file) {
  const RunFileRule& rule = rule_of(kind);
  std::string name(rule.prefix);
  name += run_stem(input_file);
  name += rule.suffix;
  return name;
}

std::string summary_file_name(std::string_view input_file) { return run_file_name(RunFile::summary, input_file); }

namespace {

constexpr std::string_view kFolderReport = "Velutra: results folder ";
constexpr std::string_view kWroteReport = "Velutra: wrote ";

// Takes an unsigned char because a plain char may be negative for bytes of 0x80 and above, which
// would then pass as control characters in one place and differ in others.
bool needs_escape(unsigned char c) { return c <= 0x20 || c == '%' || c >= 0x7f; }

// Lower-case letters give -1, so "%2f" is malformed: `escaped` writes upper case.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The next space-separated field of `line`, taken off its front.
std::optional<std::string_view> next_field(std::string_view& line) {
  const std::size_t space = line.find(' ');
  // A space in front means an empty field, as two spaces in a row would leave, and the line is
  // refused for it.
  if (space == 0) return std::nullopt;
  const std::string_view field = line.substr(0, space);
  line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
  if (field.empty()) return std::nullopt;
  return field;
}

// from_chars takes no leading white space or plus sign and ignores the locale. The whole field
// must be used up, so "12x", an empty field and a number too large for the type all give nothing.
template <class Number>
std::optional<Number> number_field(std::string_view field) {
  Number value{};
  const char* end = field.data() + field.size();
  const auto [ptr, ec] = std::from_chars(field.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

// "{device}:{inode}"
bool read_device_inode(std::string_view field, unsigned long long& device, unsigned long long& inode) {
  const std::size_t colon = field.find(':');
  if (colon == std::string_view::npos) return false;
  const auto d = number_field<unsigned long long>(field.substr(0, colon));
  const auto i = number_field<unsigned long long>(field.substr(colon + 1));
  // Both numbers are read before either output is set, so a failure leaves the caller's values as
  // they were. "1:2:3" fails because "2:3" is not a number.
  if (!d || !i) return false;
  device = *d;
  inode = *i;
  return true;
}

std::string_view without_cr(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

std::string escaped(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size());
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (needs_escape(c)) {
      out += '%';
      // The high four bits come first: a space, 0x20, becomes "%20".
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else {
      out += ch;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c != '%') {
      // A byte that `escaped` would have encoded cannot stand bare in its output, so the text is
      // malformed.
      if (needs_escape(c)) return std::nullopt;
      out += text[i];
      continue;
    }
    // Both digits must be there: "%4" has i + 2 equal to the size and is refused, while "%41"
    // passes and gives 4 * 16 + 1 = 65, "A".
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hex_digit(text[i + 1]), low = hex_digit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Steps over the two digits; the loop's own step passes the percent sign.
    i += 2;
  }
  return out;
}

std::string folder_report_line(const ReportedFolder& folder) {
  return std::string(kFolderReport) + std::to_string(folder.device) + ":" + std::to_string(folder.inode) + " " +
         escaped(folder.path);
}

// The fields stand in the order parse_wrote_report takes them off. Only the name needs escaping,
// as the rest are numbers and a word from the table.
std::string wrote_report_line(const WrittenFile& file) {
  const FileIdentity& id = file.identity;
  return std::string(kWroteReport) + std::string(rule_of(file.kind).word) + " " + std::to_string(id.device) + ":" +
         std::to_string(id.inode) + " " + std::to_string(id.size) + " " + std::to_string(id.changed_ns) + " " +
         escaped(file.name);
}

std::optional<ReportedFolder> parse_folder_report(std::string_view line) {
  line = without_cr(line);
  if (line.size() > kLongestReportLine || !line.starts_with(kFolderReport)) return std::nullopt;
  line.remove_prefix(kFolderReport.size());
  ReportedFolder folder;
  const auto id = next_field(line);
  if (!id || !read_device_inode(*id, folder.device, folder.inode)) return std::nullopt;
  const auto path = next_field(line);
  // Spaces inside a path are escaped, so text left after this field means the line is not a folder
  // report.
  if (!path || !line.empty()) return std::nullopt;
  auto plain = unescaped(*path);
  if (!plain || plain->empty()) return std::nullopt;
  folder.path = std::move(*plain);
  return folder;
}

std::optional<WrittenFile> parse_wrote_report(std::string_view line) {
  line = without_cr(line);
  if (line.size() > kLongestReportLine || !line.starts_with(kWroteReport)) return std::nullopt;
  line.remove_prefix(kWroteReport.size());
  WrittenFile file;
  const auto word = next_field(line);
  if (!word) return std::nullopt;
  const RunFileRule* rule = nullptr;
  for (const RunFileRule& r : run_files) {
    if (r.word == *word) rule = &r;
  }
  if (!rule) return std::nullopt;
  file.kind = rule->kind;
  const auto id = next_field(line);
  if (!id || !read_device_inode(*id, file.identity.device, file.identity.inode)) return std::nullopt;
  // Each call takes its field off the front of the line, so these three must stay in the order the
  // fields are written.
  const auto size = next_field(line);
  const auto changed = next_field(line);
  const auto name = next_field(line);
  if (!size || !changed || !name || !line.empty()) return std::nullopt;
  const auto bytes = number_field<unsigned long long>(*size);
  // Signed, unlike the size: a time before 1970 is negative.
  const auto ns = number_field<long long>(*changed);
  // The tests below look at the unescaped name, so a slash or NUL sent as "%2F" or "%00" is caught
  // as well.
  auto plain = unescaped(*name);
  // A name of the folder's own, never a path: nothing with a slash, "." or "..".
  if (!bytes || !ns || !plain || plain->empty() || *plain == "." || *plain == ".." ||
      plain->find('/') != std::string::npos || plain->find('\0') != std::string::npos) {
    return std::nullopt;
  }
  file.identity.size = *bytes;
  file.identity.changed_ns = *ns;
  file.name = std::move(*plain);
  return file;
}

namespace {

// The root folder already is a slash; dropping it gives "/name" rather than "//name".
std::string joined(const std::string& folder, std::string_view name) {
  std::string path = folder == "/" ? std::string() : folder;
  path += '/';
  path += name;
  return path;
}

}  // namespace

std::string user_data_home() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // A relative or empty value is passed over, as it would make the folder depend on where the
  // program was started.
  if (xdg && xdg[0] == '/') return xdg;
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') {
    home = h;
  } else {
    // getpwuid_r puts the strings that `entry` points to in this buffer, so the home folder is
    // copied out before the buffer goes.
    std::vector<char> buffer(16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    // A return of 0 with `found` still null means that the user has no account entry, so both are
    // tested.
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
        found->pw_dir && found->pw_dir[0] == '/') {
      home = found->pw_dir;
    }
  }
  if (home.empty()) return {};
  return joined(home, ".local/share");
}

std::string where_summaries_go() {
  // Built from the naming rule itself, so the help text shows "VTSummary_FILE.out" and follows a
  // change of the table.
  const std::string results(results_folder_name);
  return "The summary of an input file FILE, " + summary_file_name("FILE") + ", goes to the folder " + results +
         " beside the programs when the user running them can create and write that folder there (never under "
         "/usr); otherwise to " + std::string(data_folder_name) + "/" + results +
         " in the user's data folder ($XDG_DATA_HOME, by default ~/.local/share), created as needed. A later run "
         "on a file of the same name replaces its summary. The folder is the user's alone: one that others could "
         "read or write is made private (0700) first, and one that another user owns, or on whose way a folder "
         "belongs to another user or may be written by others without the sticky bit, is refused. A name too "
         "long for the file system is cut and ends in ~ and 16 hexadecimal digits. Once its files are in place "
         "the engine says on standard output which ones it wrote, one line each: \"Velutra: results folder "
         "DEVICE:INODE PATH\", then \"Velutra: wrote KIND DEVICE:INODE SIZE CHANGED_NS NAME\" per file, the "
         "summary last, with spaces and other special bytes of a name as %XX.";
}

}  // namespace velutra::contract
