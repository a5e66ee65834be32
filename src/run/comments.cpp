/*
 * Handles one comment card per pass: read it, store and list its text, then let its label decide
 * whether to go on, return or stop. Storing and listing come before the label test, so a card with
 * a wrong label still appears in the listing.
 */
#include "run/comments.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "state/state.hpp"

namespace zav {

bool readComments(State& st) {
  Save& sv = st.save;
  // Index of the line being filled, from 1; the CE card's own text is counted too.
  sv.comment_count = 1;
  std::array<char, kCardColumns> rec{};
  for (;;) {
    // Layout (A2,19A4): the mnemonic, then columns 3-78 in groups of four.
    if (!readDeckCard(st, *st.io.deck, rec)) return false;
    char mnemonic[2];
    upcase(rec.data(), mnemonic, 2);
    const std::string_view text(rec.data() + 2, kCommentColumns);

    if (sv.comment_count <= 1) {
      write(st.listing(), "('1')");
      write(
          st.listing(),
          "(///,33X,'*********************************************',  //,36X,'ZAVORAN (ZAV-2D)',//,33X,          '*********************************************')");
      write(st.listing(), "(////,37X,'- - - - COMMENTS - - - -',//)");
    }
    // Copied, because text only views rec, which the next read overwrites.
    st.csave.comment_text[sv.comment_count] = std::string(text);
    std::array<std::string_view, kCommentColumns / 4> groups;
    for (std::size_t g = 0; g < groups.size(); ++g) groups[g] = text.substr(4 * g, 4);
    write(st.listing(), "(25X,20A4)", std::span<const std::string_view>(groups));

    const std::string_view label(mnemonic, 2);
    if (label == "CM") {
      // Past kCommentLines, further cards are listed but overwrite the last stored line.
      sv.comment_count = std::min(sv.comment_count + 1, kCommentLines);
    } else if (label == "CE") {
      return true;
    } else {
      stopAtCard(st.listing(), "(///,10X,'INCORRECT LABEL FOR A COMMENT CARD')");
    }
  }
}

}  // namespace zav
