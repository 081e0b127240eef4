// Whole runs through the RUN button, with small engines written by the tests.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

const char* const kEchoOfInitialSettings =
    "-SL 0.05 -SLmodel 0.05 -numiter 10000 -IC AIC -normalize 0 -rdistrib 0 -zeros 1e-06 "
    "-models_choice 1 -models_bias 1 -models_femcompet 1 -models_malecompet 1 -models_seppar 1 "
    "-models_double 0 -models_all 0 -models_none 0 ";

class RunTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    gui->engine_folder = folder.path();
    gui->console = &console;
    // As a loaded input file leaves it.
    gui->input.path = "/home/u/my data [1]/";
    gui->input.filename = "m1 $x.txt";
    gui->input.isfile = true;
    gui->set_run_enabled(true);
  }

  std::string engine() const { return folder / "Velutra_v1.2.2_U"; }
  std::string summary() const { return folder / "VLT_Results/VTSummary_m1 $x.txt.out"; }

  // An engine that records its arguments, writes `summary_text` where the
  // window reads it, chatters on both streams and ends with `status`.
  void write_engine(const std::string& summary_text, int status = 0) {
    folder.write("summary_source", summary_text);
    folder.script("Velutra_v1.2.2_U",
                  "dir=$(dirname \"$0\")\n"
                  "for a in \"$0\" \"$@\"; do printf '%s\\0' \"$a\"; done > \"$dir/args\"\n"
                  "mkdir -p \"$dir/VLT_Results\"\n"
                  "cat \"$dir/summary_source\" > \"$dir/VLT_Results/VTSummary_$4.out\"\n"
                  "echo progress; echo 'warning: none' >&2\n"
                  "exit " + std::to_string(status));
  }

  void press_run() {
    interp().call({gui->run_button.path(), "invoke"});
    settle();
  }

  std::string pane() { return gui->resultado_widget.call({"get", "1.0", "end-1c"}); }
  std::string tags_at(const std::string& index) {
    return gui->resultado_widget.call({"tag", "names", index});
  }

  TempFolder folder{"velutra [run] $HOME"};
  std::ostringstream console;
};

