// The results view on its own: tags, summary files of every kind, failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

class ResultsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    gui->engine_folder = folder.path();
    gui->console = &console;
    gui->input.filename = "mates.txt";
  }
  std::string pane() { return gui->resultado_widget.call({"get", "1.0", "end-1c"}); }
  std::string engine() const { return folder / "Velutra_v1.2.2_U"; }
  std::string summary() const { return folder / "VLT_Results/VTSummary_mates.txt.out"; }

  TempFolder folder;
  std::ostringstream console;
};

TEST_F(ResultsTest, TagsAreConfiguredInOrderSoGreenWinsOverBlack) {
  folder.write("VLT_Results/VTSummary_mates.txt.out", "");
  gui->show_results(engine(), "");
  const tk::Widget& text = gui->resultado_widget;
  EXPECT_EQ(text.call({"tag", "names"}), "sel titulo1 normal subrayado verde");
  EXPECT_EQ(text.call({"tag", "cget", "titulo1", "-font"}), "Purisa 14 bold");
  EXPECT_EQ(text.call({"tag", "cget", "titulo1", "-justify"}), "center");
  EXPECT_EQ(text.call({"tag", "cget", "normal", "-foreground"}), "black");
  EXPECT_EQ(text.call({"tag", "cget", "normal", "-font"}), "Purisa 12");
  EXPECT_EQ(text.call({"tag", "cget", "normal", "-justify"}), "left");
  EXPECT_EQ(text.call({"tag", "cget", "subrayado", "-underline"}), "1");
  EXPECT_EQ(text.call({"tag", "cget", "verde", "-foreground"}), "green");
  // Configuring again on the next run changes nothing.
  gui->show_results(engine(), "");
  EXPECT_EQ(text.call({"tag", "names"}), "sel titulo1 normal subrayado verde");
  EXPECT_EQ(pane(), "RESULTS\n\nRESULTS\n\n");
}

TEST_F(ResultsTest, SummaryTextIsShownAsItStands) {
  // Tcl-special text, a character above U+FFFF, a NUL and a lone CR line end.
  folder.write("VLT_Results/VTSummary_mates.txt.out",
               std::string("[exit 7] $env(HOME) {\\\r\xF0\x9F\x98\x80 best\n\xC3\xA9t\xC3\xA9 ") +
                   '\0' + "\n");
  gui->show_results(engine(), "");
  EXPECT_EQ(pane(), std::string("RESULTS\n\n [exit 7] $env(HOME) {\\\n\n \xF0\x9F\x98\x80 best\n"
                                " \xC3\xA9t\xC3\xA9 ") +
                        '\0' + "\n");
  EXPECT_TRUE(gui->frame_borde4.is_gridded());
  EXPECT_EQ(interp().call({"wm", "title", "."}), "VELUTRA_v1.2.2");
}

TEST_F(ResultsTest, FailuresGoToTheConsoleAndKeepWhatWasPlaced) {
  const std::string found = "\xE2\x9C\x85 Summary file found: ";
  const std::string replacement = "\xEF\xBF\xBD";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string standard_error;
    std::string console;
    std::string pane;
  };
  const Case cases[] = {
      {"nothing there", [] {}, "ignored",
       "\xE2\x9A\xA0\xEF\xB8\x8F Summary file not found: " + summary() +
           "\n\xE2\x9D\x8C ERROR: No se pudo abrir el archivo " + summary() + "\n",
       "RESULTS\n\n"},
      {"a folder in its place",
       [&] { std::filesystem::create_directories(summary()); },
       "engine said \xFF\n",
       found + summary() + "\nError al ejecutar " + engine() + ": " + std::strerror(EISDIR) +
           "\nSalida de error: engine said " + replacement + "\n\n",
       "RESULTS\n\n"},
      {"not UTF-8 in its second line",
       [&] { folder.write("VLT_Results/VTSummary_mates.txt.out", "one\ntwo \xC0\xAF\nthree\n"); },
       "",
       found + summary() + "\nError al ejecutar " + engine() +
           ": invalid UTF-8 byte 0xC0 in line 2\nSalida de error: \n",
       "RESULTS\n\n one\n\n"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder / "VLT_Results");
    c.prepare();
    gui->clear_text();
    gui->frame_borde4.grid_remove();
    gui->resultado_widget.call({"insert", "1.0", "earlier block\n"});
    console.str("");

    gui->show_results(engine(), c.standard_error);
    EXPECT_EQ(console.str(), c.console) << c.name;
    EXPECT_EQ(pane(), c.pane + "earlier block\n") << c.name;
    EXPECT_TRUE(gui->frame_borde4.is_gridded()) << c.name;
    EXPECT_TRUE(desktop->errors.empty()) << c.name;
    EXPECT_TRUE(desktop->infos.empty()) << c.name;
  }
}

}  // namespace
}  // namespace velutra::testing
