#include "output/planned_outputs.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "input/cards.hpp"
#include "listing/files.hpp"
#include "listing/replacement.hpp"
#include "listing/sink.hpp"
#include "output/csv_tables.hpp"

namespace zav {

namespace {

namespace fs = std::filesystem;

// The fields of a card image after its mnemonic, as the card reader splits
// them: blanks and commas separate, "!" ends the card.
std::vector<std::string> fieldsOf(const std::array<char, kCardColumns>& rec) {
  std::vector<std::string> out;
  bool open = false;
  for (std::size_t col = 2; col < rec.size(); ++col) {
    const char c = rec[col];
    if (c == ' ' || c == ',' || c == '!') {
      open = false;
      if (c == '!') break;
      continue;
    }
    if (!open) out.emplace_back();
    open = true;
    out.back() += c;
  }
  return out;
}

// The NGF file a WG card names: the first of its integer fields (four)
// that does not start with 0 or 1, else the default name.
std::string ngfName(const std::vector<std::string>& fields) {
  for (std::size_t i = 0; i < fields.size() && i < 4; ++i) {
    if (fields[i][0] != '0' && fields[i][0] != '1') return fields[i];
  }
  return "NGF2D.ZAV";
}

int integerField(const std::vector<std::string>& fields, std::size_t i) {
  if (i >= fields.size()) return 0;
  try {
    return std::stoi(fields[i]);
  } catch (const std::exception&) {
    return 0;  // the card reader refuses the card when the run reaches it
  }
}

// Tries to make a file in `folder` (made first when missing): "" or why not.
std::string tryFolder(const std::string& folder) {
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) return "cannot make the folder " + folder + ": " + ec.message();
  }
  ReplacementFile probe;
  int err = 0;
  if (!probe.open((fs::path(folder) / "probe").string(), err)) {
    return "cannot write in the folder " + folder + ": " + systemReason(err);
  }
  return {};
}

// Books the side file `name`, and tries to make it: "" or why not.
std::string bookFile(OpenFiles& files, const std::string& name, const char* what) {
  std::string reason;
  if (!files.reserve(name, what, reason)) return "cannot write " + name + ": " + reason;
  struct stat s {};
  if (::stat(name.c_str(), &s) == 0 && S_ISDIR(s.st_mode)) return "cannot write " + name + ": " + systemReason(EISDIR);
  if (::stat(name.c_str(), &s) == 0 && !S_ISREG(s.st_mode)) return {};  // a device: written in place
  ReplacementFile probe;
  int err = 0;
  if (!probe.open(name, err)) return "cannot write " + name + ": " + systemReason(err);
  return {};
}

// The Touchstone file's checks that the deck alone decides.
std::string checkTouchstone(const RunOptions& o, const DeckPlan& plan) {
  bool voltage = false;
  const PlannedExcitation* incident = nullptr;
  int ports = -1;  // the one port count of every voltage-driven execution, -2 when they differ
  for (const PlannedExcitation& e : plan.excitations) {
    if (e.ports > 0) {
      voltage = true;
      ports = ports == -1 || ports == e.ports ? e.ports : -2;
    } else if (e.incident && incident == nullptr) {
      incident = &e;
    }
  }
  if (!voltage && incident != nullptr) {
    return "--touchstone needs a voltage source (EX type 0 or 5): the deck's excitation is a plane wave or a "
           "current source (EX card on line " +
           std::to_string(incident->ex_line) + ")";
  }
  const int named = touchstonePorts(o.touchstone_file);
  if (named > 0 && ports > 0 && named != ports) {
    return "--touchstone " + o.touchstone_file + " names a file of " + std::to_string(named) + " port" +
           (named == 1 ? "" : "s") + ", but the deck's voltage sources are " + std::to_string(ports) +
           " ports: name it .s" + std::to_string(ports) + "p";
  }
  return {};
}

}  // namespace

DeckPlan planOf(std::string_view deck) {
  DeckPlan plan;
  std::istringstream in{std::string(deck)};
  std::array<char, kCardColumns> rec{};
  // The EX cards of the set in force: a set goes on while EX, PT, PQ and PL
  // cards follow each other; any other card ends it.
  bool inSet = false;
  PlannedExcitation set;
  for (int line = 1; readCardImage(in, rec); ++line) {
    upcase(rec.data(), rec.data(), kCardColumns);
    const std::string m(rec.data(), 2);
    const std::vector<std::string> fields = fieldsOf(rec);
    if (m == "WG") plan.ngf.push_back({line, ngfName(fields)});
    if (m == "PL") plan.plots = true;
    if (m == "EX") {
      if (!inSet) set = PlannedExcitation{};
      inSet = true;
      const int type = integerField(fields, 0);
      set.ex_line = line;
      if (type == 0 || type == 5 || type < 0) {
        ++set.ports;
        set.incident = false;
      } else {
        set.ports = 0;
        set.incident = true;
      }
      continue;
    }
    if (m == "PT" || m == "PQ" || m == "PL") continue;
    inSet = false;
    if (m == "XQ" || m == "NE" || m == "NH" || m == "RP") {
      PlannedExcitation e = set;
      e.line = line;
      plan.excitations.push_back(e);
    }
    if (m == "NX") set = PlannedExcitation{};
  }
  return plan;
}

int touchstonePorts(const std::string& name) {
  const std::string ext = fs::path(name).extension().string();
  if (ext.size() < 4 || (ext[1] != 's' && ext[1] != 'S') || (ext.back() != 'p' && ext.back() != 'P')) return 0;
  int n = 0;
  for (std::size_t i = 2; i + 1 < ext.size(); ++i) {
    if (ext[i] < '0' || ext[i] > '9' || n > 100000) return 0;
    n = n * 10 + (ext[i] - '0');
  }
  return n;
}

std::string bookOutputs(OpenFiles& files, const RunOptions& o, std::string_view deck) {
  const DeckPlan plan = planOf(deck);
  std::string reason;
  for (const PlannedNgf& n : plan.ngf) {
    if (!files.reserve(n.name, "NGF file", reason)) {
      return "cannot write the NGF file " + n.name + " of the WG card on line " + std::to_string(n.line) + ": " +
             reason;
    }
  }
  if (plan.plots && !files.reserve("PLTDAT.ZAV", "plot file", reason)) {
    return "cannot write the plot file PLTDAT.ZAV of the PL card: " + reason;
  }
  if (!o.json_file.empty()) {
    if (std::string r = bookFile(files, o.json_file, "JSON file"); !r.empty()) return r;
  }
  if (!o.html_file.empty()) {
    if (std::string r = bookFile(files, o.html_file, "HTML report"); !r.empty()) return r;
  }
  if (!o.touchstone_file.empty()) {
    if (std::string r = checkTouchstone(o, plan); !r.empty()) return r;
    if (std::string r = bookFile(files, o.touchstone_file, "Touchstone file"); !r.empty()) return r;
  }
  if (!o.csv_dir.empty()) {
    if (std::string r = tryFolder(o.csv_dir); !r.empty()) return r;
    for (const char* table : kCsvTableNames) {
      const std::string name = (fs::path(o.csv_dir) / table).string();
      if (!files.reserve(name, "CSV file", reason)) return "cannot write " + name + ": " + reason;
    }
  }
  if (!o.plot_dir.empty()) {
    if (std::string r = tryFolder(o.plot_dir); !r.empty()) return r;
  }
  return {};
}

}  // namespace zav
