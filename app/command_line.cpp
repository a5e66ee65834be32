// The command line of zav2d: the option table, its --help text and man page.
#include "command_line.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Checked before a name is added, so the third file name is the one refused.
constexpr std::size_t kMaxNames = 2;  // DECK and LISTING

// A whole number lo..hi written in digits only (at most 10 of them); -1 for
// anything else.
int wholeNumber(std::string_view text, int lo, int hi) {
  // The length limit keeps n far inside long long: ten digits reach 9999999999 at most. A value
  // just over the int range, such as 2147483648, is therefore caught by the range test below and
  // never wraps. Leading zeros count towards the ten.
  if (text.empty() || text.size() > 10) return -1;
  long long n = 0;
  for (const char c : text) {
    // A sign, a space, a decimal point or an exponent fails here, so "+4" and "1e6" are refused.
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  // The range is tested before the cast, which therefore cannot lose digits. Callers pass a lo of
  // 1, so -1 cannot be mistaken for a good value and they need only test for > 0.
  return n >= lo && n <= hi ? static_cast<int>(n) : -1;
}

// The largest capacity of the matrix area: the storage plan counts entries
// in 32-bit integers (2,147,483,647 entries are 34 GB).
constexpr int kMaxCore = std::numeric_limits<int>::max();

// One command-line option, given as --name VALUE, --name=VALUE or, with a
// letter, -L VALUE. `argument` names the value (null for an option without
// one); `store` keeps the value in the command line and returns what is
// wrong with it (empty when it is good). The help text may hold several
// lines.
struct Option {
  const char* name;
  char letter;  // 0: no short form
  // Null or not also decides the parsing: readCommandLine takes the following argument as the
  // value only when this is set, and refuses --name=VALUE when it is null.
  const char* argument;
  const char* help;
  // A plain function pointer, so the lambdas in the table must not capture anything. The returned
  // text is set between the option's name and ", got VALUE", so it has to read on from the name,
  // as in "needs a directory".
  std::string (*store)(CommandLine& cl, std::string_view value);
};

// The options, one row each; --help lists them in this order.
const Option kOptions[] = {
    {"--threads", 0, "N",
     "run the fill, the factorization, the patterns and\nthe near fields on N threads (1 to 256; default: the\ncores this process may use); the listing is the same\nfor every N",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // A bad value leaves -1 here, but the text returned below makes readCommandLine fail, and
       // main then ends with status 2 before any run uses it.
       cl.run.threads = wholeNumber(v, 1, kMaxThreads);
       cl.threads_given = true;
       return cl.run.threads > 0 ? "" : "needs a number of threads from 1 to 256";
     }},
    {"--core", 0, "N",
     "hold up to N complex matrix entries in memory (16 bytes\neach; default: four fifths of the memory this process\n"
     "may take, less 512 MiB, shared among the --jobs\nworkers, at least 56250000); a larger matrix is kept\n"
     "in blocks on matrix files. --core 56250000 (7500 x\n7500) gives the classic capacity",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // Together with core_given, this keeps runCommandLine from putting the capacity worked out
       // from the available memory in its place.
       cl.run.core = wholeNumber(v, 1, kMaxCore);
       cl.run.core_given = true;
       return cl.run.core > 0 ? "" : "needs a number of matrix entries from 1 to 2147483647";
     }},
    {"--scratch", 0, "DIR",
     "put the matrix files in DIR (default: TMPDIR, else\n/tmp); they are removed when the run ends",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // With an error_code, a path that cannot be examined makes is_directory return false
       // instead of throwing, so it gets the same refusal as a plain file.
       std::error_code ec;
       if (v.empty() || !std::filesystem::is_directory(std::filesystem::path(v), ec)) return "needs a directory";
       cl.run.scratch = std::string(v);
       return "";
     }},
    {"--jobs", 0, "N",
     "solve the frequencies of each sweep with N workers\n(1 to 256, default 1); the cores are shared out among\nthem unless --threads is given; the listing is the same",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // Must be positive: runCommandLine divides the usable cores by it. With 16 cores and --jobs
       // 4, each worker gets 4 threads unless --threads is given.
       cl.run.jobs = wholeNumber(v, 1, kMaxThreads);
       return cl.run.jobs > 0 ? "" : "needs a number of workers from 1 to 256";
     }},
