// The RUN command: echo the settings, run the engine to its end, report a
// failure in a box, or announce the success and show the engine's summary.
//
// While the engine runs the window stays alive: it repaints, answers the
// window manager and moves the bar with the engine's progress lines, but the
// user's keyboard and mouse do nothing, except Escape, which ends the run.
// Closing the window ends the run and the program.
#include <signal.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

#include "app/engine_command.hpp"
#include "app/engine_runner.hpp"
#include "app/gui.hpp"
#include "base/contract.hpp"
#include "tk/events.hpp"

namespace velutra {

namespace {

using Clock = std::chrono::steady_clock;

// How long the engine has to end after SIGTERM before it gets SIGKILL.
constexpr std::chrono::seconds kGraceAfterTerm{2};
// How often the engine's end and the deadlines are looked at.
constexpr std::chrono::milliseconds kTick{20};

enum class Stop { none, cancel, close };

// Handles the window's events until the engine has ended and its pipes are
// read (or given up on a moment after its end). Returns what the user asked
// for meanwhile.
Stop follow(GUI& gui, EngineProcess& engine) {
  using Stream = EngineProcess::Stream;
  const Stream streams[2] = {Stream::output, Stream::errors};
  bool at_end[2] = {false, false};
  std::optional<tk::FileWatch> watch[2];
  for (int i = 0; i < 2; ++i) {
    watch[i].emplace(engine.fd(streams[i]), [&engine, &at_end, &streams, i] {
      if (!at_end[i] && !engine.read(streams[i])) at_end[i] = true;
    });
  }

  bool escape = false, close = false;
  const tk::InputBlock block(gui.interp, [&escape] { escape = true; }, [&close] { close = true; });

  Stop stop = Stop::none;
  std::optional<Clock::time_point> term_sent;
  bool kill_sent = false;
  double bar = 50;
  for (;;) {
    for (int i = 0; i < 2; ++i) {
      if (at_end[i] && watch[i]) {
        watch[i].reset();  // before its descriptor goes
        engine.close(streams[i]);
      }
    }
    const bool ended = engine.ended();
    if (close) {
      stop = Stop::close;
    } else if (escape && stop == Stop::none && !ended) {
      stop = Stop::cancel;
    }
    if (stop != Stop::none) {
      if (ended) break;
      if (!term_sent) {
        engine.send(SIGTERM);
        term_sent = Clock::now();
      } else if (!kill_sent && Clock::now() - *term_sent >= kGraceAfterTerm) {
        engine.send(SIGKILL);
        kill_sent = true;
      }
    }
    if (ended && (!engine.reading() || Clock::now() - *engine.ended_at() >= kReadAfterEnd)) break;

    if (const std::optional<double> fraction = engine.progress()) {
      const double value = 50 + 20 * *fraction;
      if (value > bar) {
        bar = value;
        gui.pb.configure({"-value", bar});
      }
    }
    tk::process_one_event(kTick);
  }

  for (int i = 0; i < 2; ++i) {
    watch[i].reset();
    engine.close(streams[i]);
  }
  return stop;
}

// An engine that ended otherwise than with status 0. The box names the
// file, says which signal ended the engine if one did (the console says it
// too), and adds what the engine said last, most often why it stopped.
void report_engine_failure(GUI& gui, const EngineRun& run) {
  std::string message = "Problem analyzing " + gui.input.filename;
  if (run.end == EngineRun::End::signalled) {
    const std::string how = signal_end_text(run.signal);
    *gui.console << message << ": " << how << std::endl;
    message += "\n\n" + how;
  }
  const std::string said = last_error_line(run.standard_error(), run.standard_error_dropped() > 0);
  if (!said.empty()) message += "\n\n" + said;
  gui.desktop->show_error(gui.interp, message);
}

}  // namespace

void GUI::Velutra() {
  // A second run never starts while one is under way.
  if (running_) return;
  running_ = true;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{running_};

  // Each stage paints the bar (layout and redraw only, no user input) and
  // gives it a moment on screen.
  const auto step = [this](int value) {
    pb.configure({"-value", value});
    interp.update_idletasks();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };

  pb.grid_show();
  step(20);

  // No line end: what the console gets next continues this line.
  *console << settings_echo(dic, modeltypes) << std::flush;
  step(50);

  const std::string file_name = contract::engine_file_name();
  const std::string engine_file = engine_path(engine_folder, file_name);
  EngineProcess engine;
  Stop stop = Stop::none;
  if (engine.start(contract::engine_arguments(engine_file, input.path, input.filename, dic, modeltypes)) == 0) {
    stop = follow(*this, engine);
  }
  const EngineRun run = engine.result();

  if (stop == Stop::close) {
    desktop->end_program(interp, 0);
    return;
  }

  bool success = true;
  if (stop == Stop::cancel) {
    success = false;
    *console << "run cancelled" << std::endl;
  } else if (run.end == EngineRun::End::not_run) {
    success = false;
    *console << "Error al ejecutar " << engine_file << ": " << run.error_text << std::endl;
    desktop->show_error(interp, "Error with " + engine_file + ": " + run.error_text +
                                    ".\n\nCheck that the name of the executable is " + file_name +
                                    " and it is in the same folder as the VelutraDesk executable.");
  } else if (!run.succeeded()) {
    success = false;
    report_engine_failure(*this, run);
  }

  step(70);
  step(100);

  if (success) {
    desktop->show_info(interp, "Velutra finished!");
    show_results(engine_file, run.standard_error(), run.standard_error_dropped());
  }

  hide_progress_bar();
  set_run_enabled(success);
}

}  // namespace velutra
