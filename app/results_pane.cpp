// The results pane as a reader meets it: keys that move the view and select
// but never edit, Tab out of it, and its menu, which copies, opens the run's
// files in the desktop's own applications and saves them elsewhere.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/detached_start.hpp"
#include "app/gui.hpp"
#include "app/results_copy.hpp"

namespace velutra {

using tk::Obj;

namespace {

// The menu's entries, by index.
enum MenuEntry {
  // Tk counts separators as entries, so 2 and 7 are skipped here: they are the two separator lines
  // of the menu. The values hold only while build_pane_menu adds its entries in this same order
  // and without a tear-off line, which would take index 0. An entry added in the middle shifts
  // those after it.
  kCopy = 0,
  kSelectAll = 1,
  kOpenSummary = 3,
  kOpenFigure = 4,
  kOpenTables = 5,
  kOpenFolder = 6,
  kSaveAs = 8,
};

}  // namespace

void GUI::bind_pane_keys() {
  bind_pane_view_keys();
  bind_pane_selecting_keys();
  bind_pane_tab_keys();
}

void GUI::bind_pane_view_keys() {
  const std::string pane = resultado_widget.path();
  // The plain movement keys move the view, not an insertion point (there is
  // none to see); with Shift they still extend the selection as in any text.
  const std::vector<std::pair<const char*, std::vector<Obj>>> view_keys = {
      {"<<PrevLine>>", {pane, "yview", "scroll", -1, "units"}},
      {"<<NextLine>>", {pane, "yview", "scroll", 1, "units"}},
      {"<<PrevChar>>", {pane, "xview", "scroll", -1, "units"}},
      {"<<NextChar>>", {pane, "xview", "scroll", 1, "units"}},
      {"<Prior>", {pane, "yview", "scroll", -1, "pages"}},
      {"<Next>", {pane, "yview", "scroll", 1, "pages"}},
      {"<<LineEnd>>", {pane, "yview", "moveto", 1}},
      {"<Control-End>", {pane, "yview", "moveto", 1}},
      // Control-A selects all here, as in most programs (Tk's own key for
      // it on X is Control-/, which still works).
      {"<Control-Key-a>", {pane, "tag", "add", "sel", "1.0", "end"}},
      {"<Control-Key-A>", {pane, "tag", "add", "sel", "1.0", "end"}},
  };
  // Names in double angle brackets are Tk's virtual events and follow whatever keys Tk ties to
  // them; the others name keys directly. Control-A is listed in both cases because with Caps Lock
  // on the key arrives as a capital A.
  for (const auto& [key, words] : view_keys) interp.bind(pane, key, words, true);
  // A row of the table above holds a single Tk command, while going to the top resets both the
  // vertical and the horizontal view, so it needs a handler with two calls.
  const tk::Command& to_top = handler([this](const tk::Args&) {
    resultado_widget.call({"yview", "moveto", 0});
    resultado_widget.call({"xview", "moveto", 0});
    return std::string();
  });
  interp.bind(pane, "<<LineStart>>", {to_top}, true);
  interp.bind(pane, "<Control-Home>", {to_top}, true);
}

void GUI::bind_pane_selecting_keys() {
  const std::string pane = resultado_widget.path();
  // A key bound to move the view also matches it with Shift held: with Shift
  // the text's own selecting bindings get the key.
  const std::vector<std::pair<const char*, const char*>> selecting = {
      {"<Shift-Key-Left>", "<<SelectPrevChar>>"}, {"<Shift-Key-Right>", "<<SelectNextChar>>"},
      {"<Shift-Key-Up>", "<<SelectPrevLine>>"},   {"<Shift-Key-Down>", "<<SelectNextLine>>"},
      {"<Shift-Key-Home>", "<<SelectLineStart>>"}, {"<Shift-Key-End>", "<<SelectLineEnd>>"},
  };
  // The key is sent back to the pane as the matching virtual event, so Shift-Left becomes
  // <<SelectPrevChar>> and Tk's own text binding does the selecting.
  for (const auto& [key, event] : selecting) interp.bind(pane, key, {"event", "generate", pane, event}, true);
  // Builds a handler that extends the selection to the index `where` returns. `where` runs at each
  // key press, not when the key is bound, because for the page keys the answer depends on where
  // the text stands at that moment.
  const auto select_to = [this, pane](std::function<std::string()> where) -> const tk::Command& {
    return handler([this, pane, where = std::move(where)](const tk::Args&) {
      interp.call({"tk::TextKeySelect", pane, where()});
      return std::string();
    });
  };
  // tk::TextScrollPages both scrolls the pane by a page and returns the index reached, which
  // tk::TextKeySelect then takes as the new end of the selection.
  interp.bind(pane, "<Shift-Key-Prior>",
              {select_to([this, pane] { return interp.call({"tk::TextScrollPages", pane, -1}); })}, true);
  interp.bind(pane, "<Shift-Key-Next>",
              {select_to([this, pane] { return interp.call({"tk::TextScrollPages", pane, 1}); })}, true);
  interp.bind(pane, "<Control-Shift-Key-Home>", {select_to([] { return std::string("1.0"); })}, true);
  // In a Tk text `end` lies just past the last newline, so one index back is the end of the
  // visible text.
  interp.bind(pane, "<Control-Shift-Key-End>", {select_to([] { return std::string("end - 1 indices"); })}, true);
}

void GUI::bind_pane_tab_keys() {
  const std::string pane = resultado_widget.path();
  // Tab leaves the pane both ways (a text would take Tab as a character and
  // Shift-Tab as nothing).
  const auto traverse = [this, pane](const char* towards) -> const tk::Command& {
    return handler([this, pane, towards](const tk::Args&) {
      // `towards` is the name of a Tk procedure, tk_focusNext or tk_focusPrev, which returns the
      // path of the window to go to. If it returns nothing, the focus stays where it is.
      const std::string target = interp.call({towards, pane});
      if (!target.empty()) interp.call({"tk::TabToWindow", target});
      return std::string();
    });
  };
  interp.bind(pane, "<Tab>", {traverse("tk_focusNext")}, true);
  const tk::Command& back = traverse("tk_focusPrev");
  interp.bind(pane, "<Shift-Tab>", {back}, true);
  // X commonly reports Shift-Tab under this keysym of its own, so the same handler is bound to
  // both.
  interp.bind(pane, "<ISO_Left_Tab>", {back}, true);
}

void GUI::build_pane_menu() {
  // Without a tear-off line the first entry added has index 0, as MenuEntry expects.
  pane_menu = tk::Widget::create(interp, "menu", resultado_widget.path() + ".menu", {"-tearoff", 0});
  // Wraps an action that returns nothing as a handler, which has to return a string to Tk.
  const auto command = [this](std::function<void()> action) -> const tk::Command& {
    return handler([action = std::move(action)](const tk::Args&) {
      action();
      return std::string();
    });
  };
  const std::string pane = resultado_widget.path();
  // An accelerator is only text drawn beside the label; it binds no key. Control-A is bound in
  // bind_pane_view_keys and Control-S at the end of this method, so a changed key has to be
  // changed in both places.
  pane_menu.call({"add", "command", "-label", "Copy", "-accelerator", "Ctrl+C", "-command",
                  command([this, pane] { interp.call({"tk_textCopy", pane}); })});
  pane_menu.call({"add", "command", "-label", "Select all", "-accelerator", "Ctrl+A", "-command",
                  command([this] { resultado_widget.call({"tag", "add", "sel", "1.0", "end"}); })});
  pane_menu.call({"add", "separator"});
  pane_menu.call({"add", "command", "-label", "Open summary", "-command",
                  command([this] { open_run_file(contract::RunFile::summary); })});
  pane_menu.call({"add", "command", "-label", "Open figure", "-command",
                  command([this] { open_run_file(contract::RunFile::figure_pdf); })});
  pane_menu.call({"add", "command", "-label", "Open tables", "-command",
                  command([this] { open_run_file(contract::RunFile::workbook); })});
  pane_menu.call({"add", "command", "-label", "Open results folder", "-command",
                  command([this] { open_results_folder(); })});
  pane_menu.call({"add", "separator"});
  pane_menu.call({"add", "command", "-label", "Save results as\xE2\x80\xA6", "-accelerator", "Ctrl+S",
                  "-command", command([this] { save_results_as(); })});
  // Comes after the last entry is added, because it sets entry states by index up to kSaveAs.
  update_pane_menu();

  const tk::Command& at_pointer = handler([this](const tk::Args& args) {
    post_pane_menu(std::stoi(args.at(0)), std::stoi(args.at(1)));
    return std::string();
  });
  // Tk replaces %X and %Y with the pointer's position on the screen, not in the pane; tk_popup
  // takes screen coordinates too, hence rootx and rooty below.
  interp.bind(pane, "<Button-3>", {at_pointer, "%X", "%Y"}, true);
  // From the keyboard the menu opens at the pane's top left corner.
  const tk::Command& at_pane = handler([this](const tk::Args&) {
    const int x = resultado_widget.winfo_int("rootx") + px(20);
    const int y = resultado_widget.winfo_int("rooty") + px(20);
    post_pane_menu(x, y);
    return std::string();
  });
  for (const char* key : {"<Shift-Key-F10>", "<Key-Menu>"}) interp.bind(pane, key, {at_pane}, true);

  // Save results as… from anywhere in the window.
  const tk::Command& save = handler([this](const tk::Args&) {
    if (shown_run_ && !running_) save_results_as();
    return std::string();
  });
  // Tk widgets normally carry their toplevel among their bind tags, so a binding on "." also hears
  // keys pressed in the window's other widgets.
  for (const std::string& tag : {std::string("."), pane}) {
    for (const char* key : {"<Control-Key-s>", "<Control-Key-S>"}) interp.bind(tag, key, {save}, true);
  }
}

// Copy follows the selection and the other listed entries follow the shown run. During a new run
// they are greyed even though an earlier run is still held in shown_run_. Select all is never
// greyed.
void GUI::update_pane_menu() {
  const bool selected = !resultado_widget.call({"tag", "ranges", "sel"}).empty();
  pane_menu.call({"entryconfigure", kCopy, "-state", selected ? "normal" : "disabled"});
  const bool files = shown_run_.has_value() && !running_;
  for (const int entry : {kOpenSummary, kOpenFigure, kOpenTables, kOpenFolder, kSaveAs}) {
    pane_menu.call({"entryconfigure", entry, "-state", files ? "normal" : "disabled"});
  }
}

void GUI::post_pane_menu(int x, int y) {
  // The selection may have changed since the states were last set, so they are worked out again
  // just before the menu appears.
  update_pane_menu();
  interp.call({"tk_popup", pane_menu.path(), x, y});
}

namespace {

const char* search_path() {
  const char* path = std::getenv("PATH");
  // Stands in only when PATH is unset; a PATH that is set but empty is returned as it is.
  return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

}  // namespace

// `path` is what the opener gets, while `what` serves only the messages and so must already be
// text fit to show.
void GUI::open_with_desktop(const std::string& path, const std::string& what) {
  const std::optional<std::string> opener = find_program(kDesktopOpener, search_path());
  if (!opener) {
    desktop->show_error(interp, "Cannot open " + what + ": the program xdg-open was not found. "
                                "Install the package xdg-utils to open results from the window.");
    return;
  }
  if (const std::optional<std::string> failed = start_detached({*opener, path})) {
    desktop->show_error(interp, "Cannot open " + what + ": xdg-open could not be started (" + *failed + ").");
  }
}

// Opens a file only if the shown run recorded it and the folder still holds that same file. For
// example, a later run that rewrites the summary gives it a new identity, and the user gets a
// message instead of the other run's results.
void GUI::open_run_file(contract::RunFile kind) {
  if (!shown_run_) return;
  const contract::WrittenFile* file = shown_run_->file(kind);
  // The name worked out from the input serves only the message below: with no record `now` stays
  // empty and the method returns. Past that check `file` is therefore never null.
  const std::string name = file ? file->name : contract::run_file_name(kind, input.filename);
  const std::string path = shown_run_->folder + "/" + name;
  // The raw bytes of the name go into the path; this converted copy is for display.
  const std::string shown = tk::from_tcl_text(name.data(), name.size());
  const std::optional<contract::FileIdentity> now = file ? shown_run_->results->identity(name) : std::nullopt;
  if (!now) {
    desktop->show_error(interp, "Cannot open " + shown + ": this run did not leave it in " + shown_run_->folder +
                                    (file ? " (it is gone)." : "."));
    return;
  }
  // A folder's time of change moves with what is put in it.
  if (!contract::rule_of(kind).folder && *now != file->identity) {
    desktop->show_error(interp, "Cannot open " + shown + ": it has been replaced since this run, by a later "
                                "run on a file of the same name.");
    return;
  }
  open_with_desktop(path, shown);
}

void GUI::open_results_folder() {
  if (!shown_run_) return;
  struct stat info {};
  // The type is checked as well, since something other than a folder may now stand at that path.
  if (::stat(shown_run_->folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    desktop->show_error(interp, "Cannot open the results folder " + shown_run_->folder + ": it is gone.");
    return;
  }
  open_with_desktop(shown_run_->folder, "the results folder");
}

void GUI::save_results_as() {
  if (!shown_run_ || running_) return;
  const std::string chosen = desktop->choose_folder(interp, "Save results as");
  if (chosen.empty()) return;
  // O_DIRECTORY makes the open fail on anything but a folder. The check for existing names and the
  // copy both use this descriptor, so they act on the same folder even if its path is renamed
  // meanwhile.
  const int target = ::open(chosen.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (target < 0) {
    desktop->show_error(interp, "Cannot save the results in " + chosen + ": " + std::strerror(errno) + ".");
    return;
  }
  // This descriptor belongs to the run's results folder and must not be closed here; `target` is
  // this method's own and is closed at the end, also when the user answers no.
  const int from = shown_run_->results->fd();
  std::vector<CopyItem> items;
  for (const contract::WrittenFile& f : shown_run_->files) {
    const bool folder = contract::rule_of(f.kind).folder;
    // A folder goes without an identity because its time of change moves with its contents, so
    // comparing it would prove nothing.
    items.push_back({f.name, folder, folder ? std::nullopt : std::optional(f.identity)});
  }
  const std::vector<std::string> present = names_already_in(target, items);
  // With nothing to replace, the copy goes ahead without a question.
  bool go = true;
  if (!present.empty()) {
    std::string list;
    // Two names a.txt and b.pdf give "a.txt, b.pdf": the separator goes before each name but the
    // first.
    for (std::size_t i = 0; i < present.size(); ++i) list += (i ? ", " : "") + tk::from_tcl_text(present[i].data(), present[i].size());
    // One answer covers the whole list: a no copies nothing, not even the files whose names are
    // free.
    go = desktop->ask_yes_no(interp, chosen + " already holds " + list + ".\n\nReplace " +
                                         (present.size() == 1 ? "it" : "them") + " with this run's?");
  }
  if (go) {
    // A returned string is the reason for a failure; success is silent.
    if (const std::optional<std::string> failed = copy_run_files(from, target, items)) {
      desktop->show_error(interp, "Cannot save the results in " + chosen + ": " + *failed + ".");
    }
  }
  ::close(target);
}

}  // namespace velutra
