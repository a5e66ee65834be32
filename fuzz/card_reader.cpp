// Fuzz target: the card reader over any input read as a deck.
//
// The cards are read as the run reads them: readgm until a GE card, then
// readmn until NX (back to readgm) or the end of the input; the mnemonics
// and values are not acted on. A card error must end with its two listing
// lines and the stop text "CARD ERROR"; anything else escaping the reader
// (an exception, a sanitizer report) is a finding.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_state.hpp"
#include "input/cards.hpp"
#include "listing/stop.hpp"

namespace {

[[noreturn]] void finding(const char* what) {
  std::fprintf(stderr, "card_reader: %s\n", what);
  std::abort();
}

bool startsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The reader touches only its own record, the NGF file name and the
  // streams: one State serves every input, with those made afresh.
  static zav::State& st = *new zav::State();
  st.reader = zav::Reader{};
  st.ngfnam = zav::Ngfnam{};
  zav::fuzz::CountingSink* listing =
      zav::fuzz::attachInput(st, data, size, std::make_unique<zav::fuzz::CountingSink>());
  bool geometry = true;
  try {
    for (;;) {
      std::string m;
      if (geometry) {
        m = zav::readgm(st).mnemonic;
        if (m == "GE") geometry = false;
      } else {
        m = zav::readmn(st).mnemonic;
        if (m == "NX") geometry = true;
      }
      if (m.size() != 2) finding("a mnemonic that is not two characters");
      if (st.io.deck->eof()) break;
    }
  } catch (const zav::RunStop& stop) {
    if (stop.status != 1 || stop.stopText != "CARD ERROR") finding("a reader stop other than CARD ERROR");
    if (!startsWith(listing->lastLine(), " ***** TEXT -->  ")) {
      finding("a card error without its TEXT line");
    }
  }
  return 0;
}