TEST_F(RunTest, SuccessfulRunsAnnounceThemselvesAndStackTheirSummaries) {
  write_engine("Summary of m1\nBest model: Choice\r\nAIC 12.5\n");
  std::vector<std::string> at_info;
  desktop->on_info = [&](const std::string&) {
    // The box comes after the bar reached 100 and before any result shows.
    at_info = {gui->pb.is_gridded() ? "bar shown" : "bar hidden", gui->pb.cget("-value"), pane(),
               gui->frame_borde4.is_gridded() ? "area shown" : "area hidden"};
  };
  press_run();

  EXPECT_EQ(at_info, (std::vector<std::string>{"bar shown", "100", "", "area hidden"}));
  EXPECT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"});
  EXPECT_TRUE(desktop->errors.empty());
  EXPECT_EQ(console.str(),
            std::string(kEchoOfInitialSettings) + "\xE2\x9C\x85 Summary file found: " + summary() + "\n");

  std::vector<std::string> expected_args = {engine(), "-path", "/home/u/my data [1]/", "-input",
                                            "m1 $x.txt"};
  std::istringstream echo(kEchoOfInitialSettings);
  for (std::string word; echo >> word;) expected_args.push_back(word);
  std::string joined;
  for (const std::string& a : expected_args) joined += a + '\0';
  EXPECT_EQ(folder.read("args"), joined);

  EXPECT_FALSE(gui->pb.is_gridded());
  EXPECT_TRUE(run_enabled());
  EXPECT_TRUE(gui->frame_borde4.is_gridded());
  EXPECT_EQ(pane(), "RESULTS\n\n Summary of m1\n\n Best model: Choice\n AIC 12.5\n");
  EXPECT_EQ(tags_at("1.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("2.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("3.1"), "normal");
  EXPECT_EQ(tags_at("4.0"), "normal");
  EXPECT_EQ(tags_at("5.1"), "normal verde");
  EXPECT_EQ(tags_at("6.1"), "normal");

  // A second run with changed settings goes on top; the first block stays.
  gui->dic.set("-normalize", "1");
  write_engine("second\n");
  console.str("");
  press_run();
  EXPECT_EQ(desktop->infos.size(), 2u);
  EXPECT_EQ(console.str().find("-normalize 1 "), std::string(kEchoOfInitialSettings).find("-normalize 0 "));
  EXPECT_EQ(pane(),
            "RESULTS\n\n second\n\n"
            "RESULTS\n\n Summary of m1\n\n Best model: Choice\n AIC 12.5\n");
  EXPECT_EQ(tags_at("5.0"), "titulo1 subrayado verde");
  EXPECT_EQ(tags_at("9.1"), "normal verde");
  EXPECT_TRUE(run_enabled());
}

TEST_F(RunTest, EngineFailureKeepsEarlierResultsAndSwitchesRunOff) {
  write_engine("earlier\n");
  press_run();
  ASSERT_EQ(pane(), "RESULTS\n\n earlier\n\n");

  std::vector<std::string> at_error;
  desktop->on_error = [&](const std::string&) {
    at_error = {gui->pb.is_gridded() ? "bar shown" : "bar hidden", gui->pb.cget("-value")};
  };
  for (const char* end : {"exit 2", "kill -KILL $$"}) {
    folder.script("Velutra_v1.2.2_U", std::string("echo chatter; echo oops >&2; ") + end);
    gui->set_run_enabled(true);
    console.str("");
    desktop->errors.clear();
    press_run();
    EXPECT_EQ(at_error, (std::vector<std::string>{"bar shown", "50"})) << end;
    EXPECT_EQ(desktop->errors, std::vector<std::string>{"Problem analyzing m1 $x.txt"}) << end;
    // Nothing after the echo: the next run's echo continues the line.
    EXPECT_EQ(console.str(), kEchoOfInitialSettings) << end;
    EXPECT_EQ(desktop->infos.size(), 1u) << end;
    EXPECT_FALSE(gui->pb.is_gridded()) << end;
    EXPECT_FALSE(run_enabled()) << end;
    EXPECT_TRUE(gui->frame_borde4.is_gridded()) << end;
    EXPECT_EQ(pane(), "RESULTS\n\n earlier\n\n") << end;
  }
  EXPECT_EQ(gui->input.filename, "m1 $x.txt");
  EXPECT_TRUE(gui->input.isfile);
}

TEST_F(RunTest, EngineThatCannotStartIsNamedOnTheConsoleAndInTheBox) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    int error;
  };
  const Case cases[] = {
      {"missing", [] {}, ENOENT},
      {"not executable", [&] { folder.write("Velutra_v1.2.2_U", "#!/bin/sh\nexit 0\n", 0644); },
       EACCES},
      {"not a program", [&] { folder.write("Velutra_v1.2.2_U", "exit 0\n", 0755); }, ENOEXEC},
  };
  for (const Case& c : cases) {
    c.prepare();
    gui->set_run_enabled(true);
    console.str("");
    desktop->errors.clear();
    std::string console_at_box;
    desktop->on_error = [&](const std::string&) { console_at_box = console.str(); };
    press_run();

    const std::string error = std::strerror(c.error);
    const std::string line = "Error al ejecutar " + engine() + ": " + error + "\n";
    EXPECT_EQ(console_at_box, kEchoOfInitialSettings + line) << c.name;
    EXPECT_EQ(console.str(), kEchoOfInitialSettings + line) << c.name;
    EXPECT_EQ(desktop->errors,
              std::vector<std::string>{"Error with " + engine() + ": " + error +
                                       ".\n\nCheck that the name of the executable is "
                                       "Velutra_v1.2.2_U and it is in the same folder as the "
                                       "VelutraDesk executable."})
        << c.name;
    EXPECT_TRUE(desktop->infos.empty()) << c.name;
    EXPECT_FALSE(run_enabled()) << c.name;
    EXPECT_FALSE(gui->pb.is_gridded()) << c.name;
    EXPECT_FALSE(gui->frame_borde4.is_gridded()) << c.name;
  }
}

TEST_F(RunTest, SuccessWithoutASummaryStillShowsTheTitleAndSwitchesRunOn) {
  folder.script("Velutra_v1.2.2_U", "exit 0");
  press_run();
  EXPECT_EQ(console.str(), std::string(kEchoOfInitialSettings) +
                               "\xE2\x9A\xA0\xEF\xB8\x8F Summary file not found: " + summary() +
                               "\n\xE2\x9D\x8C ERROR: No se pudo abrir el archivo " + summary() +
                               "\n");
  EXPECT_EQ(desktop->infos, std::vector<std::string>{"Velutra finished!"});
  EXPECT_TRUE(desktop->errors.empty());
  EXPECT_EQ(pane(), "RESULTS\n\n");
  EXPECT_TRUE(gui->frame_borde4.is_gridded());
  EXPECT_TRUE(run_enabled());
}

TEST_F(RunTest, TheEngineHoldsNoDescriptorOfTheWindow) {
  // The window holds its X connection and whatever the toolkit opened; the
  // engine must see its three standard streams only (and the listing's own).
  ASSERT_GT(std::distance(std::filesystem::directory_iterator("/proc/self/fd"),
                          std::filesystem::directory_iterator()),
            4);
  folder.script("Velutra_v1.2.2_U", "exec ls /proc/self/fd > \"$(dirname \"$0\")/fds\"");
  press_run();
  EXPECT_EQ(folder.read("fds"), "0\n1\n2\n3\n");
}

}  // namespace
}  // namespace velutra::testing
