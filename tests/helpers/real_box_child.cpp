// A helper program of the window tests: the real window with Tk's own
// message boxes, loading the file named by its argument. Each error box is
// reported on standard output ("box shown: {text}") and closed by pressing
// its OK button half a second after it opens; when the load returns, the
// program says "still running", whether its window is still there and
// whether RUN is on, and ends with status 0. A program end that the load
// asks for ends it with that status instead.
#include <cstdio>
#include <memory>
#include <string>

#include "app/gui.hpp"
#include "helpers/gui_probe.hpp"

namespace {

class RealBoxesPressedOk : public velutra::Desktop {
 public:
  explicit RealBoxesPressedOk(std::string file) : file_(std::move(file)), real_(velutra::make_tk_desktop()) {}
  std::string choose_file_to_open(tk::Interp&, const std::vector<velutra::FileType>&) override { return file_; }
  void show_error(tk::Interp& interp, const std::string& message) override {
    press_ = interp.command([&interp](const tk::Args&) {
      const std::string box = ".__tk__messagebox";
      if (interp.call({"winfo", "exists", box}) == "1") {
        std::printf("box shown: %s\n", interp.call({box + ".msg", "cget", "-text"}).c_str());
        std::fflush(stdout);
        interp.call({box + ".ok", "invoke"});
      }
      return std::string();
    });
    interp.call({"after", 500, tk::Obj::list({press_})});
    real_->show_error(interp, message);
  }
  void show_info(tk::Interp& interp, const std::string& message) override { real_->show_info(interp, message); }
  void end_program(tk::Interp& interp, int status) override { real_->end_program(interp, status); }

 private:
  std::string file_;
  std::unique_ptr<velutra::Desktop> real_;
  tk::Command press_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  velutra::GUI gui(std::make_unique<RealBoxesPressedOk>(argv[1]));
  gui.open();
  std::printf("still running, window %s, RUN %s\n", gui.interp.call({"winfo", "exists", "."}).c_str(),
              velutra::testing::GuiProbe(gui).run_button.instate("disabled") ? "off" : "on");
  return 0;
}
