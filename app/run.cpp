// The RUN command: echo the settings, run the engine to its end, report a
// failure in a box, or announce the success and show the engine's summary.
//
// While the engine runs the window stays alive: it repaints, answers the
// window manager, moves the bar with the engine's progress over the whole
// run and says beside it how long the run has left. INPUT, RUN, the fields
// and the model list are greyed and do nothing; the tables and the results
// pane can still be scrolled, read and copied from. Escape ends the run,
// which the user chose (RUN stays on, "Run cancelled" beside the bar);
// closing the window ends the run and the program.
#include <signal.h>
#include <time.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <thread>

#include "app/engine_command.hpp"
#include "app/engine_runner.hpp"
#include "app/gui.hpp"
#include "app/run_progress.hpp"
#include "base/contract.hpp"
#include "base/results_folder.hpp"
#include "tk/events.hpp"

namespace velutra {

namespace {

using Clock = std::chrono::steady_clock;

// How long the engine has to end after SIGTERM before it gets SIGKILL.
constexpr std::chrono::seconds kGraceAfterTerm{2};
// How often the engine's end and the deadlines are looked at.
constexpr std::chrono::milliseconds kTick{20};

enum class Stop { none, cancel, close };

// Moves the bar with the engine's progress, never back, and keeps the time
// left beside it.
class ProgressShown {
 public:
  ProgressShown(const tk::Widget& bar, const tk::Widget& time_left) : bar_(bar), time_left_(time_left) {}
  void update(const std::optional<double>& fraction) {
    const Clock::time_point now = Clock::now();
    if (fraction) {
      left_.seen(*fraction, now);
      const double value = 100 * *fraction;
      if (value > value_) {
        value_ = value;
        bar_.configure({"-value", value_});
      }
    }
    const std::string text = left_.text(now);
    if (text != shown_) {
      shown_ = text;
      time_left_.configure({"-text", text});
      if (text.empty()) time_left_.grid_remove();
      else time_left_.grid_show();
    }
  }

 private:
  const tk::Widget& bar_;
  const tk::Widget& time_left_;
  TimeLeft left_;
  double value_ = 0;
  std::string shown_;
};

// Handles the window's events until the engine has ended and its pipes are
// read (or given up on a moment after its end), with the engine's progress
// on `bar` and the time left beside it. Returns what the user asked for
// meanwhile.
Stop follow(tk::Interp& interp, EngineProcess& engine, const tk::Widget& bar, const tk::Widget& time_left) {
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
  const tk::EscapeAndClose keys(interp, [&escape] { escape = true; }, [&close] { close = true; });

  Stop stop = Stop::none;
  std::optional<Clock::time_point> term_sent;
  bool kill_sent = false;
  ProgressShown progress(bar, time_left);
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

    if (stop == Stop::none) progress.update(engine.progress());
    tk::process_one_event(kTick);
  }

  for (int i = 0; i < 2; ++i) {
    watch[i].reset();
    engine.close(streams[i]);
  }
  return stop;
}

// The time of the clock the file system stamps files with, which may be some
// milliseconds behind the precise one, in ns.
long long file_system_now() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec;
}

}  // namespace

void GUI::Velutra() {
  // A second run never starts while one is under way.
  if (running_) return;
  running_ = true;
  struct Done {
    GUI& gui;
    ~Done() {
      gui.running_ = false;
      gui.show_busy(false);  // after: the menu's files are there once the run is over
      // The widgets given back, the keys go where they still can.
      try {
        gui.keep_keyboard_focus();
      } catch (const tk::TclError&) {
        // The window is going away.
      }
    }
  } done{*this};
  run_failed_ = false;
  prepare_run();

  const std::string file_name = contract::engine_file_name();
  const std::string engine_file = engine_path(engine_folder, file_name);
  // A summary an engine does not report must be newer than this.
  const long long started = file_system_now();
  EngineProcess engine;
  Stop stop = Stop::none;
  if (engine.start(contract::engine_arguments(engine_file, input.path, input.filename, dic, modeltypes)) == 0) {
    stop = follow(interp, engine, pb, time_left);
  }
  const EngineRun run = engine.result();
  time_left.grid_remove();

  if (stop == Stop::close) {
    desktop->end_program(interp, 0);
  } else if (stop == Stop::cancel) {
    show_run_cancelled();
  } else if (!run.succeeded()) {
    fail_run(run, engine_file, file_name);
  } else {
    finish_run(run, engine_file, started);
  }
}

void GUI::prepare_run() {
  hide_progress_bar();
  show_busy(true);
  pb.configure({"-value", 0});
  pb.grid_show();
  interp.update_idletasks();
  // The results folder is made private when others could reach it. Opened
  // here first, before the engine, so the user who started the window from
  // a terminal is told; a folder that cannot be used is the engine's to report.
  std::string made_private;
  (void)ResultsFolder::open(engine_folder, &made_private);
  if (!made_private.empty()) *console << made_private << '\n';
  // No line end: what the console gets next continues this line.
  *console << settings_echo(dic, modeltypes) << std::flush;
}

void GUI::show_run_cancelled() {
  *console << "run cancelled" << std::endl;
  pb.grid_remove();
  // The user's choice, not a failure: said beside the bar until the next action.
  time_left.configure({"-text", "Run cancelled"});
  time_left.grid_show();
  set_run_enabled(true);
}

void GUI::fail_run(const EngineRun& run, const std::string& engine_file, const std::string& file_name) {
  report_failed_run(run, engine_file, file_name);
  hide_progress_bar();
  set_run_enabled(false);
  run_failed_ = true;
}

void GUI::finish_run(const EngineRun& run, const std::string& engine_file, long long run_started) {
  // What the engine wrote is taken hold of before anything else can replace it.
  TakenSummary taken = take_summary(run.report, run_started);
  pb.configure({"-value", 100});
  interp.update_idletasks();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));

  if (taken.state == TakenSummary::State::refused) {
    *console << "\n";
    desktop->show_error(interp, "The results of this run are not shown: " + taken.refusal + ".");
  } else {
    desktop->show_info(interp, "Velutra finished!");
    if (show_taken(taken, engine_file, run.standard_error(), run.standard_error_dropped())) return;
  }
  hide_progress_bar();
  set_run_enabled(true);
}

void GUI::report_failed_run(const EngineRun& run, const std::string& engine_file, const std::string& file_name) {
  if (run.end == EngineRun::End::not_run) {
    *console << "Error al ejecutar " << engine_file << ": " << run.error_text << std::endl;
    desktop->show_error(interp, "Error with " + engine_file + ": " + run.error_text +
                                    ".\n\nCheck that the name of the executable is " + file_name +
                                    " and it is in the same folder as the VelutraDesk executable.");
    return;
  }
  // An engine that ended otherwise than with status 0. The box names the
  // file, says which signal ended the engine if one did (the console says it
  // too), and adds what the engine said last, most often why it stopped.
  std::string message = "Problem analyzing " + input.filename;
  if (run.end == EngineRun::End::signalled) {
    const std::string how = signal_end_text(run.signal);
    *console << message << ": " << how << std::endl;
    message += "\n\n" + how;
  }
  const std::string said = last_error_line(run.standard_error(), run.standard_error_dropped() > 0);
  if (!said.empty()) message += "\n\n" + said;
  desktop->show_error(interp, message);
}

}  // namespace velutra
