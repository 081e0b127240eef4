#include "engine/table_files.hpp"

#include <fcntl.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <cstdio>

#include <algorithm>
#include <charconv>
#include <map>

#include "base/utf8.hpp"

namespace velutra::engine {

std::string exact_number(double value) {
  char buffer[64];
  const auto done = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, done.ptr);
}

std::string csv_field(std::string_view text) {
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

namespace {

std::string csv_cell(const Cell& c) {
  switch (c.kind) {
    case Cell::Kind::blank: return "";
    case Cell::Kind::text: return csv_field(c.text);
    case Cell::Kind::number: return exact_number(c.value);
  }
  return "";
}

}  // namespace

void write_csv(const ResultTable& table, const TextSink& sink) {
  std::string chunk;
  for (std::size_t k = 0; k < table.headings.size(); ++k) {
    if (k > 0) chunk += ',';
    chunk += csv_field(table.headings[k]);
  }
  chunk += "\r\n";
  std::vector<Cell> cells;
  for (std::size_t r = 0; r < table.rows; ++r) {
    table.row(r, cells);
    for (std::size_t k = 0; k < table.headings.size(); ++k) {
      if (k > 0) chunk += ',';
      if (k < cells.size()) chunk += csv_cell(cells[k]);
    }
    chunk += "\r\n";
    if (chunk.size() >= (1u << 16)) {
      sink(chunk);
      chunk.clear();
    }
  }
  sink(chunk);
}

std::string sheet_name(const std::string& title, std::vector<std::string>& taken) {
  std::string base;
  for (char c : title) base += std::string_view("[]:*?/\\").find(c) == std::string_view::npos ? c : '_';
  // Excel counts characters, not bytes; names here are ASCII but for the
  // inputs' names, which never reach a sheet's name.
  const auto cut = [](std::string s, std::size_t most) {
    if (s.size() <= most) return s;
    s.resize(most);
    return repair_utf8(s);
  };
  std::string name = cut(base, 31);
  for (int n = 2; std::find(taken.begin(), taken.end(), name) != taken.end(); ++n) {
    const std::string suffix = " (" + std::to_string(n) + ")";
    name = cut(base, 31 - suffix.size()) + suffix;
  }
  taken.push_back(name);
  return name;
}

namespace {

// The Excel number format that shows a cell as the summary prints it.
std::string number_format(const Cell& c) {
  switch (c.shown) {
    case Shown::whole: return "0";
    case Shown::fixed: return c.decimals <= 0 ? "0" : "0." + std::string(static_cast<std::size_t>(c.decimals), '0');
    case Shown::p_value: return c.value >= 0.0001 ? "0.0000" : "0.0E+0";
    case Shown::plain: return "General";
  }
  return "General";
}

class Workbook {
 public:
  explicit Workbook(lxw_workbook* book) : book_(book) {
    bold_ = workbook_add_format(book_);
    format_set_bold(bold_);
    format_set_bottom(bold_, LXW_BORDER_THIN);
  }
  lxw_workbook* book() const { return book_; }

  // A format a number format: looked up by the cell's kind of display,
  // its decimals and whether it goes to an exponent, without making the
  // format's text for each of a million cells.
  lxw_format* format_for(const Cell& c) {
    const bool small = c.shown == Shown::p_value && c.value < 0.0001;
    const std::size_t key = (static_cast<std::size_t>(c.shown) * 16 + static_cast<std::size_t>(std::clamp(c.decimals, 0, 15))) * 2 +
                            (small ? 1 : 0);
    if (key >= cache_.size()) cache_.resize(key + 1, nullptr);
    if (cache_[key]) return cache_[key];
    const std::string code = number_format(c);
    auto found = formats_.find(code);
    if (found == formats_.end()) {
      lxw_format* f = workbook_add_format(book_);
      format_set_num_format(f, code.c_str());
      found = formats_.emplace(code, f).first;
    }
    return cache_[key] = found->second;
  }

  void add_sheet(const ResultTable& t, const std::string& name, std::size_t first, std::size_t last);

 private:
  lxw_workbook* book_;
  lxw_format* bold_;
  std::map<std::string, lxw_format*> formats_;
  std::vector<lxw_format*> cache_;
};

// Widths in characters: each column as wide as its heading and the widest
// text among its first rows, within bounds.
std::vector<double> column_widths(const ResultTable& t, std::size_t first, std::size_t last) {
  constexpr std::size_t kMeasuredRows = 2000;
  std::vector<double> widths;
  for (const std::string& h : t.headings) widths.push_back(static_cast<double>(utf8_length(h)) + 2);
  std::vector<Cell> cells;
  for (std::size_t r = first; r < last && r < first + kMeasuredRows; ++r) {
    t.row(r, cells);
    for (std::size_t k = 0; k < cells.size() && k < widths.size(); ++k) {
      widths[k] = std::max(widths[k], static_cast<double>(utf8_length(display_text(cells[k]))) + 2);
    }
  }
  for (double& w : widths) w = std::clamp(w, 6.0, 60.0);
  return widths;
}

void Workbook::add_sheet(const ResultTable& t, const std::string& name, std::size_t first, std::size_t last) {
  lxw_worksheet* sheet = workbook_add_worksheet(book_, name.c_str());
  const std::vector<double> widths = column_widths(t, first, last);
  for (std::size_t k = 0; k < widths.size(); ++k) {
    worksheet_set_column(sheet, static_cast<lxw_col_t>(k), static_cast<lxw_col_t>(k), widths[k], nullptr);
  }
  worksheet_freeze_panes(sheet, 1, 1);
  for (std::size_t k = 0; k < t.headings.size(); ++k) {
    worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(k), repair_utf8(t.headings[k]).c_str(), bold_);
  }
  std::vector<Cell> cells;
  for (std::size_t r = first; r < last; ++r) {
    t.row(r, cells);
    const auto row = static_cast<lxw_row_t>(r - first + 1);
    for (std::size_t k = 0; k < cells.size(); ++k) {
      const Cell& c = cells[k];
      const auto col = static_cast<lxw_col_t>(k);
      if (c.kind == Cell::Kind::number) {
        worksheet_write_number(sheet, row, col, c.value, format_for(c));
      } else if (c.kind == Cell::Kind::text && !c.text.empty()) {
        worksheet_write_string(sheet, row, col, c.text.c_str(), nullptr);
      }
    }
  }
}

// libxlsxwriter prints its own lines on standard error when a write
// fails; the engine says what failed in one line of its own, so they are
// sent nowhere while the workbook is written. Nothing else of the engine
// writes there meanwhile.
class QuietStandardError {
 public:
  QuietStandardError() {
    std::fflush(stderr);
    saved_ = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      ::dup2(saved_, STDERR_FILENO);
      ::close(saved_);
    }
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace

std::optional<std::string> write_workbook(const std::vector<ResultTable>& tables, const std::string& path,
                                          const std::string& title, std::time_t made) {
  const QuietStandardError quiet;
  std::size_t cells = 0;
  for (const ResultTable& t : tables) cells += t.rows * t.headings.size();
  lxw_workbook_options options{};
  // Rows are written in order and each sheet's go to a temporary file
  // rather than memory; past a few million cells the parts may pass 4 GB.
  options.constant_memory = LXW_TRUE;
  options.use_zip64 = cells > 50'000'000 ? LXW_TRUE : LXW_FALSE;
  lxw_workbook* book = workbook_new_opt(path.c_str(), &options);
  if (!book) return std::string("cannot create the workbook");
  const std::string clean_title = repair_utf8(title);
  lxw_doc_properties properties{};
  std::string comments = "Written by the VelutraDesk engine";
  properties.title = const_cast<char*>(clean_title.c_str());
  properties.comments = comments.data();
  properties.created = made;
  workbook_set_properties(book, &properties);
  Workbook w(book);
  std::vector<std::string> taken;
  for (const ResultTable& t : tables) {
    const std::size_t sheets = std::max<std::size_t>(1, (t.rows + kSheetRows - 1) / kSheetRows);
    for (std::size_t s = 0; s < sheets; ++s) {
      w.add_sheet(t, sheet_name(t.title, taken), s * kSheetRows, std::min(t.rows, (s + 1) * kSheetRows));
    }
  }
  const lxw_error status = workbook_close(book);
  if (status != LXW_NO_ERROR) return std::string("cannot write the workbook: ") + lxw_strerror(status);
  return std::nullopt;
}

}  // namespace velutra::engine
