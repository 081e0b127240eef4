// Checks Debian's libcsv against the record rules our CSV reader follows,
// case by case, and prints where it differs. Kept to show why the project
// reads CSV with its own small reader. Built only when libcsv-dev is there.
#include <csv.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// What both libcsv callbacks share through their void pointer: fields gather in `row` until a
// record end copies them to `rows`. `field_seen` and `last_end` together tell a blank line from
// the second half of a CR LF.
struct Collect {
  Rows rows;
  std::vector<std::string> row;
  bool field_seen = false;
  int last_end = 0;
};

void on_field(void* s, std::size_t n, void* data) {
  auto* c = static_cast<Collect*>(data);
  c->row.emplace_back(s ? static_cast<const char*>(s) : "", s ? n : 0);
  c->field_seen = true;
}

void on_record(int end, void* data) {
  auto* c = static_cast<Collect*>(data);
  // With every line end reported, CR LF arrives as two ends: keep one.
  const bool second_half = end == '\n' && c->last_end == '\r' && !c->field_seen;
  // Updated even when the end is dropped: in CR LF LF the last LF then follows an LF and counts as
  // a blank line, instead of being dropped too.
  c->last_end = end;
  if (second_half) return;
  c->rows.push_back(c->row);
  c->row.clear();
  c->field_seen = false;
}

// With no byte counted as a space, libcsv finds nothing to trim around a field.
int no_space(unsigned char) { return 0; }

Rows parse(const std::string& text, char delimiter, unsigned char options, bool keep_spaces,
           int* error) {
  csv_parser p;
  csv_init(&p, options);
  csv_set_delim(&p, static_cast<unsigned char>(delimiter));
  if (keep_spaces) csv_set_space_func(&p, no_space);
  Collect c;
  // A count short of the text's size means libcsv stopped on an error, and only then is its error
  // code read.
  const std::size_t used = csv_parse(&p, text.data(), text.size(), on_field, on_record, &c);
  *error = used != text.size() ? csv_error(&p) : 0;
  // Hands over a last record that has no line end, such as the "d" of "c\rd"; under STRICT with
  // STRICT_FINI it also reports an unclosed quote. An error already found by the parse is kept.
  if (csv_fini(&p, on_field, on_record, &c) != 0 && *error == 0) *error = csv_error(&p);
  csv_free(&p);
  return c.rows;
}

std::string show(const Rows& rows) {
  std::string out = "[";
  for (const auto& row : rows) {
    out += "[";
    for (const auto& cell : row) {
      out += "'";
      // Line ends are spelled out so that a cell holding one still prints on a single line.
      for (char ch : cell) out += ch == '\n' ? "\\n" : ch == '\r' ? "\\r" : std::string(1, ch);
      out += "'";
    }
    out += "]";
  }
  return out + "]";
}

struct Case {
  const char* name;
  std::string text;
  Rows rows;
  bool fails = false;  // our reader refuses it
};

}  // namespace

int main() {
  const Case cases[] = {
      {"plain cells", "a,b,c\n", {{"a", "b", "c"}}},
      {"LF, CR LF and CR", "a\nb\r\nc\rd", {{"a"}, {"b"}, {"c"}, {"d"}}},
      {"blank line is a row of no cells", "a\n\nb\n", {{"a"}, {}, {"b"}}},
      {"blank CR LF line", "a\r\n\r\nb", {{"a"}, {}, {"b"}}},
      {"line of spaces is one cell", "   \n", {{"   "}}},
      {"spaces are kept", " a , b \n", {{" a ", " b "}}},
      {"tab kept in a cell", "\ta\t,b\n", {{"\ta\t", "b"}}},
      {"trailing delimiter", "a,\n", {{"a", ""}}},
      {"quoted delimiter and line end", "\"a,b\",\"c\nd\"\n", {{"a,b", "c\nd"}}},
      {"doubled quote", "\"x\"\"y\",z\n", {{"x\"y", "z"}}},
      {"quote inside a plain cell", "a\"b,c\n", {{"a\"b", "c"}}},
      {"text after a closing quote", "\"ab\"c,d\n", {{"abc", "d"}}},
      {"space before a quote", "a, \"b\"\n", {{"a", " \"b\""}}},
      {"single quotes plain", "'a,b'\n", {{"'a", "b'"}}},
      {"unclosed quote refused", "a,\"b\n", {}, true},
  };
  // Every case runs under each mode, so one case can add up to three to the count of differences.
  struct Mode {
    const char* name;
    unsigned char options;
    bool keep_spaces;
  };
  const Mode modes[] = {
      {"defaults", 0, false},
      {"REPALL_NL, no space trimming", CSV_REPALL_NL, true},
      {"REPALL_NL, STRICT, STRICT_FINI, no space trimming", CSV_REPALL_NL | CSV_STRICT | CSV_STRICT_FINI, true},
  };
  int differences = 0;
  for (const Mode& m : modes) {
    std::printf("== libcsv %s\n", m.name);
    for (const Case& c : cases) {
      int error = 0;
      const Rows got = parse(c.text, ',', m.options, m.keep_spaces, &error);
      // For a case our reader refuses, any error counts as agreement and the rows are ignored.
      // Otherwise the parse must end without an error and give exactly the expected rows.
      const bool same = c.fails ? error != 0 : (error == 0 && got == c.rows);
      if (!same) {
        ++differences;
        std::printf("  %-34s want %s%s, got %s%s\n", c.name, show(c.rows).c_str(),
                    c.fails ? " (refused)" : "", show(got).c_str(), error ? " (error)" : "");
      }
    }
  }
  // One mismatch in one mode is enough for status 1, even if the other modes agree on that case.
  return differences == 0 ? 0 : 1;
}
