/*
 * Carries values and control both ways between C++ and a Tcl interpreter with Tk loaded. Values
 * cross as counted Obj references, their text converted by to_tcl_text on the way in and
 * from_tcl_text on the way out. C++ reaches Tcl mainly through call_obj, which turns a Tcl error
 * into TclError; Tcl reaches C++ through dispatch and on_variable_write, which stop exceptions
 * before they unwind into Tcl's C frames. Command handles watch alive_ through a weak pointer, so
 * the interpreter may go first. Tcl ties an interpreter to the thread that created it, so all
 * these calls belong on that thread.
 */
#include "tk/interp.hpp"

#include <tk.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/utf8.hpp"
#include "tk/file_names.hpp"

namespace tk {

std::string to_tcl_text(std::string_view utf8) {
  std::string valid = velutra::is_valid_utf8(utf8) ? std::string(utf8)
                                                   : velutra::repair_utf8(utf8);
  // Most text ends here unchanged. Otherwise each NUL grows to two bytes: "a", NUL, "b" becomes 61
  // C0 80 62.
  if (valid.find('\0') == std::string::npos) return valid;
  std::string out;
  out.reserve(valid.size() + 8);
  for (const char c : valid) {
    if (c == '\0') {
      out += "\xC0\x80";
    } else {
      out += c;
    }
  }
  return out;
}

std::string from_tcl_text(const char* bytes, std::size_t length) {
  std::string out;
  out.reserve(length);
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  std::size_t i = 0;
  while (i < length) {
    const unsigned char b = at(i);
    if (b == 0xC0 && i + 1 < length && at(i + 1) == 0x80) {
      out += '\0';
      i += 2;
      continue;
    }
    // A UTF-16 surrogate in three-byte form: ED A0..BF xx.
    if (b == 0xED && i + 2 < length && at(i + 1) >= 0xA0) {
      // Worked example: ED A0 BD ED B8 80 gives unit D83D and low DE00, so cp = 0x10000 + (0x3D <<
      // 10) + 0x200 = 0x1F600, written as F0 9F 98 80.
      const unsigned unit = ((b & 0x0F) << 12) | ((at(i + 1) & 0x3F) << 6) | (at(i + 2) & 0x3F);
      // A pair needs a high unit (below DC00) followed by a low one, with all six bytes within
      // length. Anything else becomes U+FFFD, including the lone low surrogates that stand for
      // stray file name bytes, so such a name cannot be recovered from the returned text.
      if (unit < 0xDC00 && i + 5 < length && at(i + 3) == 0xED && at(i + 4) >= 0xB0) {
        const unsigned low = ((at(i + 3) & 0x0F) << 12) | ((at(i + 4) & 0x3F) << 6) | (at(i + 5) & 0x3F);
        const unsigned cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
        i += 6;
      } else {
        out += "\xEF\xBF\xBD";  // a lone surrogate
        i += 3;
      }
      continue;
    }
    out += static_cast<char>(b);
    ++i;
  }
  // Other bytes were copied unchecked, so the whole result is validated once at the end.
  return velutra::is_valid_utf8(out) ? out : velutra::repair_utf8(out);
}

// `obj` must not be null; Obj::str() checks that before calling.
std::string from_tcl_text(Tcl_Obj* obj) {
  int length = 0;
  const char* bytes = Tcl_GetStringFromObj(obj, &length);
  return from_tcl_text(bytes, static_cast<std::size_t>(length));
}

// ---- Obj ----

Obj::Obj(Tcl_Obj* obj) : obj_(obj) {
  // A freshly made Tcl object has a count of zero, so this makes the Obj its only owner; an object
  // already held elsewhere just gains one more holder.
  if (obj_) Tcl_IncrRefCount(obj_);
}

Obj::Obj(std::string_view text) {
  const std::string tcl = to_tcl_text(text);
  obj_ = Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size()));
  Tcl_IncrRefCount(obj_);
}

Obj::Obj(int value) : Obj(Tcl_NewIntObj(value)) {}
Obj::Obj(long value) : Obj(Tcl_NewWideIntObj(value)) {}
Obj::Obj(long long value) : Obj(Tcl_NewWideIntObj(value)) {}
Obj::Obj(double value) : Obj(Tcl_NewDoubleObj(value)) {}

