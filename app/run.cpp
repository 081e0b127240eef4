// The RUN command: echo the settings, run the engine to its end while the
// window waits, report a failure in a box, or announce the success and show
// the engine's summary.
#include <chrono>
#include <ostream>
#include <thread>

#include "app/engine_command.hpp"
#include "app/engine_runner.hpp"
#include "app/gui.hpp"
#include "base/contract.hpp"

namespace velutra {

void GUI::Velutra() {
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
  const std::string engine = engine_path(engine_folder, file_name);
  const EngineRun run = run_engine(contract::engine_arguments(
      engine, interp.to_native(input.path), interp.to_native(input.filename), dic, modeltypes));

  bool success = true;
  if (run.end == EngineRun::End::not_run) {
    success = false;
    *console << "Error al ejecutar " << engine << ": " << run.error_text << std::endl;
    desktop->show_error(interp, "Error with " + engine + ": " + run.error_text +
                                    ".\n\nCheck that the name of the executable is " + file_name +
                                    " and it is in the same folder as the VelutraDesk executable.");
  } else if (!run.succeeded()) {
    success = false;
    desktop->show_error(interp, "Problem analyzing " + input.filename);
  }

  step(70);
  step(100);

  if (success) {
    desktop->show_info(interp, "Velutra finished!");
    show_results(engine, run.standard_error());
  }

  hide_progress_bar();
  set_run_enabled(success);
}

}  // namespace velutra
