// A helper program of the window tests: the real window, with Tk's own boxes
// and program end, that once it is up chooses the file named by its second
// argument and presses RUN, running the engine of the folder named by its
// first. Tests end it in the middle of the run.
#include <cstdio>
#include <memory>
#include <string>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"

namespace {

class ChooseOnce : public velutra::Desktop {
 public:
  explicit ChooseOnce(std::string file) : file_(std::move(file)), real_(velutra::make_tk_desktop()) {}
  std::string choose_file_to_open(tk::Interp&, const std::vector<velutra::FileType>&) override { return file_; }
  void show_error(tk::Interp& interp, const std::string& message) override { real_->show_error(interp, message); }
  void show_info(tk::Interp& interp, const std::string& message) override { real_->show_info(interp, message); }
  void end_program(tk::Interp& interp, int status) override { real_->end_program(interp, status); }

 private:
  std::string file_;
  std::unique_ptr<velutra::Desktop> real_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s ENGINE-FOLDER FILE\n", argv[0]);
    return 2;
  }
  velutra::GUI gui(std::make_unique<ChooseOnce>(argv[2]));
  velutra::testing::GuiProbe(gui).set_engine_folder(argv[1]);
  gui.interp.call({".", "configure", "-background", velutra::kCream});
  const tk::Command start = gui.interp.command([&gui](const tk::Args&) {
    gui.open();
    gui.Velutra();
    return std::string();
  });
  gui.interp.call({"after", "idle", tk::Obj::list({start})});
  gui.run();
  return 0;
}