#ifdef ZAV_MPI
    {"--balance", 0, "RULE",
     "how the ranks of an MPI run share the frequencies out:\nstatic (default; frequency k to rank k mod P) or dynamic\n(rank 0 hands each to the first rank free, solving none)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // The flag is simply set again each time, so the last --balance on the line counts.
       cl.dynamic_balance = v == "dynamic";
       return v == "static" || v == "dynamic" ? "" : "needs static or dynamic";
     }},
    {"--distribute", 0, "WHAT",
     "what the ranks of an MPI run share out: sweep (default;\nthe frequencies, as --balance says, each rank holding\nits own matrix) or matrix (every matrix held in blocks\nover all ranks, each rank filling its own blocks, and\nfactored and solved together with ScaLAPACK; the\nfrequencies one after the other). With matrix the\nranks on one machine share its cores and memory out",
     [](CommandLine& cl, std::string_view v) -> std::string {
       cl.distribute_matrix = v == "matrix";
       return v == "sweep" || v == "matrix" ? "" : "needs sweep or matrix";
     }},
    {"--grid", 0, "RxC",
     "with --distribute matrix, the ranks as a grid of R rows\nand C columns (R x C must be the number of ranks;\ndefault: as square as the number allows, R <= C)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       const std::size_t x = v.find('x');
       if (x != std::string_view::npos) {
         cl.grid_rows = wholeNumber(v.substr(0, x), 1, 1 << 20);
         cl.grid_cols = wholeNumber(v.substr(x + 1), 1, 1 << 20);
       }
       return cl.grid_rows > 0 && cl.grid_cols > 0 ? "" : "needs ROWSxCOLUMNS, such as 2x3";
     }},
