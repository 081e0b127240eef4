// The binding's own promises: registered commands go with their owners,
// bound scripts run exactly the words given, and toolkit failures surface as
// the binding's error type.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "gui_fixture.hpp"
#include "tables/table_frame.hpp"
#include "tables/table_treeview.hpp"

namespace velutra::testing {
namespace {

class BindingTest : public GuiTest {
 protected:
  // Without a namespace in it, "*" lists just the commands seen from the global namespace, so
  // those in ::velutra need a pattern of their own. Tk makes a command for each widget path too,
  // so a widget left behind also shows as a difference between two of these sets.
  std::set<std::string> commands() {
    std::set<std::string> out;
    for (const char* pattern : {"*", "::velutra::*"}) {
      for (std::string& name : tk::split_list(interp(), interp().call({"info", "commands", pattern}))) {
        out.insert(std::move(name));
      }
    }
    return out;
  }
};

TEST_F(BindingTest, ACommandGoesWithItsHandle) {
  const std::set<std::string> before = commands();
  std::string name;
  {
    tk::Command first = interp().command([](const tk::Args& args) { return args.empty() ? "none" : args[0]; });
    // Kept as a plain string, because the handle gives up its name when moved from and the check
    // after the block still needs it.
    name = first.name();
    EXPECT_EQ(interp().call({first, "echo"}), "echo");
    tk::Command moved = std::move(first);
    EXPECT_TRUE(first.name().empty());
    EXPECT_EQ(interp().call({moved, "still"}), "still");
  }
  EXPECT_FALSE(interp().try_call({name}));
  EXPECT_EQ(commands(), before);

  // A handle that outlives its interpreter lets go of nothing.
  tk::Command outliving;
  {
    // The inner interpreter ends at the closing brace, before the handle, so the reset below runs
    // with no interpreter left to delete the command from.
    tk::Interp other;
    outliving = other.command([](const tk::Args&) { return std::string(); });
  }
  outliving.reset();
}

TEST_F(BindingTest, BuildingAndDestroyingEachTableLeavesTheCommandsAsTheyWere) {
  const std::set<std::string> before = commands();
  {
    TableFrameOptions options;
    auto grid = std::make_unique<TableFrame>(interp(), probe().container3.path(), 3, 4, std::move(options));
    grid->widget().grid({"-row", 0, "-column", 0});
    settle();
    // Guards the comparison after the block: if building registered nothing, equal sets there
    // would prove nothing.
    EXPECT_NE(commands(), before);
    // The destructor still runs at the end of the block, so the next comparison covers both ways
    // of letting go, one after the other.
    grid->destroy_table();
  }
  EXPECT_EQ(commands(), before);
  {
    TableTreeview::Settings settings;
    settings.ncols = 2;
    auto list = std::make_unique<TableTreeview>(probe().container3, std::move(settings));
    list->insert_row({"1", "2"});
    list->update();
    settle();
    EXPECT_NE(commands(), before);
    list->destroy_table();
  }
  EXPECT_EQ(commands(), before);
  // A table dropped without destroy_table takes its commands too.
  { TableFrame grid(interp(), probe().container3.path(), 2, 2); }
  EXPECT_EQ(commands(), before);
}

TEST_F(BindingTest, ABoundCommandGetsItsWordsAsTheyStand) {
  std::vector<tk::Args> calls;
  // Writes to the vector by reference, so the vector is declared first and outlives the command.
  tk::Command record = interp().command([&](const tk::Args& args) {
    calls.push_back(args);
    return std::string();
  });
  // Evaluated as Tcl, these words would end the process, read a variable or be split at the
  // spaces. "%W" in the binding is the contrast: Tk replaces it with the widget's path, hence
  // ".bound" in the expected call.
  const std::string tricky = "[exit 7] $env(HOME) {a\\ b} \"q\"";
  const tk::Widget frame = tk::Widget::create(interp(), "frame", ".bound", {"-width", 10, "-height", 10});
  frame.grid({"-row", 5, "-column", 0});
  settle();
  interp().bind(frame.path(), "<<Poke>>", {record, tricky, "%W"});
  // "-when now" handles the event before the call returns, so the record can be read at once.
  interp().call({"event", "generate", frame.path(), "<<Poke>>", "-when", "now"});
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], (tk::Args{tricky, ".bound"}));

  // With then_break, the class binding of the event no longer runs.
  interp().call({"bind", "Frame", "<<Poke>>", tk::Obj::list({record, "class"})});
  // Tk runs a widget's own binding before its class's, so the break keeps "class" out of the
  // record. The new script also replaces the earlier one, so the tricky words are not recorded
  // again.
  interp().bind(frame.path(), "<<Poke>>", {record, "widget"}, true);
  calls.clear();
  interp().call({"event", "generate", frame.path(), "<<Poke>>", "-when", "now"});
  EXPECT_EQ(calls, (std::vector<tk::Args>{{"widget"}}));
  // A class binding outlives the frame and would go on naming the command after its handle is
  // gone.
  interp().call({"bind", "Frame", "<<Poke>>", ""});
}

TEST_F(BindingTest, WinfoFailuresRaiseTheBindingsError) {
  const tk::Widget gone(interp(), ".no.such.widget");
  EXPECT_THROW(gone.winfo_int("width"), tk::TclError);
  EXPECT_THROW(gone.winfo("width"), tk::TclError);
  // The same query on a widget that exists, so the throws above come from the missing path.
  EXPECT_GT(probe().container3.winfo_int("reqwidth"), 0);
}

}  // namespace
}  // namespace velutra::testing
