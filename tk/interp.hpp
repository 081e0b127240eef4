// A thin binding over Tcl/Tk 8.6.
//
// Every call into the interpreter is one argument vector (Tcl_EvalObjv): the
// command word, then each argument as its own object. Text from files, fields
// or paths never passes through script text, so nothing of it is evaluated.
#pragma once

#include <tcl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

// A Tcl error, carrying the interpreter's own message.
class TclError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// UTF-8 in the form Tcl expects (malformed bytes become U+FFFD, NUL becomes
// Tcl's two-byte form), and back to standard UTF-8 (Tcl hands out characters
// above U+FFFF as surrogate pairs once it has worked on a string).
std::string to_tcl_text(std::string_view utf8);
std::string from_tcl_text(const char* bytes, std::size_t length);
std::string from_tcl_text(Tcl_Obj* obj);

// An owned reference to a Tcl object.
class Obj {
 public:
  Obj() = default;
  explicit Obj(Tcl_Obj* obj);  // takes a new reference
  Obj(std::string_view text);  // NOLINT: implicit on purpose, words read as text
  Obj(const std::string& text) : Obj(std::string_view(text)) {}  // NOLINT
  Obj(const char* text) : Obj(std::string_view(text)) {}          // NOLINT
  Obj(int value);                                                  // NOLINT
  Obj(long value);                                                 // NOLINT
  Obj(long long value);                                            // NOLINT
  Obj(double value);                                               // NOLINT

  static Obj list(const std::vector<Obj>& items);
  static Obj list(std::initializer_list<Obj> items);
  static Obj list_of(const std::vector<std::string>& items);

  Obj(const Obj& other);
  Obj(Obj&& other) noexcept;
  Obj& operator=(Obj other) noexcept;
  ~Obj();

  Tcl_Obj* get() const { return obj_; }
  explicit operator bool() const { return obj_ != nullptr; }
  std::string str() const;

 private:
  Tcl_Obj* obj_ = nullptr;
};

// The arguments a registered command was called with, the command word left out.
using Args = std::vector<std::string>;
using Callback = std::function<std::string(const Args&)>;

class Interp;

// A command registered by its owner: the command goes from the interpreter
// when the handle goes, so an owner that keeps its handles as members
// removes every command it made with itself. Moving hands the command on.
// A handle that outlives its interpreter lets go of nothing.
class Command {
 public:
  Command() = default;
  Command(Command&& other) noexcept;
  Command& operator=(Command&& other) noexcept;
  Command(const Command&) = delete;
  Command& operator=(const Command&) = delete;
  ~Command();

  const std::string& name() const { return name_; }
  operator Obj() const { return Obj(name_); }  // NOLINT: a command word in a call
  // Removes the command now; the handle is then empty.
  void reset();

 private:
  friend class Interp;
  Command(std::weak_ptr<Interp* const> interp, std::string name)
      : interp_(std::move(interp)), name_(std::move(name)) {}
  std::weak_ptr<Interp* const> interp_;  // expires with the interpreter
  std::string name_;
};

// One Tcl interpreter with Tk loaded in it; owns the commands it registers.
class Interp {
 public:
  // Creates the interpreter and loads Tk, which needs a display. A
  // `window_class` gives the main window that class (a window manager reads
  // it to match the window with its desktop entry) and the application its
  // name, the class in lower case.
  explicit Interp(const std::string& window_class = {});
  ~Interp();
  Interp(const Interp&) = delete;
  Interp& operator=(const Interp&) = delete;

  Tcl_Interp* raw() const { return interp_; }

  // Runs one command given as words; returns its result, throws TclError.
  std::string call(std::initializer_list<Obj> words);
  std::string call(const std::vector<Obj>& words);
  Obj call_obj(const std::vector<Obj>& words);
  // Runs the command and reports a Tcl error as false instead of throwing.
  bool try_call(const std::vector<Obj>& words);

  // Registers `callback` as a new Tcl command under a name of its own. An
  // exception thrown by the callback never reaches Tcl: it is written to
  // standard error and the command answers `on_exception` instead, so that,
  // say, a validation command keeps working after a fault. The command lives
  // as long as the handle returned.
  [[nodiscard]] Command command(Callback callback, std::string on_exception = "");

  // Binds `event` on `tag` (a widget path or a binding tag) to the command
  // given as its words; with `then_break`, no later binding of the event
  // runs. Tk's %-substitutions work in the words ("%D", "%K").
  void bind(const std::string& tag, const std::string& event, const std::vector<Obj>& command,
            bool then_break = false);

  // Calls `on_write` after every write of the global variable `name`.
  void trace_write(const std::string& name, std::function<void()> on_write);

  void set_var(const std::string& name, const Obj& value);
  std::string get_var(const std::string& name);

  // `update idletasks`: layout and redraw, no user input.
  void update_idletasks();
  // `update`: every pending event, user input included (used by tests).
  void update();

  // How much larger than at 96 dpi the screen draws: Tk's scaling (pixels
  // per point) over 96 / 72, in the quarter steps desktops scale by and never
  // below 1. So 1 at 96 dpi and at the 100 dpi an X server may report
  // untuned, 1.5 at 144 dpi, 2 at 192 dpi.
  double screen_scale();
  // A size given in pixels of a 96-dpi screen, in pixels of this one.
  int scaled(int pixels_at_96_dpi);

  // The width in pixels of each of `texts` (UTF-8, one line each) in `font`
  // (any font description Tk takes), as Tk lays it out; one lookup of the
  // font for them all, so many texts cost little more than their letters.
  // Raises TclError for a font Tk does not know.
  std::vector<int> text_widths(const Obj& font, const std::vector<std::string_view>& texts);

  // A UTF-8 path as the operating system's bytes (the system encoding).
  std::string to_native(const std::string& utf8) const;

 private:
  struct Registration;
  friend class Command;
  static int dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]);
  static void release(ClientData data);
  void remove_command(const std::string& name);

  Tcl_Interp* interp_ = nullptr;
  // What the handles of this interpreter's commands hold: it goes first when
  // the interpreter goes.
  std::shared_ptr<Interp* const> alive_ = std::make_shared<Interp* const>(this);
  unsigned next_id_ = 0;
  std::vector<std::unique_ptr<std::function<void()>>> traces_;
};

// Splits a Tcl list into its elements.
std::vector<std::string> split_list(Interp& interp, const std::string& list);

}  // namespace tk
