// Driving a real VelutraDesk process the way a user would, from a Tk
// interpreter of the test's on the same X server: Tk's send runs commands in
// the program. Send needs a server with access control, so the server gets
// an authorization cookie of its own.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "helpers/child_process.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"
#include "tk/interp.hpp"

namespace velutra::testing {

// An Xvfb with an authorization file `auth` that every user can read, for
// programs the test runs as other users. One serves the whole test process
// and ends with it: Tk keeps a process's connection to a display open until
// the process ends, and ends the process when that server goes, so a server
// the test's own interpreter has used must outlive every later test.
struct AuthorizedDisplay {
  TempFolder folder{"velutra-display"};
  pid_t pid = -1;
  std::string name;
  std::string auth = folder / "xauth";

  static const AuthorizedDisplay& shared() {
    static const AuthorizedDisplay display;
    return display;
  }

  AuthorizedDisplay() {
    const bool shared = true;
    ::chmod(folder.path().c_str(), 0755);
    std::random_device random;
    char cookie[33];
    for (int i = 0; i < 32; ++i) cookie[i] = "0123456789abcdef"[random() % 16];
    cookie[32] = '\0';
    // The server takes every cookie of its file at start; the client looks
    // one up by display number, added once the number is known.
    folder.write("xauth", "", shared ? 0644 : 0600);
    if (!xauth_add(":0", cookie)) return;
    const std::string started = start_xvfb(pid, auth);
    if (!started.empty() && xauth_add(started, cookie)) name = started;
    if (shared) ::chmod(auth.c_str(), 0644);  // xauth writes a new file
  }
  AuthorizedDisplay(const AuthorizedDisplay&) = delete;
  AuthorizedDisplay& operator=(const AuthorizedDisplay&) = delete;

  bool xauth_add(const std::string& display, const char* cookie) const {
    const pid_t p = spawn({"xauth", "-q", "-f", auth, "add", display, "MIT-MAGIC-COOKIE-1", cookie}, {});
    return p > 0 && wait_for(p) == 0;
  }

  // A Tk interpreter of the test's on this display, its own window hidden.
  std::unique_ptr<tk::Interp> driver() const {
    const std::string old_display = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
    const std::string old_auth = std::getenv("XAUTHORITY") ? std::getenv("XAUTHORITY") : "";
    setenv("DISPLAY", name.c_str(), 1);
    setenv("XAUTHORITY", auth.c_str(), 1);
    auto interp = std::make_unique<tk::Interp>();
    // Put back at once: Tk has connected by then.
    old_display.empty() ? unsetenv("DISPLAY") : setenv("DISPLAY", old_display.c_str(), 1);
    old_auth.empty() ? unsetenv("XAUTHORITY") : setenv("XAUTHORITY", old_auth.c_str(), 1);
    interp->call({"wm", "withdraw", "."});
    return interp;
  }
};

// One running program, known to the driver by its Tk application name.
class RemoteWindow {
 public:
  RemoteWindow(tk::Interp& driver, std::string app) : driver_(driver), app_(std::move(app)) {}

  const std::string& app() const { return app_; }

  // One command run in the program, given as words; its result.
  std::string remote(std::initializer_list<tk::Obj> words) {
    std::string result;
    if (!try_remote(words, result)) throw tk::TclError(result);
    return result;
  }
  bool try_remote(std::initializer_list<tk::Obj> words, std::string& result) {
    try {
      result = driver_.call({"send", app_, tk::Obj::list(words).str()});
      return true;
    } catch (const tk::TclError& e) {
      result = e.what();
      return false;
    }
  }
  // The same from the program's own event loop, without waiting for it: for
  // commands that open a modal box. (Run inside the command that Tk's send
  // delivers, a modal box would take later sends into its own loop.)
  void remote_later(std::initializer_list<tk::Obj> words) {
    driver_.call({"send", app_, tk::Obj::list({"after", "0", tk::Obj::list(words)}).str()});
  }
  bool remote_true(std::initializer_list<tk::Obj> words) {
    std::string result;
    return try_remote(words, result) && result == "1";
  }

