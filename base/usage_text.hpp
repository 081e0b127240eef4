// What the two programs tell about themselves: their --help as plain text
// and their manual pages in roff, the language man reads, both written from
// the same lists of options and exit statuses.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace velutra::usage {

struct Item {
  std::string option;   // "-SL"
  std::string value;    // what follows it ("ALPHA"), or empty
  std::string meaning;  // what it does, the values it takes and its default
};

struct Group {
  std::string heading;
  std::vector<Item> items;
};

struct ExitStatus {
  int status;
  std::string meaning;
};

// `text` broken at spaces into lines of at most 79 characters; the first
// line starts at column `first_column`, the others after `indent` spaces.
std::string wrapped(std::string_view text, std::size_t indent = 0, std::size_t first_column = 0);

// Each group as its heading and a line per item, the meanings aligned.
std::string plain_groups(const std::vector<Group>& groups);
std::string plain_exit_statuses(const std::vector<ExitStatus>& statuses);

namespace roff {

// `text` safe inside a roff line: backslashes and hyphens escaped (a plain
// "-" may be set as a typographic hyphen, which breaks copying an option),
// and a "." or "'" that would start a line made plain text.
std::string escaped(std::string_view text);

// ".TH NAME 1 "" "SOURCE" "User Commands"", hyphenation off.
std::string title(std::string_view name, std::string_view source);
std::string section(std::string_view heading);     // ".SH HEADING"
std::string subsection(std::string_view heading);  // ".SS Heading"
std::string paragraph(std::string_view text);      // ".PP" and the text
// ".TP" with the option in bold, its value (if any) in italics and the
// meaning under them.
std::string item(const Item& item);
// Each group as a subsection of items (one group: the items alone).
std::string groups(const std::vector<Group>& groups);
std::string exit_statuses(const std::vector<ExitStatus>& statuses);

}  // namespace roff

}  // namespace velutra::usage
