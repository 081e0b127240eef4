// The results view: after a successful run, the engine's summary goes into
// the results pane under a "RESULTS" title, above the blocks of earlier runs,
// and the results area is shown.
//
// The summary is taken hold of as soon as the engine has ended, through the
// results folder's descriptor: the file the engine said it wrote, checked
// to be that file, or (for an engine that does not say) the summary of the
// input's name, only when changed after the run started. Whatever replaces
// it afterwards under its name (another window's run on a file of the same
// name) is not what the pane shows. A large summary is read and shown a
// step at a time, the window answering between steps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <ostream>
#include <streambuf>

#include "app/gui.hpp"
#include "app/results_copy.hpp"
#include "app/results_layout.hpp"
#include "base/contract.hpp"
#include "base/results_folder.hpp"
#include "tk/events.hpp"

namespace velutra {

namespace {

// The console signs, as UTF-8 bytes.
constexpr const char* kFound = "\xE2\x9C\x85";              // U+2705
constexpr const char* kNotFound = "\xE2\x9A\xA0\xEF\xB8\x8F";  // U+26A0 U+FE0F
constexpr const char* kCross = "\xE2\x9D\x8C";              // U+274C

// Bytes read and shown between two turns of the event loop.
constexpr std::size_t kStep = std::size_t(256) << 10;

// Reads an open descriptor as a stream (it stays the caller's).
class FdBuffer : public std::streambuf {
 public:
  explicit FdBuffer(int fd) : fd_(fd) {}

 protected:
  int_type underflow() override {
    for (;;) {
      const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return traits_type::eof();
      setg(buffer_, buffer_, buffer_ + n);
      return traits_type::to_int_type(buffer_[0]);
    }
  }