Obj Obj::list(const std::vector<Obj>& items) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  // The list takes its own reference to each element, so `items` may go afterwards. Every item
  // must hold an object, as a default-constructed Obj would pass null.
  for (const Obj& item : items) Tcl_ListObjAppendElement(nullptr, list, item.get());
  return Obj(list);
}

Obj Obj::list(std::initializer_list<Obj> items) {
  return list(std::vector<Obj>(items));
}

Obj Obj::list_of(const std::vector<std::string>& items) {
  Tcl_Obj* list = Tcl_NewListObj(0, nullptr);
  for (const std::string& item : items) {
    Obj word(item);
    Tcl_ListObjAppendElement(nullptr, list, word.get());
  }
  return Obj(list);
}

Obj::Obj(const Obj& other) : obj_(other.obj_) {
  if (obj_) Tcl_IncrRefCount(obj_);
}

Obj::Obj(Obj&& other) noexcept : obj_(std::exchange(other.obj_, nullptr)) {}

// `other` is already a copy or a moved value, so after the swap its destructor drops the old
// reference, and self-assignment needs no check.
Obj& Obj::operator=(Obj other) noexcept {
  std::swap(obj_, other.obj_);
  return *this;
}

Obj::~Obj() {
  if (obj_) Tcl_DecrRefCount(obj_);
}

std::string Obj::str() const { return obj_ ? from_tcl_text(obj_) : std::string(); }

// ---- Interp ----

struct Interp::Registration {
  Callback callback;
  std::string on_exception;
};

