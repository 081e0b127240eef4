/*
 * Checks the parameter fields, the model list and the Normalize switch by clicking and typing as a
 * user would, then comparing three things: what the widgets show, whether RUN is enabled, and what
 * the option and flag tables hold. Mouse tests use the first fixture; typing tests use the second,
 * which also lays out the window and takes the keyboard focus. Generated events are handled at
 * once, so a key's effect can be read right after it, while focus changes need settle(). A field
 * may hold the beginning of a value, such as "0.", which is accepted as text but turns RUN off and
 * is not stored. The last test follows the settings all the way into the arguments the engine is
 * started with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "gui_fixture.hpp"
#include "helpers/temp_folder.hpp"

namespace velutra::testing {
namespace {

// Tk paths are made of the names of the parents, so renaming a frame on the way to the list means
// changing this path too.
const std::string kList = ".models_box.inner.models.list";

// Reads texts, captions and styles back from the widgets, so the tests see what the user sees and
// not what the panel believes it has set.
class ParametersPanelTest : public GuiTest {
 protected:
  std::string text(const tk::Widget& field) { return field.call({"get"}); }
  std::string caption(const tk::Widget& label) { return label.cget("-text"); }
  std::string style(const tk::Widget& label) { return label.cget("-style"); }

  // The flags in their stored order, which is the order of the list's items: position 5 is Double
  // in both.
  std::vector<std::string> flags() {
    std::vector<std::string> out;
    for (const auto& entry : probe().modeltypes) out.push_back(entry.second);
    return out;
  }

  // Loads a file the INPUT command accepts without reading it: RUN comes on.
  void load_a_file() {
    // An ASSERT in a helper returns from the helper alone: the test that called it goes on, with
    // the failure recorded.
    choose("/nonexistent/folder/notes.md");
    ASSERT_TRUE(probe().input.isfile);
    ASSERT_TRUE(run_enabled());
  }

  // Everything in the window laid out and shown.
  void map_window() {
    // Tk calls a widget viewable when it and its parents up to the toplevel are mapped. Clicking
    // needs this, because a listbox gives a bbox only for items on the screen.
    ASSERT_TRUE(wait_until([&] { return interp().call({"winfo", "viewable", kList}) == "1"; }));
  }

  // A mouse click, delivered straight to the widget.
  void click(const std::string& path, int x, int y, const std::string& modifier = "") {
    // The modifier brings its own hyphen: "Control-" makes <Control-ButtonPress-1>, and an empty
    // one makes a plain click. x and y count from the widget's top left corner.
    interp().call({"event", "generate", path, "<" + modifier + "ButtonPress-1>", "-x", x, "-y", y});
    interp().call({"event", "generate", path, "<" + modifier + "ButtonRelease-1>", "-x", x, "-y", y});
    settle();
  }

  // Aims 2 pixels into the item's text and halfway down its line: a box at y 20 with height 18 is
  // clicked at y 29. An item out of sight gives an empty box, which the size check stops before it
  // is indexed.
  void click_item(int index, const std::string& modifier = "") {
    const auto box = tk::split_list(interp(), interp().call({kList, "bbox", index}));
    ASSERT_EQ(box.size(), 4u);
    click(kList, std::stoi(box[0]) + 2, std::stoi(box[1]) + std::stoi(box[3]) / 2, modifier);
  }
};

// Tests that type: they need the display's keyboard focus. Other programs on
// the same display may take it at any time, so the focus is taken again until
// it holds, the keys follow with no event handled in between, and what the
// keys did is read before anything else is handled.
class ParametersKeyboardTest : public ParametersPanelTest {
 protected:
  // The fixture's own set-up comes first, since map_window() needs a window to ask about. If the
  // window never shows, the fatal failure makes gtest skip the test body.
  void SetUp() override {
    ParametersPanelTest::SetUp();
    map_window();
  }

  // Gives `w` the keyboard focus and handles the focus-in it causes.

  // One key press and release, to whatever holds the focus.
  void key(const std::string& path, const std::string& keysym) {
    // Without a -when option the event is handled before the call returns, so the caller can read
    // the field at once. Tk passes key events on to the widget with the focus, which is why
    // callers take the focus first.
    interp().call({"event", "generate", path, "<KeyPress>", "-keysym", keysym});
    interp().call({"event", "generate", path, "<KeyRelease>", "-keysym", keysym});
  }

  // Focus on `field`, then the keys, one after another.
  void type(const tk::Widget& field, const std::vector<std::string>& keysyms) {
    // Sets no insertion point: tests that depend on it begin with Home or End, or rely on where
    // the last edit left it.
    ASSERT_TRUE(take_focus(field.path()));
    for (const std::string& k : keysyms) key(field.path(), k);
  }

  // Selects characters [from, to) of `field` and presses Delete.
  void delete_range(const tk::Widget& field, const std::string& from, const std::string& to) {
    ASSERT_TRUE(take_focus(field.path()));
    // Deleting a selection is one edit, so the check judges only the final text. Taking [1, end)
    // out of "0.05" leaves "0" without passing through "0.0" or "0.".
    field.call({"selection", "range", from, to});
    key(field.path(), "Delete");
  }

  // A paste of `clip` at the insertion point: the clipboard is this program's
  // own and nothing is handled between filling and pasting it.
  void paste(const tk::Widget& field, const std::string& clip) {
    ASSERT_TRUE(take_focus(field.path()));
    interp().call({"clipboard", "clear"});
    // The -- ends the options, so a clip that begins with a hyphen is still taken as text.
    interp().call({"clipboard", "append", "--", clip});
    interp().call({"event", "generate", field.path(), "<<Paste>>"});
  }
};

TEST_F(ParametersPanelTest, BuildsTheFieldsWithTheirCaptionsTextsAndCells) {
  struct Row {
    tk::Widget caption, field;
    std::string caption_text, initial, width, row, column, sticky, ipadx, ipady;
  };
  // IC stands in the models frame, so its row 3 counts in another grid than the row of Alpha. The
  // expected values are strings because Tk answers in text.
  const Row rows[] = {
      {probe().alfa_lbl, probe().alfa, "Alpha", "0.05", "5", "2", "1", "", "2", "1"},
      {probe().alfaM_lbl, probe().alfaM, "Model's Alpha", "0.05", "5", "3", "1", "", "1", "2"},
      // Wide enough for its largest value, 10000000.
      {probe().iter_lbl, probe().iter_, "Iterations", "10000", "9", "4", "1", "", "1", "2"},
      {probe().IC_lbl, probe().IC_, "IC", "AIC", "4", "3", "1", "w", "2", "2"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(caption(r.caption), r.caption_text);
    EXPECT_EQ(style(r.caption), "TLabel");
    auto at = grid_options(r.caption);
    EXPECT_EQ(at["-row"], r.row) << r.caption_text;
    EXPECT_EQ(at["-column"], "0") << r.caption_text;
    EXPECT_EQ(at["-sticky"], "w") << r.caption_text;
    EXPECT_EQ(at["-padx"], "1") << r.caption_text;
    EXPECT_EQ(at["-pady"], "5") << r.caption_text;

    EXPECT_EQ(text(r.field), r.initial);
    EXPECT_EQ(r.field.cget("-width"), r.width) << r.caption_text;
    EXPECT_EQ(r.field.cget("-justify"), "center") << r.caption_text;
    // With "all", Tk runs the check on edits and also when the focus enters or leaves; the
    // messages that appear on leaving a field depend on it.
    EXPECT_EQ(r.field.cget("-validate"), "all") << r.caption_text;
    at = grid_options(r.field);
    EXPECT_EQ(at["-row"], r.row) << r.caption_text;
    EXPECT_EQ(at["-column"], r.column) << r.caption_text;
    EXPECT_EQ(at["-sticky"], r.sticky) << r.caption_text;
    EXPECT_EQ(at["-padx"], "2") << r.caption_text;
    EXPECT_EQ(at["-pady"], "5") << r.caption_text;
    EXPECT_EQ(at["-ipadx"], r.ipadx) << r.caption_text;
    EXPECT_EQ(at["-ipady"], r.ipady) << r.caption_text;
  }
  EXPECT_EQ(interp().call({"winfo", "parent", probe().alfa.path()}), ".input_box.inner.parameters");
  EXPECT_EQ(interp().call({"winfo", "parent", probe().IC_.path()}), ".models_box.inner.models");

  // The title of each frame is a label widget of its own, named by -labelwidget, so its style and
  // text are asked of that label and not of the frame.
  for (const std::string frame : {".input_box.inner.parameters", ".models_box.inner.models"}) {
    const std::string title = interp().call({frame, "cget", "-labelwidget"});
    EXPECT_EQ(interp().call({title, "cget", "-style"}), "Bold.TLabel");
    EXPECT_EQ(interp().call({frame, "cget", "-labelanchor"}), "nw");
  }
  EXPECT_EQ(interp().call({interp().call({".input_box.inner.parameters", "cget", "-labelwidget"}),
                           "cget", "-text"}),
            "PARAMETERS");
  EXPECT_EQ(interp().call({interp().call({".models_box.inner.models", "cget", "-labelwidget"}),
                           "cget", "-text"}),
            "MODELS");
}

TEST_F(ParametersPanelTest, BuildsTheModelListAndTheSwitchWithTheStartSelection) {
  const tk::Widget list(interp(), kList);
  // The leading space is part of each item's text and sets it off from the list's edge.
  EXPECT_EQ(tk::split_list(interp(), list.call({"get", 0, "end"})),
            (std::vector<std::string>{" Choice", " Bias", " FCompetition", " MCompetition", " Seppar",
                                      " Double", " All", " None"}));
  EXPECT_EQ(list.cget("-height"), "8");
  EXPECT_EQ(list.cget("-selectmode"), "extended");
  EXPECT_EQ(list.cget("-exportselection"), "0");
  // Choice to Seppar, the same five whose flags start at 1; selection and flags have to agree
  // before the first click, as no event has yet brought them together.
  EXPECT_EQ(list.call({"curselection"}), "0 1 2 3 4");
  auto at = grid_options(list);
  EXPECT_EQ(at["-row"], "1");
  EXPECT_EQ(at["-column"], "1");
  EXPECT_EQ(at["-padx"], "5 0");
  EXPECT_EQ(at["-pady"], "5");

  EXPECT_EQ(probe().NormCheck.cget("-text"), "Normalize");
  // The switch's state is read through the Tk variable it names, since the checkbutton itself only
  // points to it.
  EXPECT_EQ(interp().get_var(probe().NormCheck.cget("-variable")), "0");
  at = grid_options(probe().NormCheck);
  EXPECT_EQ(at["-row"], "3");
  EXPECT_EQ(at["-column"], "2");
  EXPECT_EQ(at["-sticky"], "w");
  EXPECT_EQ(at["-padx"], "0");
  EXPECT_EQ(at["-pady"], "5");
}

TEST_F(ParametersPanelTest, AFaultInsideTheCheckRefusesTheEditAndKeepsValidationOn) {
  // The command is its name and two arguments that Tk fills in at each check. Calling it with one
  // argument provokes a fault inside the check.
  const auto command = tk::split_list(interp(), probe().alfa.cget("-validatecommand"));
  ASSERT_EQ(command.size(), 3u);
  EXPECT_EQ(interp().call({command[0], "0.5"}), "0") << "the occasion is missing";
  // Tk sets -validate to "none" when a validation command raises an error, and the field would
  // then take anything. The check therefore has to answer 0 instead of failing.
  EXPECT_EQ(probe().alfa.cget("-validate"), "all");
  // Accepted, this would read "90.05"; the unchanged text shows that the check still runs.
  probe().alfa.call({"insert", 0, "9"});
  EXPECT_EQ(text(probe().alfa), "0.05");
}

TEST_F(ParametersPanelTest, TraversalRunsThroughThePanelInOrderAndNeverReachesInputOrRun) {
  load_a_file();  // RUN enabled, so only its own setting keeps it out
  // tk_focusNext passes over widgets that are not viewable, so the panel must be on the screen
  // before the walk.
  map_window();
  std::vector<std::string> order;
  std::string at = probe().alfa.path();
  // The limit of 50 steps ends the loop if the traversal never returns to Alpha; the ASSERT after
  // it then reports the failure.
  for (int i = 0; i < 50; ++i) {
    order.push_back(at);
    at = interp().call({"tk_focusNext", at});
    if (at == probe().alfa.path()) break;
  }
  ASSERT_EQ(at, probe().alfa.path()) << "the traversal comes back to Alpha";
  // Guards the slice below, which would run past the end of a shorter vector.
  ASSERT_GE(order.size(), 6u);
  EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 6),
            (std::vector<std::string>{probe().alfa.path(), probe().alfaM.path(), probe().iter_.path(), kList,
                                      probe().IC_.path(), probe().NormCheck.path()}));
  for (const std::string& w : order) {
    EXPECT_NE(w, probe().input_button.path());
    EXPECT_NE(w, probe().run_button.path());
  }
}

TEST_F(ParametersPanelTest, APlainClickOnDoubleSelectsItAlone) {
  map_window();
  // The bar is put on show first, so that finding it gone afterwards proves the change of settings
  // hid it. Other tests here do the same.
  probe().pb.grid_show();
  click_item(5);
  EXPECT_EQ(flags(), (std::vector<std::string>{"0", "0", "0", "0", "0", "1", "0", "0"}));
  EXPECT_EQ(interp().call({kList, "curselection"}), "5");
  EXPECT_FALSE(probe().pb.is_gridded());
}

TEST_F(ParametersPanelTest, ControlClicksAddAndRemoveItems) {
  map_window();
  // A Control click toggles one item and leaves the others: the starting 11111000 becomes
  // 11111100.
  click_item(5, "Control-");
  EXPECT_EQ(flags(), (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "0", "0"}));
  // All and None go in with the rest: the list puts no rule on combinations.
  click_item(7, "Control-");
  EXPECT_EQ(flags(), (std::vector<std::string>{"1", "1", "1", "1", "1", "1", "0", "1"}));
  // Takes away each item that is selected by now. 6 is left out because it was never chosen, and a
  // Control click would add it.
  for (int i : {0, 1, 2, 3, 4, 5, 7}) click_item(i, "Control-");
  EXPECT_EQ(interp().call({kList, "curselection"}), "");
  EXPECT_EQ(flags(), (std::vector<std::string>(8, "0")));
}

TEST_F(ParametersPanelTest, SelectingTextInAFieldLeavesTheListAlone) {
  map_window();
  click_item(6);  // a selection of the user's, then text selected elsewhere
  // Selecting text in a field may claim the X selection. A listbox that exports its own selection
  // would lose it at that moment, and the flags with it, hence -exportselection 0.
  probe().alfa.call({"selection", "range", 0, "end"});
  settle();
  probe().IC_.call({"selection", "range", 0, 2});
  settle();
  EXPECT_EQ(interp().call({kList, "curselection"}), "6");
  EXPECT_EQ(flags(), (std::vector<std::string>{"0", "0", "0", "0", "0", "0", "1", "0"}));
}

TEST_F(ParametersPanelTest, NormalizeStoresOneWhenOnAndZeroWhenOff) {
  map_window();
  probe().pb.grid_show();
  // The switch starts off, so the first click turns it on and the second turns it off again.
  click(probe().NormCheck.path(), 5, 5);
  EXPECT_EQ(probe().dic.at("-normalize"), "1");
  EXPECT_FALSE(probe().pb.is_gridded());
  click(probe().NormCheck.path(), 5, 5);
  EXPECT_EQ(probe().dic.at("-normalize"), "0");
  EXPECT_EQ(interp().get_var(probe().NormCheck.cget("-variable")), "0");
}

TEST_F(ParametersKeyboardTest, DeletingTheWholeAlphaLeavesItEmptyWithRunOffUntilAValueIsTyped) {
  load_a_file();
  // An empty field counts as the start of a value, so the deletion goes through with no message,
  // but RUN goes off at once.
  delete_range(probe().alfa, "0", "end");
  EXPECT_EQ(text(probe().alfa), "");
  EXPECT_EQ(caption(probe().alfa_lbl), "Alpha");
  EXPECT_FALSE(run_enabled());
  EXPECT_EQ(probe().dic.at("-SL"), "0.05") << "nothing is stored until the field holds a value";

  // Leaving is what turns an unfinished text into an error. The focus events arrive through the
  // event loop, so settle() comes before the caption is read.
  key(probe().alfa.path(), "Tab");
  settle();
  EXPECT_EQ(caption(probe().alfa_lbl), "Alpha should be number between 0 and 1");
  EXPECT_EQ(style(probe().alfa_lbl), "Red.TLabel");
  EXPECT_FALSE(run_enabled()) << "entering Model's Alpha does not turn RUN on over an empty Alpha";

  // Entering the field again and typing a full value clears the message, stores the value and
  // brings RUN back.
  type(probe().alfa, {"1"});
  EXPECT_EQ(caption(probe().alfa_lbl), "Alpha");
  EXPECT_TRUE(run_enabled());
  EXPECT_EQ(probe().dic.at("-SL"), "1");
}

// Typing a value as people type it, over the whole selected text or at its
// end: after each key, the field's text, RUN (a file is loaded) and the
// caption. Tab at the end leaves the field.
TEST_F(ParametersKeyboardTest, ValuesTypedKeyByKeyGoThroughTheirBeginnings) {
  // What holds right after one key. A refused key shows as a text equal to that of the step
  // before.
  struct Step {
    std::string key;
    std::string text;
    bool run;
    std::string caption;
  };
  struct Sequence {
    const tk::Widget* field;
    const tk::Widget* label;
    bool over_selection;  // the whole text selected first
    std::vector<Step> steps;
    std::string option, stored;  // what the option holds at the end
  };
  const std::string alpha = "Alpha", alpha_m = "Model's Alpha", iter = "Iterations", ic = "IC";
  const std::string bad_alpha = "Alpha should be number between 0 and 1";
  const std::string bad_iter = "Must be an integer between 1 and 1E7";
  // Order matters for Iterations: its second sequence selects nothing and deletes from the 500
  // that the first one leaves. In the third Alpha sequence the last 5 would make 1.05, above 1, so
  // "1.0" stays as text and as stored value while RUN goes off.
  const Sequence sequences[] = {
      {&probe().alfa, &probe().alfa_lbl, true,
       {{"0", "0", true, alpha}, {"period", "0.", false, alpha}, {"0", "0.0", true, alpha},
        {"1", "0.01", true, alpha}, {"Tab", "0.01", true, alpha}},
       "-SL", "0.01"},
      {&probe().alfa, &probe().alfa_lbl, true,
       {{"0", "0", true, alpha}, {"period", "0.", false, alpha}, {"5", "0.5", true, alpha}},
       "-SL", "0.5"},
      {&probe().alfa, &probe().alfa_lbl, true,
       {{"1", "1", true, alpha}, {"period", "1.", false, alpha}, {"0", "1.0", true, alpha},
        {"5", "1.0", false, bad_alpha}},
       "-SL", "1.0"},
      // Left on a beginning: the message, RUN off, the last value kept.
      {&probe().alfa, &probe().alfa_lbl, true,
       {{"0", "0", true, alpha}, {"period", "0.", false, alpha}, {"Tab", "0.", false, bad_alpha}},
       "-SL", "0"},
      // What no typing can make a value: refused at the key.
      {&probe().alfa, &probe().alfa_lbl, true,
       {{"2", "", false, bad_alpha}, {"a", "", false, bad_alpha}, {"0", "0", true, alpha},
        {"period", "0.", false, alpha}, {"5", "0.5", true, alpha}, {"period", "0.5", false, bad_alpha}},
       "-SL", "0.5"},
      {&probe().alfaM, &probe().alfaM_lbl, true,
       {{"0", "0", true, alpha_m}, {"period", "0.", false, alpha_m}, {"0", "0.0", true, alpha_m},
        {"1", "0.01", true, alpha_m}},
       "-SLmodel", "0.01"},
      {&probe().iter_, &probe().iter_lbl, true,
       {{"5", "5", true, iter}, {"0", "50", true, iter}, {"0", "500", true, iter}},
       "-numiter", "500"},
      {&probe().iter_, &probe().iter_lbl, false,
       {{"End", "500", true, iter}, {"BackSpace", "50", true, iter}, {"BackSpace", "5", true, iter},
        {"BackSpace", "", false, iter}, {"0", "", false, bad_iter}, {"Tab", "", false, bad_iter}},
       "-numiter", "5"},
      {&probe().IC_, &probe().IC_lbl, true,
       {{"b", "b", false, ic}, {"i", "bi", false, ic}, {"c", "bic", true, ic}, {"Tab", "bic", true, ic}},
       "-IC", "BIC"},
  };
  // RUN stays off without a file, and the column of expected RUN states would then tell nothing.
  load_a_file();
  for (const Sequence& seq : sequences) {
    ASSERT_TRUE(take_focus(seq.field->path()));
    // Typing over a selection is two edits, a deletion and an insertion. With 2 typed over "0.05"
    // the deletion stands and the 2 is refused, which leaves the field empty.
    if (seq.over_selection) seq.field->call({"selection", "range", 0, "end"});
    for (const Step& step : seq.steps) {
      const std::string where = seq.option + " after " + step.key + " to \"" + step.text + "\"";
      key(seq.field->path(), step.key);
      // Tab moves the focus, whose events come through the loop; every
      // other key has done all it does.
      if (step.key == "Tab") settle();
      EXPECT_EQ(text(*seq.field), step.text) << where;
      EXPECT_EQ(run_enabled(), step.run) << where;
      EXPECT_EQ(caption(*seq.label), step.caption) << where;
    }
    EXPECT_EQ(probe().dic.at(seq.option), seq.stored) << seq.option;
    // The next sequence starts from a value.
    interp().set_var(seq.field->cget("-textvariable"), seq.stored);
  }
}

TEST_F(ParametersKeyboardTest, ALoadLeavesRunOffWhileANumberFieldHoldsNoValue) {
  // "0.05" less two characters is "0.", so the file is loaded while the field holds only the
  // beginning of a value.
  type(probe().alfaM, {"End", "BackSpace", "BackSpace"});
  EXPECT_EQ(text(probe().alfaM), "0.");
  choose("/nonexistent/folder/notes.md");
  EXPECT_TRUE(probe().input.isfile);
  EXPECT_FALSE(run_enabled());
  // The insertion point is still at the end, so this makes "0.2": with the file already loaded,
  // finishing the value is enough to enable RUN.
  type(probe().alfaM, {"2"});
  EXPECT_TRUE(run_enabled());
  EXPECT_EQ(probe().dic.at("-SLmodel"), "0.2");
}

TEST_F(ParametersKeyboardTest, AlphaEditsKeepTheTextANumberBetweenZeroAndOne) {
  load_a_file();
  probe().pb.grid_show();
  // "0.05" becomes "0.0", which is a complete value and is stored with the text as it stands.
  type(probe().alfa, {"End", "BackSpace"});
  EXPECT_EQ(text(probe().alfa), "0.0");
  EXPECT_EQ(probe().dic.at("-SL"), "0.0");
  EXPECT_FALSE(probe().pb.is_gridded());

  key(probe().alfa.path(), "BackSpace");  // leaves 0., the beginning of a value
  EXPECT_EQ(text(probe().alfa), "0.");
  EXPECT_EQ(style(probe().alfa_lbl), "TLabel");
  EXPECT_FALSE(run_enabled());
  EXPECT_EQ(probe().dic.at("-SL"), "0.0");

  delete_range(probe().alfa, "1", "end");  // the point and the digits at once
  EXPECT_EQ(text(probe().alfa), "0");
  EXPECT_EQ(caption(probe().alfa_lbl), "Alpha");
  EXPECT_EQ(probe().dic.at("-SL"), "0");

  type(probe().alfa, {"1"});  // 01 is no value's beginning
  EXPECT_EQ(text(probe().alfa), "0");
  // From the front of "0", pasting "1." gives "1.0" in a single edit. The accepted edit also takes
  // away the message that the refused 01 left.
  type(probe().alfa, {"Home"});
  paste(probe().alfa, "1.");
  EXPECT_EQ(text(probe().alfa), "1.0");
  EXPECT_EQ(probe().dic.at("-SL"), "1.0");
  EXPECT_EQ(style(probe().alfa_lbl), "TLabel");

  delete_range(probe().alfa, "1", "end");
  EXPECT_EQ(text(probe().alfa), "1");
  // The point is accepted as a beginning; the 5 would make 1.5, above the bound, and is refused,
  // so the text stays "1.".
  type(probe().alfa, {"period", "5"});
  EXPECT_EQ(text(probe().alfa), "1.");
  EXPECT_EQ(caption(probe().alfa_lbl), "Alpha should be number between 0 and 1");
  EXPECT_FALSE(run_enabled()) << "1. is no value yet";
}

TEST_F(ParametersKeyboardTest, TwoInFrontOfAlphaIsRefusedAndTurnsRunOff) {
  load_a_file();
  // The edit would give 20.05, which is above 1.
  type(probe().alfaM, {"Home", "2"});
  EXPECT_EQ(text(probe().alfaM), "0.05");
  EXPECT_EQ(caption(probe().alfaM_lbl), "Alpha should be number between 0 and 1");
  EXPECT_EQ(style(probe().alfaM_lbl), "Red.TLabel");
  EXPECT_FALSE(run_enabled());
  // Typing over the whole selected text: the deletion, then the 5, which
  // no value begins with.
  probe().alfaM.call({"selection", "range", 0, "end"});
  key(probe().alfaM.path(), "5");
  EXPECT_EQ(text(probe().alfaM), "");
  // The emptied field stores nothing, so the option still has its starting value.
  EXPECT_EQ(probe().dic.at("-SLmodel"), "0.05");
}

TEST_F(ParametersKeyboardTest, ATypedAlphaIsStoredExactlyAsTyped) {
  // The text is stored and not a number made from it: "0.05" with a 0 added stays "0.050". In the
  // other field the last digit is replaced, by way of "0.0", to give "0.01".
  type(probe().alfa, {"End", "0"});
  type(probe().alfaM, {"End", "BackSpace", "1"});
  EXPECT_EQ(probe().dic.at("-SL"), "0.050");
  EXPECT_EQ(probe().dic.at("-SLmodel"), "0.01");
  // The other options keep their start values and their order.
  std::vector<std::string> keys;
  for (const auto& [k, v] : probe().dic) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"-SL", "-SLmodel", "-numiter", "-IC", "-normalize",
                                            "-rdistrib", "-zeros"}));
  EXPECT_EQ(probe().dic.at("-numiter"), "10000");
}

TEST_F(ParametersKeyboardTest, IterationsTakesWholeNumbersUpToTenMillion) {
  load_a_file();
  type(probe().iter_, {"Home"});
  probe().iter_.call({"selection", "range", 0, "end"});
  key(probe().iter_.path(), "5");
  EXPECT_EQ(text(probe().iter_), "5");
  EXPECT_EQ(probe().dic.at("-numiter"), "5");

  // Typed in front of the 5, this goes through 15, 105 and 1005 to 10005, each of them allowed;
  // deleting from position 4 then leaves 1000.
  type(probe().iter_, {"Home", "1", "0", "0", "0"});
  delete_range(probe().iter_, "4", "end");
  EXPECT_EQ(text(probe().iter_), "1000");
  type(probe().iter_, {"End", "0"});
  EXPECT_EQ(text(probe().iter_), "10000");
  type(probe().iter_, {"End", "0", "0", "0"});
  EXPECT_EQ(text(probe().iter_), "10000000");
  EXPECT_EQ(probe().dic.at("-numiter"), "10000000");
  settle();
  // xview gives the first and last visible fraction of the text; 0.0 and 1.0 mean that nothing is
  // cut off.
  EXPECT_EQ(probe().iter_.call({"xview"}), "0.0 1.0") << "the largest value shows whole";
  EXPECT_EQ(style(probe().iter_lbl), "TLabel");
  EXPECT_TRUE(run_enabled());

  // 100000000 is ten times the bound. The key is refused and the text stays valid, yet RUN goes
  // off along with the message.
  key(probe().iter_.path(), "0");  // one digit more
  EXPECT_EQ(text(probe().iter_), "10000000");
  EXPECT_EQ(caption(probe().iter_lbl), "Must be an integer between 1 and 1E7");
  EXPECT_EQ(style(probe().iter_lbl), "Red.TLabel");
  EXPECT_FALSE(run_enabled());

  type(probe().iter_, {"Home", "0"});  // a leading zero
  EXPECT_EQ(text(probe().iter_), "10000000");
  EXPECT_EQ(caption(probe().iter_lbl), "Must be an integer between 1 and 1E7");

  // Far more digits than an integer type holds: the check has to refuse the text, not overflow or
  // fail on converting it.
  paste(probe().iter_, std::string(1000, '9'));
  EXPECT_EQ(text(probe().iter_), "10000000");
  EXPECT_EQ(probe().dic.at("-numiter"), "10000000");

  // Emptying is an accepted edit, so it also clears the message left by the refused paste; the
  // option keeps the last value.
  delete_range(probe().iter_, "0", "end");  // an empty field: no value, RUN off
  EXPECT_EQ(text(probe().iter_), "");
  EXPECT_EQ(style(probe().iter_lbl), "TLabel");
  EXPECT_FALSE(run_enabled());
  EXPECT_EQ(probe().dic.at("-numiter"), "10000000");
}

TEST_F(ParametersKeyboardTest, ICKeepsThreeCharactersAndReportsAWrongWordOnLeaving) {
  load_a_file();
  // "AICb" would be four characters, one more than the field takes.
  type(probe().IC_, {"End", "b"});
  EXPECT_EQ(text(probe().IC_), "AIC");
  EXPECT_EQ(caption(probe().IC_lbl), "AIC or KIC or BIC");
  EXPECT_EQ(style(probe().IC_lbl), "Red.TLabel");

  delete_range(probe().IC_, "0", "end");  // IC may be emptied
  EXPECT_EQ(text(probe().IC_), "");
  // Unlike the number fields, which keep their last value, IC stores the empty text as well.
  EXPECT_EQ(probe().dic.at("-IC"), "");
  EXPECT_EQ(caption(probe().IC_lbl), "IC");
  type(probe().IC_, {"b", "i", "c"});
  // The field shows the letters as typed, while the option gets them in capitals.
  EXPECT_EQ(text(probe().IC_), "bic");
  EXPECT_EQ(probe().dic.at("-IC"), "BIC");
  EXPECT_TRUE(run_enabled());

  // By way of "bi" to "bix": three characters fit, and the word itself is not judged until the
  // field is left.
  type(probe().IC_, {"BackSpace", "x"});
  EXPECT_EQ(probe().dic.at("-IC"), "BIX");
  EXPECT_EQ(caption(probe().IC_lbl), "IC") << "a wrong word shows only on leaving";
  // Return moves the focus on, and that leaving sets off the check of the word, so settle() has to
  // run before the caption is read.
  key(probe().IC_.path(), "Return");
  settle();
  EXPECT_EQ(caption(probe().IC_lbl), "AIC or KIC or BIC");
  EXPECT_EQ(style(probe().IC_lbl), "Red.TLabel");
  EXPECT_FALSE(run_enabled());

  ASSERT_TRUE(take_focus(probe().IC_.path()));  // entering again
  // Entering the field takes the message away so that the word can be corrected, but does not by
  // itself enable RUN.
  EXPECT_EQ(caption(probe().IC_lbl), "IC");
  EXPECT_EQ(style(probe().IC_lbl), "TLabel");
  EXPECT_FALSE(run_enabled());

  ASSERT_TRUE(take_focus(probe().alfa.path()));  // merely entering Alpha
  EXPECT_TRUE(run_enabled());
  EXPECT_EQ(probe().dic.at("-IC"), "BIX");
}

TEST_F(ParametersKeyboardTest, ICCountsACharacterAboveTheBasicPlaneAsOne) {
  // Four bytes in UTF-8 and two units in UTF-16: a length counted in either would refuse the
  // second or third of them.
  const std::string wide = "\U0001D538";  // MATHEMATICAL DOUBLE-STRUCK CAPITAL A
  delete_range(probe().IC_, "0", "end");
  paste(probe().IC_, wide + wide + wide);
  EXPECT_EQ(probe().dic.at("-IC"), wide + wide + wide);
  // The fourth character is refused, and the stored text stays at three.
  paste(probe().IC_, wide);
  EXPECT_EQ(probe().dic.at("-IC"), wide + wide + wide);
  EXPECT_EQ(caption(probe().IC_lbl), "AIC or KIC or BIC");
}

TEST_F(ParametersKeyboardTest, BeforeAnyFileNothingTypedChangesRun) {
  // Valid and refused edits follow, and neither kind may enable RUN while no file is loaded.
  ASSERT_FALSE(run_enabled());
  type(probe().alfa, {"End", "0"});                // valid
  delete_range(probe().alfaM, "0", "end");         // refused, invalid
  // Three of the zeros fit, up to 10000000; the fourth would pass the bound.
  type(probe().iter_, {"End", "0", "0", "0", "0"});  // refused past the bound
  type(probe().IC_, {"End", "BackSpace", "Return"});  // a wrong word, then leaving
  settle();
  EXPECT_EQ(caption(probe().IC_lbl), "AIC or KIC or BIC");
  EXPECT_FALSE(run_enabled());
}

TEST_F(ParametersKeyboardTest, ReturnMovesOnLikeTabAndDoesNothingElse) {
  load_a_file();
  type(probe().alfa, {"Return"});
  // With -lastfor, Tk names the widget that has the focus within this window, an answer that holds
  // even if another program has taken the display's focus.
  EXPECT_EQ(interp().call({"focus", "-lastfor", "."}), probe().alfaM.path());
  type(probe().iter_, {"Return"});
  EXPECT_EQ(interp().call({"focus", "-lastfor", "."}), kList);
  type(probe().IC_, {"Return"});
  EXPECT_EQ(interp().call({"focus", "-lastfor", "."}), probe().NormCheck.path());
  settle();
  EXPECT_EQ(text(probe().alfa), "0.05");
  EXPECT_EQ(text(probe().iter_), "10000");
  EXPECT_EQ(text(probe().IC_), "AIC");
  EXPECT_EQ(desktop->chooser_calls, 1) << "only the load above pressed INPUT";
  EXPECT_EQ(probe().dic.at("-normalize"), "0");
}

// Families chosen by keyboard alone: after each key, the selection and the
// flags it stored.
TEST_F(ParametersKeyboardTest, TheKeyboardChoosesChoiceAndDoubleAlone) {
  struct Step {
    std::string key;
    std::string selection;
    std::vector<std::string> flags;
  };
  // Writes the eight flags as one word: "10000100" becomes eight strings of one character, with
  // Choice and Double on.
  const auto f = [](std::string bits) {
    std::vector<std::string> out;
    for (const char c : bits) out.emplace_back(1, c);
    return out;
  };
  // Each step starts from the state the one before it left, so a step cannot be moved or dropped
  // alone. At the end the cursor is on 6 and the anchor on 5: Shift-Down moves to 7 and selects 5
  // to 7, while Choice at 0 stays.
  const Step steps[] = {
      {"Down", "1", f("01000000")},         // a plain arrow chooses one family alone, as in Tk
      {"Up", "0", f("10000000")},           // Choice alone
      {"Control-Down", "0", f("10000000")},  // the cursor moves, the choice stays
      {"Control-Down", "0", f("10000000")},
      {"Control-Down", "0", f("10000000")},
      {"Control-Down", "0", f("10000000")},
      {"Control-Down", "0", f("10000000")},  // on Double
      {"space", "0 5", f("10000100")},      // Double added: Choice and Double alone
      {"Control-Up", "0 5", f("10000100")},
      {"space", "0 4 5", f("10001100")},    // Seppar added
      {"space", "0 5", f("10000100")},      // and taken away again
      {"Control-Down", "0 5", f("10000100")},
      {"space", "0", f("10000000")},        // Double off and on: Shift extends from it
      {"space", "0 5", f("10000100")},
      {"Control-Down", "0 5", f("10000100")},
      {"Shift-Down", "0 5 6 7", f("10000111")},
  };
  map_window();
  ASSERT_TRUE(take_focus(kList));
  probe().pb.grid_show();
  for (const Step& step : steps) {
    // "Control-Down" splits into the modifier "Control-", with its hyphen, and the keysym "Down";
    // a key without a hyphen, like "space", has no modifier.
    const std::size_t dash = step.key.find('-');
    const std::string keysym = dash == std::string::npos ? step.key : step.key.substr(dash + 1);
    const std::string modifier = dash == std::string::npos ? "" : step.key.substr(0, dash + 1);
    interp().call({"event", "generate", kList, "<" + modifier + "KeyPress>", "-keysym", keysym});
    interp().call({"event", "generate", kList, "<" + modifier + "KeyRelease>", "-keysym", keysym});
    EXPECT_EQ(interp().call({kList, "curselection"}), step.selection) << "after " << step.key;
    EXPECT_EQ(flags(), step.flags) << "after " << step.key;
  }
  EXPECT_FALSE(probe().pb.is_gridded()) << "a change by keyboard is a change like a click";
}

TEST_F(ParametersKeyboardTest, RunSendsTheSettingsAsTheyWereEntered) {
  TempFolder folder{"velutra-panel"};
  // A shell script under the engine's name writes its arguments to the file args next to itself.
  // Each ends in a NUL, the one character an argument cannot contain, so the borders between
  // arguments stay exact.
  folder.script("Velutra_v1.2.2_U",
                "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/args\"");
  // Set before RUN is pressed, so that the script in this folder is the program that gets started.
  probe().set_engine_folder(folder.path());
  std::ostringstream console;
  probe().set_console(console);
  load_a_file();

  type(probe().alfa, {"End", "0"});
  type(probe().iter_, {"Home"});
  probe().iter_.call({"selection", "range", 0, "end"});
  // The first key replaces the selected text and the others follow it, which gives 510000.
  for (const char* k : {"5", "1", "0", "0", "0", "0"}) key(probe().iter_.path(), k);
  delete_range(probe().IC_, "0", "end");
  type(probe().IC_, {"b", "i", "c"});
  click_item(5);
  click(probe().NormCheck.path(), 5, 5);
  ASSERT_TRUE(run_enabled());
  interp().call({probe().run_button.path(), "invoke"});
  settle();

  std::string expected;
  // The chosen path arrives split into folder, with its closing slash, and file name; then come
  // the options and the model flags in their stored order. The plain click on Double has turned
  // the five starting flags off.
  for (const char* word :
       {"-path", "/nonexistent/folder/", "-input", "notes.md", "-SL", "0.050", "-SLmodel", "0.05",
        "-numiter", "510000", "-IC", "BIC", "-normalize", "1", "-rdistrib", "0", "-zeros", "1e-06",
        "-models_choice", "0", "-models_bias", "0", "-models_femcompet", "0", "-models_malecompet", "0",
        "-models_seppar", "0", "-models_double", "1", "-models_all", "0", "-models_none", "0"}) {
    // The NUL is added as a character: as the string literal "\0" it would count as empty and add
    // nothing.
    expected += std::string(word) + '\0';
  }
  EXPECT_EQ(folder.read("args"), expected);
}

}  // namespace
}  // namespace velutra::testing