#endif
    {"--json", 0, "FILE",
     "write every result record of the run to FILE as one JSON\ndocument (see docs/results-json.md)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // Only the name is kept at this point; nothing is opened or created while the command line
       // is being read.
       cl.run.json_file = v;
       return v.empty() ? "needs a file name" : "";
     }},
    {"--csv", 0, "DIR",
     "write CSV tables in the folder DIR (made if missing):\ncurrents.csv, impedance.csv, power_budget.csv,\npatterns.csv, near_electric_fields.csv,\nnear_magnetic_fields.csv, ground_fields.csv; a table the\nrun has no rows for is not written",
     [](CommandLine& cl, std::string_view v) -> std::string {
       cl.run.csv_dir = v;
       return v.empty() ? "needs a folder name" : "";
     }},
    {"--plot", 0, "DIR",
     "draw SVG pictures in the folder DIR (made if missing):\nstructure.svg (three views), pattern_N.svg (each pattern\nthat is one cut) and, for each sweep, impedance.svg,\nswr.svg and smith.svg at --z0 (_N after the name when\nseveral structures or sweeps have pictures)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       cl.run.plot_dir = v;
       return v.empty() ? "needs a folder name" : "";
     }},
    {"--html", 0, "FILE",
     "write the HTML report to FILE: one page, needing nothing\nelse, with the structure and its currents in 3D, the\npatterns, the sweep's charts and the tables",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // Asked before the name is stored, so a build without the report refuses the option at once
       // rather than after a long run.
       if (!zav::htmlReportAvailable()) {
         return "is not available: this build has no HTML report (web/node_modules was missing when it was "
                "configured; scripts/deps fetches it)";
       }
       cl.run.html_file = v;
       return v.empty() ? "needs a file name" : "";
     }},
    {"--touchstone", 0, "FILE",
     "write the S parameters of the voltage sources (the ports)\nover the run's first sweep with voltage sources to FILE,\nTouchstone 1.1 (.s1p for one source, .sNp for N)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       cl.run.touchstone_file = v;
       return v.empty() ? "needs a file name" : "";
     }},
    {"--z0", 0, "OHMS", "reference impedance of the Touchstone file and the SWR\npicture (default 50)",
     [](CommandLine& cl, std::string_view v) -> std::string {
       // strtod needs a terminated string, which a string_view does not promise; the copy provides
       // one.
       const std::string text(v);
       char* end = nullptr;
       const double z0 = std::strtod(text.c_str(), &end);
       // The end pointer must reach the end of the text, so "50ohm" is refused after its first two
       // characters. Writing !(z0 > 0.0) instead of z0 <= 0.0 also catches NaN, and isfinite
       // catches "inf" and overflowing input such as 1e999.
       if (text.empty() || end != text.c_str() + text.size() || !(z0 > 0.0) || !std::isfinite(z0)) {
         return "needs a positive number of ohms";
       }
       cl.run.z0 = z0;
       return "";
     }},
    {"--quiet", 'q', nullptr,
     "no warnings and no progress on the error stream (the\nwarnings are still counted and in the --json document)",
     [](CommandLine& cl, std::string_view) -> std::string {
       cl.run.quiet = true;
       return "";
     }},
    {"--progress", 0, nullptr,
     "progress as plain lines on the error stream, one per\nfrequency step (for logs; on a terminal one line is\nrewritten in place without it)",
     [](CommandLine& cl, std::string_view) -> std::string {
       cl.progress_lines = true;
       return "";
     }},
    {"--help", 'h', nullptr, "list the usage and the options",
     [](CommandLine& cl, std::string_view) -> std::string {
       cl.help = true;
       return "";
     }},
    {"--version", 'V', nullptr, "print the version and the compiler of the build",
     [](CommandLine& cl, std::string_view) -> std::string {
       cl.version = true;
       return "";
     }},
};

// The pieces of the --help text and of the man page.
const char* const kSynopsis[] = {"zav2d [OPTIONS] [DECK [LISTING]]", "zav2d --help | --version"};
// Ends with a newline on purpose: manPage puts the next .SH request straight after it, and a
// request counts only at the start of a line. In usage the extra newline makes the blank line.
const char* const kDescription =
    "Runs the card deck DECK and writes its run listing to LISTING (created or\n"
    "replaced). A name that is missing or cannot be opened is asked for on the\n"
    "console. A PL card writes PLTDAT.ZAV in the working directory. A normal end\n"
    "prints one line on the console: the listing, the number of frequencies and\n"
    "of warnings, the run time. Segmentation warnings and the message of an error\n"
    "stop go to the error stream after \"zav2d:\".\n";
// Has no final newline, unlike the blocks of text around it; usage and manPage each add one.
const char* const kOptionsHeading = "Options (an option's value may also be given as --name=VALUE):";
const char* const kExitStatus =
    "Exit status: 0 normal end; 1 error stop (message in the listing and on the\n"
    "error stream), program fault, a side file that cannot be written, or end of\n"
    "console input at the deck prompt; 2 unknown or malformed option, or more\n"
    "than two file names.\n";

// Goes into the man page only; usage leaves it out.
const char* const kFiles =
    "PLTDAT.ZAV in the working directory: the plot-data file of a PL card. An NGF\n"
    "file named on a WG or GF card (upper-cased as the card: WG 0 base.ngf writes\n"
    "BASE.NGF; NGF2D.ZAV when no name is given). Matrix files of a matrix too large\n"
    "for memory, in the scratch folder, removed at the end. Every file is written\n"
    "under no name and takes its name only when it is complete.\n";
