// The real window under X, with the desktop seam replaced by a recording fake.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"
#include "helpers/temp_folder.hpp"
#include "helpers/wait.hpp"

namespace velutra::testing {

class FakeDesktop : public Desktop {
 public:
  std::deque<std::string> choices;  // what the chooser returns next; empty means cancel
  std::vector<FileType> offered_types;
  int chooser_calls = 0;
  std::vector<std::string> errors;
  std::vector<std::string> infos;
  std::optional<int> exit_status;
  // Called while a box is "open", to look at the window at that moment.
  std::function<void(const std::string&)> on_error;
  std::function<void(const std::string&)> on_info;
  std::deque<std::string> folder_choices;  // what the folder chooser returns next; empty means cancel
  int folder_chooser_calls = 0;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // Yes or No to the next question; none left means No

  std::string choose_file_to_open(tk::Interp&, const std::vector<FileType>& types) override {
    ++chooser_calls;
    offered_types = types;
    if (choices.empty()) return {};
    std::string next = choices.front();
    choices.pop_front();
    return next;
  }
  std::string choose_folder(tk::Interp&, const std::string&) override {
    ++folder_chooser_calls;
    if (folder_choices.empty()) return {};
    std::string next = folder_choices.front();
    folder_choices.pop_front();
    return next;
  }
  bool ask_yes_no(tk::Interp&, const std::string& question) override {
    questions.push_back(question);
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }
  void show_error(tk::Interp&, const std::string& message) override {
    errors.push_back(message);
    if (on_error) on_error(message);
  }
  void show_info(tk::Interp&, const std::string& message) override {
    infos.push_back(message);
    if (on_info) on_info(message);
  }
  void end_program(tk::Interp&, int status) override { exit_status = status; }
};

class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto fake = std::make_unique<FakeDesktop>();
    desktop = fake.get();
    gui = std::make_unique<GUI>(std::move(fake));
    gui->interp.call({".", "configure", "-background", kCream});
    settle();
  }
  // Tk keeps one record of the focus window per display for the whole
  // process, and a window destroyed while that record names it (the record
  // can lag behind when the focus moves between programs) stays in it after
  // it is gone; the next window of the process to force the focus then reads
  // the freed window. Forcing the focus onto the main window just before it
  // goes makes Tk clear the record with it.
  void TearDown() override {
    if (gui) gui->interp.try_call({"focus", "-force", "."});
    gui.reset();
  }

  tk::Interp& interp() { return gui->interp; }
  // The window's widgets and state (see helpers/gui_probe.hpp).
  GuiProbe probe() const { return GuiProbe(*gui); }

  // Lets Tk map and lay out everything pending.
  void settle() {
    interp().update();
    interp().update_idletasks();
  }

  // Waits for `condition`, processing events, for at most `timeout`. The
  // X server is shared with the other tests running at the same time, so on
  // a loaded machine an event can take seconds to come; the loop rests a
  // millisecond between checks so that it does not take the processor from
  // the server it waits for.
  bool wait_until(const std::function<bool()>& condition,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
    return testing::wait_until(condition, timeout, [this] {
      interp().update();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }

  // Gives `path` the keyboard focus and waits until it has it: another
  // program on the display may hold the focus for a moment.
  bool take_focus(const std::string& path) {
    for (int attempt = 0; attempt < 100; ++attempt) {
      interp().call({"focus", "-force", path});
      settle();
      if (interp().call({"focus"}) == path) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

  // Presses INPUT with the chooser answering `path` (empty text: cancel).
  void choose(const std::string& path) {
    if (!path.empty()) desktop->choices.push_back(path);
    gui->open();
    settle();
  }

  bool run_enabled() { return !probe().run_button.instate("disabled"); }

  // The options a widget was gridded with, as a map.
  std::map<std::string, std::string> grid_options(const tk::Widget& w) {
    const std::vector<std::string> items = w.grid_info();
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i + 1 < items.size(); i += 2) out[items[i]] = items[i + 1];
    return out;
  }

  int winfo(const std::string& what, const std::string& path) {
    return std::stoi(interp().call({"winfo", what, path}));
  }

  FakeDesktop* desktop = nullptr;
  std::unique_ptr<GUI> gui;
};

}  // namespace velutra::testing