Interp::Interp(const std::string& window_class) {
  // A local static is initialised once per process. Tcl_FindExecutable sets up Tcl's encodings, so
  // it comes before the system encoding is changed, and both come before the first interpreter is
  // created.
  static const bool found = [] {
    Tcl_FindExecutable(nullptr);
    use_file_name_encoding();
    return true;
  }();
  (void)found;
  interp_ = Tcl_CreateInterp();
  if (!window_class.empty()) {
    // Tk_Init reads its options from the variable argv; its class would be
    // the name with all but the first letter lowered, so the class is set
    // on its own below.
    std::string name = window_class;
    for (char& c : name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    Obj argv = Obj::list({"-name", name});
    Tcl_SetVar2Ex(interp_, "argv", nullptr, argv.get(), TCL_GLOBAL_ONLY);
  }
  if (Tcl_Init(interp_) != TCL_OK || Tk_Init(interp_) != TCL_OK) {
    // The message is copied before the interpreter that holds it is deleted. A constructor that
    // throws never gets its destructor run, so the deletion has to happen here.
    std::string message = Tcl_GetStringResult(interp_);
    Tcl_DeleteInterp(interp_);
    throw TclError(message);
  }
  // Before any widget exists, so every option lookup sees the class; Tk also
  // writes it into the main window's WM_CLASS property.
  if (!window_class.empty()) Tk_SetClass(Tk_MainWindow(interp_), window_class.c_str());
}

Interp::~Interp() {
  // From here the handles of its commands let go of nothing: the commands go
  // with the interpreter.
  alive_.reset();
  if (!Tcl_InterpDeleted(interp_)) {
    // Destroy the windows first, so that no handler runs on a half-gone object.
    Tcl_Obj* words[] = {Tcl_NewStringObj("destroy", -1), Tcl_NewStringObj(".", -1)};
    for (Tcl_Obj* w : words) Tcl_IncrRefCount(w);
    // Evaluated directly, with the result ignored, because call() throws on a Tcl error and a
    // destructor must not. Members such as traces_ are destroyed only after this body, so change
    // handlers still have their storage while windows close.
    Tcl_EvalObjv(interp_, 2, words, TCL_EVAL_GLOBAL);
    for (Tcl_Obj* w : words) Tcl_DecrRefCount(w);
    Tcl_DeleteInterp(interp_);
  }
}

// The pointers in objv are borrowed from `words`, which must stay alive during the call and hold
// no empty Obj.
Obj Interp::call_obj(const std::vector<Obj>& words) {
  std::vector<Tcl_Obj*> objv;
  objv.reserve(words.size());
  for (const Obj& w : words) objv.push_back(w.get());
  const int code = Tcl_EvalObjv(interp_, static_cast<int>(objv.size()), objv.data(), TCL_EVAL_GLOBAL);
  // Takes a reference before the reset, which drops the interpreter's own and could otherwise free
  // the result.
  Obj result(Tcl_GetObjResult(interp_));
  Tcl_ResetResult(interp_);
  if (code != TCL_OK) throw TclError(result.str());
  return result;
}

std::string Interp::call(const std::vector<Obj>& words) { return call_obj(words).str(); }

std::string Interp::call(std::initializer_list<Obj> words) {
  return call(std::vector<Obj>(words));
}

// Only TclError becomes false; any other exception still reaches the caller.
bool Interp::try_call(const std::vector<Obj>& words) {
  try {
    call_obj(words);
    return true;
  } catch (const TclError&) {
    return false;
  }
}

// Runs the Registration passed as `data` with the words after the command word. It returns TCL_OK
// even after an exception, so the calling script sees on_exception as an ordinary result.
int Interp::dispatch(ClientData data, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
  auto* reg = static_cast<Registration*>(data);
  std::string result;
  try {
    Args args;
    args.reserve(objc > 0 ? static_cast<std::size_t>(objc - 1) : 0);
    for (int i = 1; i < objc; ++i) args.push_back(from_tcl_text(objv[i]));
    result = reg->callback(args);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VelutraDesk: internal error in a handler: %s\n", e.what());
    result = reg->on_exception;
  } catch (...) {
    std::fprintf(stderr, "VelutraDesk: internal error in a handler\n");
    result = reg->on_exception;
  }
  const std::string tcl = to_tcl_text(result);
  Tcl_SetObjResult(interp, Tcl_NewStringObj(tcl.data(), static_cast<int>(tcl.size())));
  return TCL_OK;
}

// Tcl calls this when the command is deleted, whether through its handle or along with the
// interpreter, so the Registration is freed in one place.
void Interp::release(ClientData data) { delete static_cast<Registration*>(data); }

Command Interp::command(Callback callback, std::string on_exception) {
  std::string name = "::velutra::cb" + std::to_string(++next_id_);
  if (next_id_ == 1) call({"namespace", "eval", "::velutra", ""});
  auto* reg = new Registration{std::move(callback), std::move(on_exception)};
  // From here the interpreter owns `reg` and frees it through release().
  Tcl_CreateObjCommand(interp_, name.c_str(), &Interp::dispatch, reg, &Interp::release);
  return Command(alive_, std::move(name));
}

void Interp::remove_command(const std::string& name) {
  if (!Tcl_InterpDeleted(interp_)) Tcl_DeleteCommand(interp_, name.c_str());
}

void Interp::bind(const std::string& tag, const std::string& event, const std::vector<Obj>& command,
                  bool then_break) {
  // The command's words as one well-formed list: whatever they hold, the
  // script runs exactly that command.
  std::string script = Obj::list(command).str();
  if (then_break) script += "\nbreak";
  call({"bind", tag, event, script});
}

// ---- Command ----

Command::Command(Command&& other) noexcept
    : interp_(std::move(other.interp_)), name_(std::move(other.name_)) {
  // A moved-from string has unspecified content, so it is cleared to make the source's later
  // reset() do nothing.
  other.interp_.reset();
  other.name_.clear();
}

Command& Command::operator=(Command&& other) noexcept {
  // Without this check, moving a handle onto itself would remove its own command.
  if (this != &other) {
    reset();
    interp_ = std::move(other.interp_);
    name_ = std::move(other.name_);
    other.interp_.reset();
    other.name_.clear();
  }
  return *this;
}

Command::~Command() { reset(); }

void Command::reset() {
  // The lock fails once ~Interp has reset alive_, and the name is empty for a default, moved-from
  // or already reset handle; in those cases nothing is removed.
  if (const std::shared_ptr<Interp* const> interp = interp_.lock(); interp && !name_.empty()) {
    (*interp)->remove_command(name_);
  }
  interp_.reset();
  name_.clear();
}

namespace {
char* on_variable_write(ClientData data, Tcl_Interp*, const char*, const char*, int flags) {
  if (flags & TCL_INTERP_DESTROYED) return nullptr;
  try {
    (*static_cast<std::function<void()>*>(data))();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "VelutraDesk: internal error in a change handler: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "VelutraDesk: internal error in a change handler\n");
  }
  // Null tells Tcl the write succeeded; a string here would be reported to the writer as an error.
  return nullptr;
}
}  // namespace

void Interp::trace_write(const std::string& name, std::function<void()> on_write) {
  // Tcl keeps the raw address of the function, so each sits in its own allocation, which stays put
  // when the vector grows. Entries remain until the Interp is destroyed.
  traces_.push_back(std::make_unique<std::function<void()>>(std::move(on_write)));
  Tcl_TraceVar2(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY | TCL_TRACE_WRITES,
                &on_variable_write, traces_.back().get());
}

// Write traces on the variable run before this returns, so handlers given to trace_write see the
// new value during the call.
void Interp::set_var(const std::string& name, const Obj& value) {
  if (!Tcl_SetVar2Ex(interp_, name.c_str(), nullptr, value.get(), TCL_GLOBAL_ONLY | TCL_LEAVE_ERR_MSG)) {
    std::string message = Tcl_GetStringResult(interp_);
    Tcl_ResetResult(interp_);
    throw TclError(message);
  }
}

// An unset variable reads as an empty string, the same as one that holds empty text.
std::string Interp::get_var(const std::string& name) {
  Tcl_Obj* value = Tcl_GetVar2Ex(interp_, name.c_str(), nullptr, TCL_GLOBAL_ONLY);
  return value ? from_tcl_text(value) : std::string();
}

void Interp::update_idletasks() { call({"update", "idletasks"}); }
void Interp::update() { call({"update"}); }

double Interp::screen_scale() {
  const Obj result = call_obj({"tk", "scaling"});
  double points = 0;
  // Written as !(points > 0) so that NaN is refused along with zero and negative values.
  if (Tcl_GetDoubleFromObj(interp_, result.get(), &points) != TCL_OK || !(points > 0)) {
    Tcl_ResetResult(interp_);
    return 1.0;
  }
  // At 120 dpi, points is about 1.667, giving 1.25; at 72 dpi it is 1, giving 0.75, which is
  // raised to 1.
  return std::max(1.0, std::round(points / (96.0 / 72.0) * 4.0) / 4.0);
}

int Interp::scaled(int pixels_at_96_dpi) {
  // Halves round away from zero: 5 at scale 1.5 is 7.5 and gives 8. The scale is asked of Tk on
  // each call.
  return static_cast<int>(std::lround(pixels_at_96_dpi * screen_scale()));
}

std::vector<int> Interp::text_widths(const Obj& font, const std::vector<std::string_view>& texts) {
  Tk_Font tk_font = Tk_AllocFontFromObj(interp_, Tk_MainWindow(interp_), font.get());
  if (!tk_font) {
    std::string message = Tcl_GetStringResult(interp_);
    Tcl_ResetResult(interp_);
    throw TclError(message);
  }
  std::vector<int> widths;
  widths.reserve(texts.size());
  for (const std::string_view text : texts) {
    const std::string tcl = to_tcl_text(text);
    widths.push_back(Tk_TextWidth(tk_font, tcl.data(), static_cast<int>(tcl.size())));
  }
  // Pairs with Tk_AllocFontFromObj, which counts uses of the font.
  Tk_FreeFont(tk_font);
  return widths;
}

std::string Interp::to_native(const std::string& utf8) const {
  const std::string tcl = to_tcl_text(utf8);
  Tcl_DString ds;
  // A null encoding means the system encoding. The call initialises `ds` itself, and its bytes are
  // copied out before it is freed.
  Tcl_UtfToExternalDString(nullptr, tcl.data(), static_cast<int>(tcl.size()), &ds);
  std::string native(Tcl_DStringValue(&ds), static_cast<std::size_t>(Tcl_DStringLength(&ds)));
  Tcl_DStringFree(&ds);
  return native;
}

std::vector<std::string> split_list(Interp& interp, const std::string& list) {
  Obj obj(list);
  int count = 0;
  Tcl_Obj** items = nullptr;
  // `items` points into storage owned by `obj`, which must outlive the loop below. "a {b c}" gives
  // "a" and "b c"; an unbalanced brace throws TclError.
  if (Tcl_ListObjGetElements(interp.raw(), obj.get(), &count, &items) != TCL_OK) {
    std::string message = Tcl_GetStringResult(interp.raw());
    Tcl_ResetResult(interp.raw());
    throw TclError(message);
  }
  std::vector<std::string> out;
  out.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) out.push_back(from_tcl_text(items[i]));
  return out;
}

}  // namespace tk