// Each example: the command, then what it does.
const char* const kExamples[][2] = {
    {"zav2d dipole.deck dipole.lst", "run a deck and write its listing"},
    {"zav2d --json yagi.json --csv yagi_csv --plot yagi_svg yagi.deck yagi.lst",
     "the same, with every result record, the CSV tables and the pictures"},
    {"zav2d --html yagi.html yagi.deck yagi.lst", "one self-contained page: structure, currents, patterns, charts"}};

// "-q, --quiet", "    --threads N": the option as --help shows it.
std::string optionHead(const Option& o) {
  // The four spaces are as wide as "-q, ", which lines up the long names in the --help text.
  // manPage cuts exactly four characters off again for options without a letter, so the two widths
  // must change together.
  return (o.letter != 0 ? std::string("-") + o.letter + ", " : std::string("    ")) + o.name +
         (o.argument != nullptr ? std::string(" ") + o.argument : "");
}

// Text for a man page: backslashes and minus signs escaped, no line
// starting with a control character.
std::string roff(std::string_view text) {
  std::string out;
  bool lineStart = true;
  for (const char c : text) {
    // "\&" is a zero-width character in roff. Without it, a text line beginning with a dot or an
    // apostrophe would be taken as a request and vanish from the page.
    if (lineStart && (c == '.' || c == '\'')) out += "\\&";
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      out += "\\-";
    } else {
      out += c;
    }
    // Judged by the input character, not by what was written to out. The beginning of the text
    // counts as a line start too.
    lineStart = c == '\n';
  }
  return out;
}

// The option of a long name ("--threads") or a letter ("-q"); null for none.
const Option* findOption(std::string_view given) {
  for (const Option& o : kOptions) {
    // The whole name must match; shortened names such as --thr are not found.
    if (given == o.name) return &o;
    // The size test means that letters cannot be joined: "-qh" is an unknown option, not -q and
    // -h.
    if (o.letter != 0 && given.size() == 2 && given[0] == '-' && given[1] == o.letter) return &o;
  }
  return nullptr;
}

// Returns false in every case, so that a caller can print the message and fail in one return
// statement.
bool refuse(const std::string& what) {
  std::fprintf(stderr, "zav2d: %s (zav2d --help lists the options)\n", what.c_str());
  return false;
}

}  // namespace

std::string usage() {
  std::string u = std::string("usage: ") + kSynopsis[0] + "\n       " + kSynopsis[1] + "\n\n" + kDescription + "\n" +
                  kOptionsHeading + "\n";
  constexpr std::size_t kHelpColumn = 20;
  for (const Option& o : kOptions) {
    std::string head = "  " + optionHead(o);
    // Pads to 18 characters, and the two spaces added next bring the help to column 20. "--threads
    // N" with its indent is 17 long and just fits. "--touchstone FILE" is 23 long, becomes 24, and
    // its first help line starts at column 26, while the lines after it return to column 20.
    head.resize(std::max(head.size() + 1, kHelpColumn - 2), ' ');
    u += head + "  ";
    for (const char* c = o.help; *c != '\0'; ++c) {
      u += *c;
      // The newlines inside a help text carry no indent of their own; it is added here, so the
      // table stays independent of kHelpColumn.
      if (*c == '\n') u += std::string(kHelpColumn, ' ');
    }
    u += '\n';
  }
  return u + "\n" + kExitStatus;
}