 private:
  int fd_;
  char buffer_[1 << 16];
};

std::string local_time(long long ns) {
  const std::time_t seconds = static_cast<std::time_t>(ns / 1'000'000'000LL);
  std::tm tm {};
  localtime_r(&seconds, &tm);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &tm);
  return text;
}

// For an engine that does not report: the files of the run's set found by
// their names, those changed since `run_started` when it is given.
std::vector<contract::WrittenFile> files_found(const ResultsFolder& results, const std::string& input_file,
                                               std::optional<long long> run_started) {
  std::vector<contract::WrittenFile> files;
  for (const contract::RunFileRule& rule : contract::run_files) {
    const std::string file_name = contract::run_file_name(rule.kind, input_file);
    const std::optional<contract::FileIdentity> found = results.identity(file_name);
    if (!found || (run_started && found->changed_ns < *run_started)) continue;
    files.push_back({rule.kind, file_name, *found});
  }
  return files;
}

}  // namespace

TakenSummary::TakenSummary(TakenSummary&& other) noexcept
    : state(other.state), path(std::move(other.path)), something_there(other.something_there),
      error(std::move(other.error)), refusal(std::move(other.refusal)), run(std::move(other.run)),
      fd_(std::exchange(other.fd_, -1)) {}

TakenSummary& TakenSummary::operator=(TakenSummary&& other) noexcept {
  if (this != &other) {
    hold(std::exchange(other.fd_, -1));
    state = other.state;
    path = std::move(other.path);
    something_there = other.something_there;
    error = std::move(other.error);
    refusal = std::move(other.refusal);
    run = std::move(other.run);
  }
  return *this;
}

TakenSummary::~TakenSummary() { hold(-1); }

void TakenSummary::hold(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

TakenSummary GUI::take_summary(const EngineReport& report, std::optional<long long> run_started) {
  TakenSummary taken;
  const contract::WrittenFile* reported = report.folder ? report.file(contract::RunFile::summary) : nullptr;
  const std::string& input_file = input.filename;
  const std::string name = reported ? reported->name : contract::summary_file_name(input_file);
  const auto refuse = [&taken](std::string why) {
    taken.state = TakenSummary::State::refused;
    taken.refusal = std::move(why);
    return std::move(taken);
  };

  // The rule the engine followed before it wrote, applied again: the same
  // user in the same place comes to the same folder, opened the same safe way.
  auto opened = ResultsFolder::open(engine_folder);
  if (auto* problem = std::get_if<std::string>(&opened)) {
    taken.path = name;
    taken.error = *problem;
    if (report.folder) return refuse("the results folder cannot be opened: " + *problem);
    return taken;
  }
  auto results = std::make_shared<const ResultsFolder>(std::move(std::get<ResultsFolder>(opened)));
  taken.path = results->path() + "/" + name;
  taken.run.folder = results->path();
  taken.run.results = results;
  taken.something_there = results->identity(name).has_value();
  if (report.folder) {
    const contract::ReportedFolder here = results->reported();
    if (here.device != report.folder->device || here.inode != report.folder->inode) {
      return refuse("the results folder " + results->path() + " is not the folder the engine wrote into");
    }
    if (!reported) return refuse("the engine did not say that it wrote a summary");
  }

  auto file = results->open_regular(name);
  if (auto* why = std::get_if<std::string>(&file)) {
    taken.error = *why;
    if (!taken.something_there && !reported) return taken;  // as an engine of old left it: nothing there
    if (!taken.something_there) return refuse(name + " is gone from " + results->path());
    return refuse(name + " cannot be read: " + *why);
  }
  ResultsFolder::OpenedFile& summary = std::get<ResultsFolder::OpenedFile>(file);
  const contract::FileIdentity id = summary.identity;
  taken.hold(summary.fd.release());
  if (reported && id != reported->identity) {
    return refuse(name + " has been changed since the engine wrote it (a later run on a file of the same name?)");
  }
  if (!reported && run_started && id.changed_ns < *run_started) {
    return refuse(name + " in " + results->path() + " was not written by this run: it was last changed on " +
                  local_time(id.changed_ns) + ", before the run started");
  }
  taken.state = TakenSummary::State::opened;
  taken.run.files = reported ? report.files : files_found(*results, input_file, run_started);
  return taken;
}

void GUI::show_results(const std::string& engine, std::string_view standard_error,
                       std::uint64_t standard_error_dropped) {
  TakenSummary taken = take_summary({}, std::nullopt);
  if (taken.state == TakenSummary::State::refused) {
    desktop->show_error(interp, "The results of this run are not shown: " + taken.refusal + ".");
    return;
  }
  show_taken(taken, engine, standard_error, standard_error_dropped);
}

bool GUI::show_taken(TakenSummary& taken, const std::string& engine, std::string_view standard_error,
                     std::uint64_t standard_error_dropped) {
  using tk::Obj;
  // In this order: where two tags set the same option the later one wins,
  // so green text stays green inside the black `normal` lines.
  resultado_widget.call({"tag", "configure", "titulo1", "-font", Obj::list({"Purisa", 14, "bold"}),
                         "-justify", "center"});
  resultado_widget.call({"tag", "configure", "normal", "-foreground", "black", "-font",
                         Obj::list({"Purisa", 12}), "-justify", "left"});
  resultado_widget.call({"tag", "configure", "subrayado", "-underline", 1});
  resultado_widget.call({"tag", "configure", "verde", "-foreground", "green"});

  const auto place = [this](const PaneInsert& insert) { pane_insert(insert.index, insert.text, insert.tags); };
  place(results_title());

  *console << (taken.something_there ? kFound : kNotFound)
           << (taken.something_there ? " Summary file found: " : " Summary file not found: ") << taken.path << '\n';

  bool closed = false;
  if (taken.state == TakenSummary::State::opened) {
    closed = read_into_pane(taken, place);
    if (taken.state != TakenSummary::State::opened) {
      *console << "Error al ejecutar " << engine << ": " << taken.error << '\n' << "Salida de error: ";
      // Only the end of standard error is kept; say how much came before it.
      if (standard_error_dropped > 0) *console << "[" << standard_error_dropped << " bytes omitidos] ";
      write_repaired_utf8(*console, standard_error);
      *console << '\n';
    } else {
      shown_run_ = std::move(taken.run);
    }
  } else {
    *console << kCross << " ERROR: No se pudo abrir el archivo " << taken.path << '\n';
  }
  console->flush();
  if (closed) return true;
  interp.update_idletasks();

  frame_borde4.grid_show();
  show_pane_top();
  update_pane_menu();
  update_min_size();
  return false;
}

bool GUI::read_into_pane(TakenSummary& taken, const PlaceLine& place) {
  FdBuffer buffer(taken.fd());
  std::istream in(&buffer);
  SummaryReader reader(in);
  InsertBatch batch(place);
  bool close = false;
  {
    const tk::EscapeAndClose keys(interp, [&reader] { reader.stop(); }, [&close] { close = true; });
    while (reader.step([&batch](const PaneInsert& insert) { batch.add(insert); }, kStep)) {
      batch.flush();
      if (!frame_borde4.is_gridded()) {
        frame_borde4.grid_show();
        show_pane_top();
      }
      tk::process_pending_events();
      if (close) break;
    }
    batch.flush();
  }
  if (close) {
    desktop->end_program(interp, 0);
    return true;
  }
  const SummaryRead& read = reader.read();
  if (const std::optional<PaneInsert> note = changes_note(read, kMaxSummaryLine, taken.path)) place(*note);
  if (read.outcome != SummaryRead::Outcome::complete) {
    taken.state = TakenSummary::State::missing;
    taken.error = read.error;
  }
  return false;
}

}  // namespace velutra
