/*
 * Runs Tk's dialog commands through the interpreter given to each call and turns their results
 * into a path or a yes/no answer, or ends the process. No state is kept between calls, and each
 * dialog command returns only once the user has answered.
 */
#include "app/desktop.hpp"

#include <cstdio>
#include <cstdlib>

#include "tk/file_names.hpp"

namespace velutra {
namespace {

class TkDesktop final : public Desktop {
 public:
  std::string choose_file_to_open(tk::Interp& interp, const std::vector<FileType>& types) override {
    std::vector<tk::Obj> entries;
    for (const FileType& type : types) {
      // One entry per type, nested as -filetypes takes it: label Data with patterns *.csv and
      // *.tsv becomes {Data {*.csv *.tsv}}.
      entries.push_back(tk::Obj::list({type.label, tk::Obj::list_of(type.patterns)}));
    }
    return tk::native_file_name(interp.call_obj({"tk_getOpenFile", "-filetypes", tk::Obj::list(entries)}));
  }

  std::string choose_folder(tk::Interp& interp, const std::string& title) override {
    return tk::native_file_name(
        interp.call_obj({"tk_chooseDirectory", "-parent", ".", "-title", title, "-mustexist", 1}));
  }

  bool ask_yes_no(tk::Interp& interp, const std::string& question) override {
    return interp.call({"tk_messageBox", "-type", "yesno", "-icon", "question", "-default", "no",
                        "-title", kInfoTitle, "-message", question}) == "yes";
  }

  void show_error(tk::Interp& interp, const std::string& message) override {
    interp.call({"tk_messageBox", "-type", "ok", "-icon", "error", "-title", kErrorTitle,
                 "-message", message});
  }

  void show_info(tk::Interp& interp, const std::string& message) override {
    interp.call({"tk_messageBox", "-type", "ok", "-icon", "info", "-title", kInfoTitle,
                 "-message", message});
  }

  void end_program(tk::Interp& interp, int status) override {
    interp.try_call({"destroy", "."});
    std::fflush(stdout);
    // std::exit runs static destructors and atexit handlers but unwinds no stack, so local objects
    // of the callers are not destroyed.
    std::exit(status);
  }
};

}  // namespace

std::unique_ptr<Desktop> make_tk_desktop() { return std::make_unique<TkDesktop>(); }

}  // namespace velutra
