/*
 * Renders option groups and exit statuses in two forms: plain text wrapped to 79 columns, and roff
 * source for a manual page. The plain functions lean on wrapped(), which tracks the current
 * column; the roff functions pass the caller's text through escaped(), or through quoted() for
 * macro arguments, before it joins the markup.
 */
#include "base/usage_text.hpp"

namespace velutra::usage {

std::string wrapped(std::string_view text, std::size_t indent, std::size_t first_column) {
  constexpr std::size_t width = 79;
  std::string out;
  std::size_t column = first_column;
  bool first_word = true;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(start, end - start);
    start = end + 1;
    if (word.empty()) continue;
    // The 1 is the joining space: at column 70 a word of 8 bytes ends at 79 and stays, while one
    // of 9 moves down. The first word is never moved, since the caller has already placed it, and
    // a word wider than the line is not split.
    if (!first_word && column + 1 + word.size() > width) {
      out += '\n';
      out.append(indent, ' ');
      column = indent;
    } else if (!first_word) {
      out += ' ';
      ++column;
    }
    out += word;
    column += word.size();
    first_word = false;
  }
  return out;
}

std::string plain_groups(const std::vector<Group>& groups) {
  constexpr std::size_t column = 26;
  std::string out;
  for (const Group& group : groups) {
    out += group.heading + ":\n";
    for (const Item& item : group.items) {
      const std::string head = "  " + item.option + (item.value.empty() ? "" : " " + item.value);
      out += head;
      // Keeps at least two spaces between option and meaning: a head of 24 bytes gets two, one of
      // 25 sends the meaning to the next line. This also keeps the unsigned subtraction below from
      // wrapping.
      if (head.size() + 2 > column) {
        out += '\n';
        out.append(column, ' ');
      } else {
        out.append(column - head.size(), ' ');
      }
      out += wrapped(item.meaning, column, column) + "\n";
    }
    out += '\n';
  }
  return out;
}

std::string plain_exit_statuses(const std::vector<ExitStatus>& statuses) {
  std::string out = "Exit status:\n";
  for (const ExitStatus& e : statuses) {
    const std::string head = "  " + std::to_string(e.status) + "  ";
    out += head + wrapped(e.meaning, head.size(), head.size()) + "\n";
  }
  return out;
}

namespace roff {

std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 8);
  bool line_start = true;
  for (const char c : text) {
    // roff takes a line that starts with a point or an apostrophe as a request; the zero-width \&
    // in front makes it plain text.
    if (line_start && (c == '.' || c == '\'')) out += "\\&";
    line_start = c == '\n';
    if (c == '\\') out += "\\e";
    else if (c == '-') out += "\\-";
    else out += c;
  }
  return out;
}

namespace {

std::string quoted(std::string_view text) {
  std::string out = "\"";
  // Quotes are replaced after escaped() has run; the other way round, the backslash of \(dq would
  // itself be escaped.
  for (const char c : escaped(text)) {
    if (c == '"') out += "\\(dq";
    else out += c;
  }
  return out + "\"";
}

}  // namespace

std::string title(std::string_view name, std::string_view source) {
  // No hyphenation: program and option names must read as they are typed.
  return ".TH " + quoted(name) + " 1 \"\" " + quoted(source) + " \"User Commands\"\n.nh\n";
}

std::string section(std::string_view heading) { return ".SH " + quoted(heading) + "\n"; }

std::string subsection(std::string_view heading) { return ".SS " + quoted(heading) + "\n"; }

std::string paragraph(std::string_view text) { return ".PP\n" + escaped(text) + "\n"; }

std::string item(const Item& item) {
  std::string head = ".TP\n\\fB" + escaped(item.option) + "\\fR";
  if (!item.value.empty()) head += " \\fI" + escaped(item.value) + "\\fR";
  // The closing full stop is added here, so a meaning is expected to come without one.
  return head + "\n" + escaped(item.meaning) + ".\n";
}

std::string groups(const std::vector<Group>& groups) {
  std::string out;
  for (const Group& group : groups) {
    // A single group needs no heading of its own under OPTIONS.
    if (groups.size() > 1) out += subsection(group.heading);
    for (const Item& i : group.items) out += item(i);
  }
  return out;
}

std::string exit_statuses(const std::vector<ExitStatus>& statuses) {
  std::string out;
  for (const ExitStatus& e : statuses) out += item({std::to_string(e.status), "", e.meaning});
  return out;
}

}  // namespace roff

}  // namespace velutra::usage
