// The PARAMETERS frame (Alpha, Model's Alpha, Iterations) and the MODELS frame
// (the model list, IC, Normalize). Each accepted change goes straight into the
// option table or the model flags; the field checks of app/field_check.hpp
// decide what a keystroke may do, what the captions show and, while a file is
// loaded, whether RUN is on.
#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/field_check.hpp"
#include "app/gui.hpp"

namespace velutra {

using tk::Obj;
using tk::Widget;

namespace {

// The Tcl variables the fields and the switch edit.
constexpr const char* defalfa = "::velutra::defalfa";
constexpr const char* defalfaM = "::velutra::defalfaM";
constexpr const char* defiter = "::velutra::defiter";
constexpr const char* defIC = "::velutra::defIC";
constexpr const char* normalize = "::velutra::normalize";

// The number fields and their variables: while one of them holds only the
// beginning of a value, RUN stays off, since the engine would be sent the
// last value stored rather than the text in view.
constexpr std::pair<Field, const char*> kNumberFields[] = {
    {Field::alpha, defalfa}, {Field::alphaM, defalfaM}, {Field::iter, defiter}};

// A flat label frame whose title is a bold label at its top left.
Widget titled_frame(tk::Interp& interp, const std::string& path, const std::string& title,
                    int border_width) {
  Widget::create(interp, "ttk::label", path + "_title", {"-text", title, "-style", "Bold.TLabel"});
  return Widget::create(interp, "ttk::labelframe", path,
                        {"-labelwidget", path + "_title", "-labelanchor", "nw", "-borderwidth",
                         border_width, "-relief", "flat"});
}

}  // namespace

void GUI::build_field(Field field, const std::string& frame, const std::string& name, const char* variable,
                      Widget& caption, Widget& entry) {
  const FieldRule& rule = rule_of(field);

  caption = Widget::create(interp, "ttk::label", frame + "." + name + "_lbl",
                           {"-text", rule.caption, "-style", normal_caption_style});
  const Widget shown = caption;

  // The check answers "0" should anything inside it fail: an error would make
  // Tk turn validation off for good.
  const std::string path = frame + "." + name;
  const tk::Command& validate = handler(
      [this, field, shown](const tk::Args& args) {
        const Occasion occasion = occasion_of(args.at(1));
        FieldVerdict verdict = check_field(field, args.at(0), occasion, input.isfile);
        if (verdict.run == RunSwitch::enable && !number_fields_hold_values(field)) verdict.run = RunSwitch::disable;
        // After a failed run only an edit turns RUN on again: the focus
        // coming and going (a box closing, another window) edits nothing.
        if (verdict.run == RunSwitch::enable && run_failed_) {
          if (occasion != Occasion::key) verdict.run = RunSwitch::leave;
          else run_failed_ = false;
        }
        // While a run or a load lasts the focus still comes and goes (a click
        // on a table, the box at the end): RUN stays greyed until it is over.
        if (busy_) verdict.run = RunSwitch::leave;
        shown.configure({"-text", verdict.caption, "-style", verdict.style});
        if (verdict.run != RunSwitch::leave) set_run_enabled(verdict.run == RunSwitch::enable);
        return std::string(verdict.accepted ? "1" : "0");
      },
      "0");

  interp.set_var(variable, rule.initial_text);
  entry = Widget::create(interp, "ttk::entry", path,
                         {"-textvariable", variable, "-width", rule.width, "-justify", "center",
                          "-validate", "all", "-validatecommand", Obj::list({validate, "%P", "%V"})});

  // Every accepted edit changes the text: store all of it under the option,
  // once it is a value for the number fields.
  interp.trace_write(variable, [this, field, variable] {
    hide_progress_bar();
    const std::string text = interp.get_var(variable);
    if (stores_only_values(field) && !is_valid_field_text(field, text)) return;
    dic.set(rule_of(field).option, stored_field_text(field, text));
  });

  // Return moves on like Tab and nothing else sees the key.
  const tk::Command& entry_next = handler([this, path](const tk::Args&) {
    const std::string target = interp.call({"tk_focusNext", path});
    if (!target.empty()) interp.call({"tk::TabToWindow", target});
    return std::string();
  });
  interp.bind(path, "<Return>", {entry_next}, true);
}

void GUI::grid_caption(const Widget& caption, int row) const {
  caption.grid({"-row", row, "-column", 0, "-sticky", "w", "-padx", px(1), "-pady", px(5)});
}

// The keys that choose families apart from each other, beside Tk's own
// (the plain arrows select the family they reach alone, Shift with them
// extends): Space toggles the family under the keyboard cursor and keeps the
// others, and Control with the arrows moves the cursor alone. Each change of
// the selection runs the list's notification, as a click does.
void GUI::bind_model_list_keys(const Widget& list) {
  // Tk's own toggle, as Control-click and Control-Space do it: Shift with an
  // arrow then extends from the family toggled, and the notification runs.
  const tk::Command& toggle = handler([this, list](const tk::Args&) {
    interp.call({"::tk::ListboxBeginToggle", list.path(), list.call({"index", "active"})});
    return std::string();
  });
  interp.bind(list.path(), "<Key-space>", {toggle}, true);

  const tk::Command& move_cursor = handler([list](const tk::Args& args) {
    const int last = std::stoi(list.call({"index", "end"})) - 1;
    const int at = std::stoi(list.call({"index", "active"})) + std::stoi(args.at(0));
    const int to = std::clamp(at, 0, std::max(0, last));
    list.call({"activate", to});
    list.call({"see", to});
    return std::string();
  });
  interp.bind(list.path(), "<Control-Key-Up>", {move_cursor, -1}, true);
  interp.bind(list.path(), "<Control-Key-Down>", {move_cursor, 1}, true);
}

bool GUI::number_fields_hold_values(std::optional<Field> except) {
  for (const auto& [field, variable] : kNumberFields) {
    if (field != except && !is_valid_field_text(field, interp.get_var(variable))) return false;
  }
  return true;
}

void GUI::build_parameters_frame(const Widget& parent) {
  const std::string path = parent.path() + ".parameters";
  const Widget frame = titled_frame(interp, path, "PARAMETERS", px(1));
  frame.grid({"-row", 1, "-column", 0, "-sticky", "nw", "-padx", px(5), "-pady", Obj::list({px(25), px(1)})});

  interp.call({"namespace", "eval", "::velutra", ""});

  build_field(Field::alpha, path, "alfa", defalfa, alfa_lbl, alfa);
  grid_caption(alfa_lbl, 2);
  alfa.grid({"-row", 2, "-column", 1, "-padx", px(2), "-pady", px(5), "-ipadx", px(2), "-ipady", px(1)});

  build_field(Field::alphaM, path, "alfaM", defalfaM, alfaM_lbl, alfaM);
  grid_caption(alfaM_lbl, 3);
  alfaM.grid({"-row", 3, "-column", 1, "-padx", px(2), "-pady", px(5), "-ipadx", px(1), "-ipady", px(2)});

  build_field(Field::iter, path, "iter", defiter, iter_lbl, iter_);
  grid_caption(iter_lbl, 4);
  iter_.grid({"-row", 4, "-column", 1, "-padx", px(2), "-pady", px(5), "-ipadx", px(1), "-ipady", px(2)});
}

void GUI::build_models_frame(const Widget& parent) {
  const std::string path = parent.path() + ".models";
  const Widget frame = titled_frame(interp, path, "MODELS", 0);
  frame.grid({"-row", 0, "-column", 1, "-sticky", "ne", "-padx", px(10), "-pady", 0});

  interp.call({"namespace", "eval", "::velutra", ""});

  // The model list. Its selection is its own: selecting text elsewhere leaves
  // it alone. The start selection matches the start flags and, being the
  // program's, calls no handler.
  const Widget list = Widget::create(interp, "listbox", path + ".list",
                                     {"-height", 8, "-selectmode", "extended", "-exportselection", 0});
  std::vector<Obj> insert{"insert", "end"};
  // One item a model flag, in the flags' order.
  for (const contract::ModelRule& model : contract::models) insert.emplace_back(model.list_label);
  list.call(insert);
  for (std::size_t k = 0; k < contract::models.size(); ++k) {
    if (contract::models[k].initially_selected) list.call({"selection", "set", static_cast<int>(k)});
  }
  // The keyboard's cursor starts on the first family (Tk leaves it past the
  // last item inserted).
  list.call({"activate", 0});
  scale_pixel_options(list, {"-borderwidth", "-highlightthickness", "-selectborderwidth"});
  list.grid({"-row", 1, "-column", 1, "-padx", Obj::list({px(5), 0}), "-pady", px(5)});

  const tk::Command& selectedmodels = handler([this, list](const tk::Args&) {
    hide_progress_bar();
    for (std::size_t i = 0; i < modeltypes.size(); ++i) modeltypes[i].second = "0";
    for (const std::string& index : tk::split_list(interp, list.call({"curselection"}))) {
      const std::size_t i = std::stoul(index);
      if (i < modeltypes.size()) modeltypes[i].second = "1";
    }
    return std::string();
  });
  interp.bind(list.path(), "<<ListboxSelect>>", {selectedmodels});
  bind_model_list_keys(list);

  build_field(Field::ic, path, "ic", defIC, IC_lbl, IC_);
  grid_caption(IC_lbl, 3);
  IC_.grid({"-row", 3, "-column", 1, "-sticky", "w", "-padx", px(2), "-pady", px(5), "-ipadx", px(2),
            "-ipady", px(2)});

  interp.set_var(normalize, 0);
  const tk::Command& on_checkbutton_change = handler([this](const tk::Args&) {
    hide_progress_bar();
    dic.set("-normalize", interp.get_var(normalize) == "1" ? "1" : "0");
    return std::string();
  });
  NormCheck = Widget::create(interp, "ttk::checkbutton", path + ".normalize",
                             {"-text", "Normalize", "-variable", normalize, "-onvalue", 1,
                              "-offvalue", 0, "-command", on_checkbutton_change});
  NormCheck.grid({"-row", 3, "-column", 2, "-sticky", "w", "-padx", 0, "-pady", px(5)});
}

}  // namespace velutra
