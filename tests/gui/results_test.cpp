// The results view on its own: tags, summary files of every kind, failures.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "app/results_layout.hpp"

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

// Calls show_results directly, without running an engine. A test puts something at the summary
// path in a temporary folder, or leaves the path empty, and then reads back what the call left in
// the pane, on the console and in the error boxes. The window works out the summary path from the
// engine folder and the input file name mates.txt, and summary() spells out the same path, so the
// two must change together. New blocks go in at the top of the pane, which is why several tests
// plant an earlier block and check whether it was pushed down or left alone.
class ResultsTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    probe().set_engine_folder(folder.path());
    probe().set_console(console);
    probe().name_input_file("mates.txt");
  }
  // Tk keeps a newline of its own at the end of a text widget; end-1c leaves it out, so the
  // expected strings hold just what was inserted.
  std::string pane() { return probe().resultado_widget.call({"get", "1.0", "end-1c"}); }
  std::string engine() const { return folder / "Velutra_v1.2.2_U"; }
  std::string summary() const { return folder / "VLT_Results/VTSummary_mates.txt.out"; }

  TempFolder folder;
  std::ostringstream console;
};

TEST_F(ResultsTest, TagsAreConfiguredInOrderSoGreenWinsOverBlack) {
  folder.write("VLT_Results/VTSummary_mates.txt.out", "");
  gui->show_results(engine(), "");
  const tk::Widget& text = probe().resultado_widget;
  // Tk lists tags from lowest to highest priority. With verde after normal, text carrying both is
  // drawn green although normal asks for black.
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
  // An empty summary adds no lines, so each of the two calls contributes the title and one blank
  // line.
  EXPECT_EQ(pane(), "RESULTS\n\nRESULTS\n\n");
}

TEST_F(ResultsTest, SummaryTextIsShownAsItStands) {
  // Tcl-special text, a character above U+FFFF, a NUL and a lone CR line end.
  folder.write("VLT_Results/VTSummary_mates.txt.out",
               std::string("[exit 7] $env(HOME) {\\\r\xF0\x9F\x98\x80 best\n\xC3\xA9t\xC3\xA9 ") +
                   '\0' + "\n");
  gui->show_results(engine(), "");
  // The lone CR ends a line just as LF does. Each summary line gains a leading space, and the
  // first is followed by a blank line. The NUL is appended as a character because a C string
  // literal would stop at it.
  EXPECT_EQ(pane(), std::string("RESULTS\n\n [exit 7] $env(HOME) {\\\n\n \xF0\x9F\x98\x80 best\n"
                                " \xC3\xA9t\xC3\xA9 ") +
                        '\0' + "\n");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
  EXPECT_EQ(interp().call({"wm", "title", "."}), "VELUTRA_v1.2.2");
}

TEST_F(ResultsTest, NoSummaryGivesTheConsoleLinesAndTheTitleAlone) {
  probe().pane_insert("1.0", "earlier block\n", {});
  gui->show_results(engine(), "ignored");
  EXPECT_EQ(console.str(), "\xE2\x9A\xA0\xEF\xB8\x8F Summary file not found: " + summary() +
                               "\n\xE2\x9D\x8C ERROR: No se pudo abrir el archivo " + summary() + "\n");
  // The title is inserted even though there is nothing to put under it, and the earlier block
  // moves down below it.
  EXPECT_EQ(pane(), "RESULTS\n\nearlier block\n");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
  EXPECT_TRUE(desktop->errors.empty());
}

TEST_F(ResultsTest, ASummaryThatIsNotARegularFileIsRefusedInABoxAndNothingIsRead) {
  struct Case {
    const char* name;
    // Returns void because ASSERT_EQ can be used only in such a function. A failed assertion there
    // leaves the lambda, not the test.
    std::function<void()> prepare;
    std::string reason;
  };
  const Case cases[] = {
      {"a folder", [&] { std::filesystem::create_directories(summary()); }, "it is not a regular file"},
      // Opening a FIFO for reading would wait for a writer for ever.
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(summary().c_str(), 0600), 0); }, "it is not a regular file"},
      // Reading /dev/zero would never end.
      {"a link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", summary()); },
       "it is a symbolic link"},
      {"a link to a summary elsewhere",
       [&] {
         // The target is an ordinary readable file, so the refusal can come only from the link
         // itself; had it been followed, "planted" would be in the pane.
         folder.write("elsewhere.out", "planted\n");
         std::filesystem::create_symlink(folder / "elsewhere.out", summary());
       },
       "it is a symbolic link"},
  };
  for (const Case& c : cases) {
    // Each case makes its own object at the same path, and mkfifo and create_symlink fail if
    // something is already there. They do not create parent folders either, so the folder is made
    // again.
    std::filesystem::remove_all(folder / "VLT_Results");
    std::filesystem::create_directories(folder / "VLT_Results");
    c.prepare();
    gui->clear_text();
    probe().frame_borde4.grid_remove();
    probe().pane_insert("1.0", "earlier block\n", {});
    console.str("");
    desktop->errors.clear();

    gui->show_results(engine(), "");
    EXPECT_EQ(desktop->errors, std::vector<std::string>{"The results of this run are not shown: "
                                                        "VTSummary_mates.txt.out cannot be read: " +
                                                        c.reason + "."})
        << c.name;
    EXPECT_EQ(pane(), "earlier block\n") << c.name;
    EXPECT_FALSE(probe().frame_borde4.is_gridded()) << c.name;
    EXPECT_EQ(console.str(), "") << c.name;
  }
}

TEST_F(ResultsTest, ASummaryThatCannotBeShownWholeIsShownChangedWithANote) {
  // Line 2 holds bytes that are not UTF-8; line 3 is longer than the 1 MiB
  // shown of a line, with a two-byte character across the cut; the rest of
  // the file follows.
  std::string huge(kMaxSummaryLine - 1, 'x');
  // The two-byte character starts on the last byte that fits, so a plain cut would leave half of
  // it. The expected text drops it whole and puts the ellipsis after the last x.
  huge += "\xC3\xA9 and more";
  folder.write("VLT_Results/VTSummary_mates.txt.out",
               "one\ntwo \xC0\xAF\n" + huge + "\r\nfour\nfive");
  probe().pane_insert("1.0", "earlier block\n", {});
  gui->show_results(engine(), "");

  const std::string note =
      " Note: this summary is not shown exactly as written: line 3 longer than 1 MiB, cut short and "
      "marked \xE2\x80\xA6; line 2 with bytes that are not UTF-8, shown as \xEF\xBF\xBD.";
  const std::string replacement = "\xEF\xBF\xBD";
  const std::string cut = " " + std::string(kMaxSummaryLine - 1, 'x') + "\xE2\x80\xA6";
  // Each of the two bad bytes becomes its own replacement character, and CR LF counts as one line
  // end. The file has no final newline, so "five" runs straight into the earlier block.
  EXPECT_EQ(pane(), "RESULTS\n\n" + note + "\n one\n\n two " + replacement + replacement + "\n" + cut +
                        "\n four\n fiveearlier block\n");
  EXPECT_EQ(probe().resultado_widget.call({"tag", "names", "3.1"}), "normal");
  EXPECT_EQ(probe().resultado_widget.call({"tag", "names", "6.1"}), "normal verde");
  // Nothing failed: the console has the one line of a summary found.
  EXPECT_EQ(console.str(), "\xE2\x9C\x85 Summary file found: " + summary() + "\n");
  EXPECT_TRUE(probe().frame_borde4.is_gridded());
}

}  // namespace
}  // namespace velutra::testing