std::string manPage() {
  // ZAV_VERSION has to be a string literal macro, because it is joined to its neighbours by
  // literal concatenation.
  std::string m = ".TH ZAV2D 1 \"\" \"zav2d " ZAV_VERSION
                  "\" \"User Commands\"\n"
                  ".SH NAME\nzav2d \\- run an antenna and scatterer card deck, write its listing\n"
                  ".SH SYNOPSIS\n";
  // roff fills text into paragraphs, so without .br the two synopsis lines would run together.
  for (const char* s : kSynopsis) m += ".B " + roff(s) + "\n.br\n";
  m += ".SH DESCRIPTION\n" + roff(kDescription) + ".SH OPTIONS\n" + roff(kOptionsHeading) + "\n";
  for (const Option& o : kOptions) {
    std::string help = o.help;
    // The line breaks in the table suit the --help column; here roff breaks the lines itself. It
    // also leaves only the first character of the help at a line start.
    std::replace(help.begin(), help.end(), '\n', ' ');
    // .TP takes the next line as the tag and what follows as the indented body, so the head must
    // stay on one line. For --threads, substr(4) drops the blank place of the letter; for --quiet
    // the head is kept whole, "-q, --quiet".
    m += ".TP\n.B " + roff(optionHead(o).substr(o.letter != 0 ? 0 : 4)) + "\n" + roff(help) + "\n";
  }
  m += ".SH EXIT STATUS\n" + roff(kExitStatus) + ".SH FILES\n" + roff(kFiles) + ".SH EXAMPLES\n";
  for (const auto& e : kExamples) m += ".TP\n.B " + roff(e[0]) + "\n" + roff(e[1]) + "\n";
  m += ".SH SEE ALSO\nThe card reference cards.md, the listing guide listing.md and the JSON results document\n"
       "results-json.md, installed in the package's documentation folder (share/doc/zavoran).\n";
  return m;
}

// Works from left to right and stores each value as it is met, so cl is partly filled when this
// returns false and should not be used then. The first fault ends the reading.
bool readCommandLine(int argc, char** argv, CommandLine& cl) {
  bool optionsEnd = false;
  for (int i = 1; i < argc; ++i) {
    const std::string_view a(argv[i]);
    // A lone "-" and an empty argument are taken as file names. After "--", so is everything else,
    // which allows a deck whose name begins with a dash.
    if (optionsEnd || a.size() < 2 || a[0] != '-') {
      if (cl.names.size() == kMaxNames) {
        return refuse("too many arguments: " + std::string(a) + " (a deck and a listing at most)");
      }
      cl.names.emplace_back(a);
      continue;
    }
    if (a == "--") {
      optionsEnd = true;
      continue;
    }
    std::string_view given = a;
    // Kept apart from an empty string: "--json=" has a value, though an empty one, and must not
    // take the next argument instead.
    std::optional<std::string_view> inlineValue;
    // Only long options are split, at the first '=': "--json=a=b.json" gives the value "a=b.json",
    // while "-q=1" stays whole and is unknown.
    if (const std::size_t eq = a.find('='); a.substr(0, 2) == "--" && eq != std::string_view::npos) {
      given = a.substr(0, eq);
      inlineValue = a.substr(eq + 1);
    }
    const Option* o = findOption(given);
    if (o == nullptr) return refuse("unknown option " + std::string(a));
    // Refuses "--quiet=yes" instead of silently dropping the value.
    if (o->argument == nullptr && inlineValue) return refuse(std::string(o->name) + " takes no value");
    // A missing value is stored as an empty one, which every option with an
    // argument refuses.
    const bool hasValue = o->argument != nullptr && (inlineValue || i + 1 < argc);
    std::string_view value;
    if (inlineValue) {
      value = *inlineValue;
    } else if (hasValue) {
      // The next argument is taken whatever it looks like, so "--json --quiet" names a file
      // "--quiet". Advancing i keeps the loop from reading it a second time.
      value = argv[++i];
    }
    const std::string wrong = o->store(cl, value);
    if (!wrong.empty()) {
      // For example: "--threads needs a number of threads from 1 to 256, got 300". "nothing"
      // stands for an option at the very end of the line with no value.
      return refuse(std::string(o->name) + " " + wrong + ", got " + (hasValue ? std::string(value) : "nothing"));
    }
    // Stops at the first --help or --version, so a mistake after it goes unnoticed, while an
    // unknown option before it is still refused.
    if (cl.help || cl.version) return true;
  }
  return true;
}