  bool box_is_open() {
    return remote_true({"winfo", "exists", ".__tk__messagebox"}) && remote_true({"winfo", "ismapped", ".__tk__messagebox"});
  }
  std::string box_text() {
    std::string text;
    if (remote_true({"winfo", "exists", ".__tk__messagebox"})) try_remote({".__tk__messagebox.msg", "cget", "-text"}, text);
    return text;
  }

  // INPUT, then the chooser answered with `path` and its Open button; true
  // once the file shows and RUN is on.
  bool choose(const std::string& path) {
    if (!open_chooser()) return false;
    remote({".__tk_filedialog.contents.f2.ent", "delete", "0", "end"});
    remote({".__tk_filedialog.contents.f2.ent", "insert", "0", path});
    remote_later({".__tk_filedialog.contents.f2.ok", "invoke"});
    return chosen();
  }

  // INPUT, then in the chooser the folder `folder` and in it the one file
  // it lists, shown as `shown`, picked from the list as a click does (for a
  // name no one can type); true once the file shows and RUN is on.
  bool choose_only_file_in(const std::string& folder, const std::string& shown) {
    if (!open_chooser()) return false;
    const std::string dialog = ".__tk_filedialog.contents";
    remote({dialog + ".f2.ent", "delete", "0", "end"});
    remote({dialog + ".f2.ent", "insert", "0", folder});
    remote_later({dialog + ".f2.ok", "invoke"});
    // The listing follows the folder once the dialog is idle.
    if (!wait_until([&] {
          std::string count, first;
          return try_remote({dialog + ".icons", "index", "end"}, count) && count == "1" &&
                 try_remote({dialog + ".icons", "get", "0"}, first) && first == shown;
        })) {
      return false;
    }
    remote({dialog + ".icons", "selection", "set", "0"});
    remote({"event", "generate", dialog + ".icons", "<<ListboxSelect>>"});
    remote_later({dialog + ".f2.ok", "invoke"});
    return chosen();
  }

  void press_run() { remote_later({".container5.run", "invoke"}); }

  // Closes the box that is open with OK; true once the results show.
  bool close_box_and_wait_for_results() {
    remote_later({".__tk__messagebox.ok", "invoke"});
    return wait_until([&] { return remote_true({"winfo", "ismapped", ".frame_borde4"}); });
  }

  std::string pane_line(int n) {
    return remote({".frame_borde4.inner.resultado", "get", std::to_string(n) + ".0", std::to_string(n) + ".end"});
  }

  void close() { driver_.try_call({"send", app_, "after 0 {destroy .}"}); }

 private:
  // INPUT pressed; true once the file chooser shows.
  bool open_chooser() {
    remote_later({".input_box.inner.input", "invoke"});
    return wait_until([&] {
      return remote_true({"winfo", "exists", ".__tk_filedialog"}) && remote_true({"winfo", "ismapped", ".__tk_filedialog"});
    });
  }
  // The chooser closed, the file shows and RUN is on.
  bool chosen() {
    return wait_until([&] {
      return !remote_true({"winfo", "ismapped", ".__tk_filedialog"}) && !remote_true({"winfo", "ismapped", ".frame_borde4"}) &&
             !remote_true({".container5.run", "instate", "disabled"});
    });
  }

  tk::Interp& driver_;
  std::string app_;
};

// The name of an application on the driver's display that is not among
// `known`, once one comes up with its window mapped; empty after the timeout.
inline std::string new_application(tk::Interp& driver, const std::vector<std::string>& known) {
  std::string found;
  wait_until([&] {
    for (const std::string& name : tk::split_list(driver, driver.call({"winfo", "interps"}))) {
      if (std::find(known.begin(), known.end(), name) != known.end()) continue;
      std::string mapped;
      RemoteWindow window(driver, name);
      if (window.try_remote({"winfo", "ismapped", "."}, mapped) && mapped == "1") {
        found = name;
        return true;
      }
    }
    return false;
  });
  return found;
}

}  // namespace velutra::testing
