// What the window needs from the desktop: the file chooser, the message
// boxes and the end of the program. Tests put a fake in its place.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tk/interp.hpp"

namespace velutra {

struct FileType {
  std::string label;
  std::vector<std::string> patterns;
};

class Desktop {
 public:
  virtual ~Desktop() = default;
  // The full path of the chosen file as the system's bytes (what open()
  // takes, which need not be UTF-8), or empty text when the user cancels.
  virtual std::string choose_file_to_open(tk::Interp& interp, const std::vector<FileType>& types) = 0;
  // The full path of a folder the user chose, as the system's bytes, or
  // empty text when the user cancels (Tk's folder chooser). A desktop
  // without one always cancels.
  virtual std::string choose_folder(tk::Interp&, const std::string& /*title*/) { return {}; }
  // A modal box asking `question` with Yes and No; true for Yes. A desktop
  // without one always answers No.
  virtual bool ask_yes_no(tk::Interp&, const std::string& /*question*/) { return false; }
  // A modal box with one OK button; returns when the user has closed it.
  virtual void show_error(tk::Interp& interp, const std::string& message) = 0;
  virtual void show_info(tk::Interp& interp, const std::string& message) = 0;
  // Destroys the main window and ends the program with `status`. The fake
  // used by tests returns; callers return straight after calling it.
  virtual void end_program(tk::Interp& interp, int status) = 0;
};

// The title of every error box, and of the information box.
inline constexpr const char* kErrorTitle = "VelutraDesk Error";
inline constexpr const char* kInfoTitle = "Info";

// Tk's own dialogs, and std::exit.
std::unique_ptr<Desktop> make_tk_desktop();

}  // namespace velutra
