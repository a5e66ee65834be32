// Control cards: stored values, igo and iflow, groups, limits and messages.
#include "run/control_cards.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input/cards.hpp"
#include "listing/stop.hpp"
#include "support/state_fixture.hpp"

namespace zav {
namespace {

using testing::MemoryRun;

// A run after its geometry section: segments 1-9 carry tag 1, 10-12 tag 2.
struct ControlRun : MemoryRun {
  // The arrays of the state are used from index 1, so the loop fills entries 1 to 12. A tag and
  // position on a card resolve through this map: tag 2, position 3 is segment 12, and tag 2,
  // position 4 does not exist.
  ControlRun() {
    st->data.nseg = 12;
    for (int i = 1; i <= 12; ++i) st->data.itag[i] = i <= 9 ? 1 : 2;
    // The defaults set igo and iflow to 1 and empty the lists, so the first card of a test opens a
    // new group.
    controlDefaults(*st);
  }
  // Reads the card through the reader and acts on it.
  CardAction card(const std::string& text) {
    // The deck is replaced by this one card on each call, while the state stays. That is how
    // groups, igo and iflow carry over from one call to the next.
    setDeck(text + "\n");
    // A RunStop thrown while the card is read or acted on passes through to the caller, which the
    // stop tests rely on.
    return controlCard(*st, readmn(*st));
  }
  // The actions are dropped: an XQ or RP in the list changes the state as its card does, but no
  // computation follows, even where the action is execute.
  void cards(const std::vector<std::string>& texts) {
    for (const auto& t : texts) card(t);
  }
};

// One row of the table: the state is prepared by before and igo, then card is read and its action,
// igo, iflow and stored values are compared.
struct CardCase {
  const char* name;
  std::vector<std::string> before;  // cards read first
  int igo;                          // igo set before the card
  std::string card;
  int wantIgo, wantIflow;
  CardAction wantAction;
  // May be null when the action and the two progress values say enough.
  std::function<void(const State&)> check;
};

class Card : public ::testing::TestWithParam<CardCase> {};

TEST_P(Card, StoresAndSetsProgress) {
  const CardCase& c = GetParam();
  ControlRun r;
  r.cards(c.before);
  // Set after the preceding cards, since those may have lowered igo themselves. iflow is left as
  // they made it, because the meaning of a card such as XQ depends on it.
  r.st->ctl.igo = c.igo;
  EXPECT_EQ(r.card(c.card), c.wantAction);
  EXPECT_EQ(r.st->ctl.igo, c.wantIgo);
  EXPECT_EQ(r.st->ctl.iflow, c.wantIflow);
  // A row with nullptr gives an empty function, and calling that would throw
  // std::bad_function_call.
  if (c.check) c.check(*r.st);
}

using A = CardAction;
// In these rows igo is lowered or left alone, not raised: FR brings it to 1, LD, GN, KH and EK to
// 2, a new set of EX, NT or TL to 3. iflow holds the kind of the latest group: 1 FR, 2 CP, 3 LD, 4
// GN, 5 EX, 6 NT and TL, 7 XQ, 8 NE and NH, 9 GD, 10 RP, 11 XQ after a near field in a sweep, 12
// WG. PT, PQ, KH and EK leave iflow as it was.
const CardCase kCards[] = {
    {"FR",
     {},
     4,
     "FR 0 3 0 0 10 5",
     1,
     1,
     A::next,
     [](const State& s) {
       EXPECT_EQ(s.ctl.ifrq, 0);
       EXPECT_EQ(s.ctl.nfrq, 3);
       EXPECT_EQ(s.save.freq_mhz, 10.0);
       EXPECT_EQ(s.ctl.delfrq, 5.0);
     }},
    {"FR_zero_count_is_one",
     {},
     3,
     "FR 1 0 0 0 14.2",
     1,
     1,
     A::next,
     [](const State& s) {
       EXPECT_EQ(s.ctl.ifrq, 1);
       EXPECT_EQ(s.ctl.nfrq, 1);
       EXPECT_EQ(s.save.freq_mhz, 14.2);
     }},
    {"FR_clears_summary_normalization",
     {"EX 0 1 5 1 1 0 -50"},
     3,
     "FR 0 1 0 0 10",
     1,
     1,
     A::next,
     [](const State& s) {
       // F3 = -50 on the EX card is not positive, so iped stays at the units digit 1 and FR leaves
       // zpnorm at 0. With F3 = 50, as in the next row, iped is 2 and FR must keep the 50.
       EXPECT_EQ(s.ctl.iped, 1);
       EXPECT_EQ(s.ctl.zpnorm, 0.0);
     }},
    {"FR_keeps_given_normalization",
     {"EX 0 1 5 1 1 0 50"},
     3,
     "FR 0 1 0 0 10",
     1,
     1,
     A::next,
     [](const State& s) {
       EXPECT_EQ(s.ctl.iped, 2);
       EXPECT_EQ(s.ctl.zpnorm, 50.0);
     }},
    {"LD",
     {},
     5,
     "LD 4 1 2 0 10 20 30",
     2,
     3,
     A::next,
     [](const State& s) {
       // The first load sits at index 1, not 0, and load_count is the index of the last one in
       // use.
       EXPECT_EQ(s.zload.load_count, 1);
       EXPECT_EQ(s.zload.ldtyp[1], 4);
       EXPECT_EQ(s.zload.ldtag[1], 1);
       EXPECT_EQ(s.zload.ldtagf[1], 2);
       EXPECT_EQ(s.zload.ldtagt[1], 2);  // I4 = 0: the first position
       EXPECT_EQ(s.zload.zlr[1], 10.0);
       EXPECT_EQ(s.zload.zli[1], 20.0);
       EXPECT_EQ(s.zload.zlc[1], 30.0);
     }},
    {"LD_never_raises_igo",
     {},
     1,
     "LD 0 1 2 4 50",
     1,
     3,
     A::next,
     [](const State& s) { EXPECT_EQ(s.zload.ldtagt[1], 4); }},
    {"GN_perfect",
     {},
     4,
     "GN 1",
     2,
     4,
     A::next,
     [](const State& s) {
       // gndkind tells only whether there is a ground (2) or free space (1); the I1 of the card is
       // kept in gndmethod.
       EXPECT_EQ(s.gnd.gndkind, 2);
       EXPECT_EQ(s.gnd.gndmethod, 1);
       EXPECT_EQ(s.gnd.nradial, 0);
     }},
    {"GN_radial_screen",
     {},
     4,
     "GN 0 4 0 0 13 .005 10 .001 7 7",
     2,
     4,
     A::next,
     [](const State& s) {
       // I2 = 4 is the radial count, and being nonzero it makes F3 and F4 the screen length and
       // wire radius instead of the second medium.
       EXPECT_EQ(s.gnd.gndmethod, 0);
       EXPECT_EQ(s.gnd.nradial, 4);
       EXPECT_EQ(s.save.gnd_epsr, 13.0);
       EXPECT_EQ(s.save.gnd_sig, 0.005);
       EXPECT_EQ(s.save.screen_len, 10.0);
       EXPECT_EQ(s.save.screen_rad, 0.001);
       EXPECT_EQ(s.save.cliff_dist, 0.0);  // F5, F6 unused with radials
     }},
    {"GN_second_medium",
     {},
     4,
     "GN 2 0 0 0 13 -.005 4 .01 100 5",
     2,
     4,
     A::next,
     [](const State& s) {
       // With I2 = 0 the same F3 and F4 go to eps_far and sig_far, and screen_len must stay 0. The
       // negative conductivity is stored with its sign.
       EXPECT_EQ(s.gnd.gndmethod, 2);
       EXPECT_EQ(s.save.gnd_sig, -0.005);
       EXPECT_EQ(s.save.eps_far, 4.0);
       EXPECT_EQ(s.save.sig_far, 0.01);
       EXPECT_EQ(s.save.cliff_dist, 100.0);
       EXPECT_EQ(s.save.cliff_hgt, 5.0);
       EXPECT_EQ(s.save.screen_len, 0.0);
     }},
    {"GN_free_space",
     {"GN 1 3 0 0 4 .1"},
     5,
     "GN -1 0 0 0 9 9",
     2,
     4,
     A::next,
     [](const State& s) {
       // The GN 1 card before it had set three radials and method 1; both must go back to 0, or
       // they would outlive the ground they belong to.
       EXPECT_EQ(s.gnd.gndkind, 1);
       EXPECT_EQ(s.gnd.nradial, 0);
       EXPECT_EQ(s.gnd.gndmethod, 0);
       EXPECT_EQ(s.save.gnd_epsr, 4.0);  // nothing else is stored
     }},
    {"EX_applied_field",
     {},
     5,
     "EX 0 1 5 0 1",
     3,
     5,
     A::next,
     [](const State& s) {
       // Tag 1, position 5 is segment 5, and F1 and F2 are the real and imaginary parts of the
       // voltage.
       EXPECT_EQ(s.vsorc.naf, 1);
       EXPECT_EQ(s.vsorc.afseg[1], 5);
       EXPECT_EQ(s.vsorc.afvolt[1], std::complex<double>(1.0, 0.0));
       EXPECT_EQ(s.ctl.exc_type, 0);
       EXPECT_EQ(s.ctl.iped, 0);
     }},
    {"EX_zero_voltage_is_one_volt",
     {},
     5,
     "EX 0 2 3 0 0 0",
     3,
     5,
     A::next,
     [](const State& s) {
       // Tag 2 starts at segment 10, so position 3 is 10 + 3 - 1 = 12. Both voltage parts are
       // zero, which is read as 1 + j0.
       EXPECT_EQ(s.vsorc.afseg[1], 12);
       EXPECT_EQ(s.vsorc.afvolt[1], std::complex<double>(1.0, 0.0));
     }},
    {"EX_tiny_voltage_is_kept",
     {},
     5,
     "EX 0 0 3 0 1E-19",
     3,
     5,
     A::next,
     [](const State& s) {
       // A voltage this small must not fall under the rule that turns zero into one volt.
       EXPECT_EQ(s.vsorc.afseg[1], 3);  // tag 0: absolute segment number
       EXPECT_EQ(s.vsorc.afvolt[1], std::complex<double>(1e-19, 0.0));
     }},
    {"EX_slope_discontinuity",
     {},
     2,
     "EX 5 1 2 11 2 3 50",
     2,
     5,
     A::next,
     [](const State& s) {
       // Type 5 fills its own list, so naf stays 0. I4 = 11 is split by digits: the tens digit
       // sets asymprint and the units digit asks for the impedance summary, raised to iped 2 by
       // the positive F3.
       EXPECT_EQ(s.vsorc.ncsd, 1);
       EXPECT_EQ(s.vsorc.naf, 0);
       EXPECT_EQ(s.vsorc.csdseg[1], 2);
       EXPECT_EQ(s.vsorc.csdvolt[1], std::complex<double>(2.0, 3.0));
       EXPECT_EQ(s.ctl.exc_type, 5);
       EXPECT_EQ(s.netcx.asymprint, 1);
       EXPECT_EQ(s.ctl.iped, 2);  // units digit 1, normalized to F3 > 0
       EXPECT_EQ(s.ctl.zpnorm, 50.0);
     }},
    // Continuing the set of the EX 0 card: igo is not lowered again.
    {"EX_plane_wave_discards_sources",
     {"EX 0 1 5 0 1"},
     5,
     "EX 1 3 2 0 10 20 30 5 15 .5",
     5,
     5,
     A::next,
     [](const State& s) {
       // The plane wave empties the voltage source list although the EX set goes on. I2 and I3
       // become the angle counts, F1 to F5 go to xpr1 to xpr5 and F6 to src_moment; F1 and F2 are
       // copied to thetis and phiss as well.
       EXPECT_EQ(s.vsorc.naf, 0);
       EXPECT_EQ(s.ctl.exc_type, 1);
       EXPECT_EQ(s.ctl.nthi, 3);
       EXPECT_EQ(s.ctl.nphi, 2);
       EXPECT_EQ(s.ctl.xpr1, 10.0);
       EXPECT_EQ(s.ctl.xpr2, 20.0);
       EXPECT_EQ(s.ctl.xpr3, 30.0);
       EXPECT_EQ(s.ctl.xpr4, 5.0);
       EXPECT_EQ(s.ctl.xpr5, 15.0);
       EXPECT_EQ(s.ctl.src_moment, 0.5);
       EXPECT_EQ(s.ctl.thetis, 10.0);
       EXPECT_EQ(s.ctl.phiss, 20.0);
     }},
    {"EX_current_source",
     {},
     5,
     "EX 4 0 0 0 1 2 3 45 90 1E-3",
     3,
     5,
     A::next,
     [](const State& s) {
       // Type 4 uses the same F fields as a plane wave: F4 = 45 lands in xpr4 and F6 in
       // src_moment.
       EXPECT_EQ(s.ctl.exc_type, 4);
       EXPECT_EQ(s.ctl.xpr4, 45.0);
       EXPECT_EQ(s.ctl.src_moment, 0.001);
     }},
    {"NT",
     {},
     5,
     "NT 1 1 1 3 1 2 3 4 5 6",
     3,
     6,
     A::next,
     [](const State& s) {
       // Both ends are stored as absolute segment numbers, already resolved from tag and position,
       // and the six F fields are kept in card order.
       const Netcx& n = s.netcx;
       EXPECT_EQ(n.nnet, 1);
       EXPECT_EQ(n.nettype[1], 1);
       EXPECT_EQ(n.netseg1[1], 1);
       EXPECT_EQ(n.netseg2[1], 3);
       EXPECT_EQ(
           (std::vector<double>{n.netprm1[1], n.netprm2[1], n.netprm3[1], n.netprm4[1], n.netprm5[1], n.netprm6[1]}),
           (std::vector<double>{1, 2, 3, 4, 5, 6}));
     }},
    {"TL",
     {},
     5,
     "TL 2 1 1 9 50 .5",
     3,
     6,
     A::next,
     [](const State& s) {
       // The ends resolve separately: tag 2, position 1 is segment 10 and tag 1, position 9 is
       // segment 9. Type 2 marks a line where an NT card stores type 1.
       EXPECT_EQ(s.netcx.nettype[1], 2);
       EXPECT_EQ(s.netcx.netseg1[1], 10);
       EXPECT_EQ(s.netcx.netseg2[1], 9);
       EXPECT_EQ(s.netcx.netprm1[1], 50.0);
       EXPECT_EQ(s.netcx.netprm2[1], 0.5);
     }},
    {"TL_crossed",
     {},
     5,
     "TL 1 1 1 3 -50",
     3,
     6,
     A::next,
     [](const State& s) {
       // The minus sign of F1 only marks the crossed line: it turns type 2 into type 3, and the
       // impedance is stored as a positive number.
       EXPECT_EQ(s.netcx.nettype[1], 3);
       EXPECT_EQ(s.netcx.netprm1[1], 50.0);
     }},
    {"PT_all", {"EX 0 1 5 0 1"}, 4, "PT 0 0 0 0", 4, 5, A::next, [](const State& s) { EXPECT_EQ(s.ctl.iptflg, -2); }},
    {"PT_none", {}, 4, "PT -1", 4, 1, A::next, [](const State& s) { EXPECT_EQ(s.ctl.iptflg, -1); }},
    {"PT_selected",
     {},
     4,
     "PT 1 1 2",
     4,
     1,
     A::next,
     [](const State& s) {
       // I4 is 0 here, so the end of the range is taken from its start, 2, as on the LD card.
       EXPECT_EQ(s.ctl.iptflg, 1);
       EXPECT_EQ(s.ctl.iptag, 1);
       EXPECT_EQ(s.ctl.iptagf, 2);
       EXPECT_EQ(s.ctl.iptagt, 2);
     }},
    {"PQ_all",
     {},
     4,
     "PQ 0 0 3 5",
     4,
     1,
     A::next,
     [](const State& s) {
       // With tag 0 the flag becomes -2 although I1 is 0, and the positions 3 and 5 are stored all
       // the same.
       EXPECT_EQ(s.ctl.iptflq, -2);
       EXPECT_EQ(s.ctl.iptaqf, 3);
       EXPECT_EQ(s.ctl.iptaqt, 5);
     }},
    {"PQ_selected",
     {},
     4,
     "PQ 0 2 1 0",
     4,
     1,
     A::next,
     [](const State& s) {
       // A nonzero tag keeps I1 as the flag, and the missing end position takes the start, 1.
       EXPECT_EQ(s.ctl.iptflq, 0);
       EXPECT_EQ(s.ctl.iptaq, 2);
       EXPECT_EQ(s.ctl.iptaqt, 1);
     }},
    {"XQ_currents", {"EX 0 1 5 0 1"}, 3, "XQ", 3, 7, A::execute, [](const State& s) { EXPECT_EQ(s.gnd.farmode, -1); }},
    {"XQ_after_near_field_one_frequency", {"NE 0 1 1 1"}, 4, "XQ", 4, 8, A::next, nullptr},
    {"XQ_after_near_field_sweep", {"FR 0 2 0 0 10 1", "NE 0 1 1 1"}, 1, "XQ", 1, 11, A::execute, nullptr},
    {"XQ_after_RP", {"RP 0 10 1"}, 5, "XQ", 5, 10, A::next, [](const State& s) { EXPECT_EQ(s.fpat.n_theta, 10); }},
    {"XQ1_after_RP",
     {"RP 0 10 1"},
     5,
     "XQ 1",
     5,
     10,
     A::execute,
     [](const State& s) {
       // A plain XQ after RP has nothing left to do, but XQ 1 asks for a pattern of its own and
       // must run. It replaces the 10 angles of the RP card by 91 thetas in steps of 1 degree, 0
       // to 90, at phi 0.
       const Fpat& p = s.fpat;
       EXPECT_EQ(s.gnd.farmode, 0);
       EXPECT_EQ(p.n_theta, 91);
       EXPECT_EQ(p.n_phi, 1);
       EXPECT_EQ(p.th_start, 0.0);
       EXPECT_EQ(p.th_step, 1.0);
       EXPECT_EQ(p.ph_start, 0.0);
       EXPECT_EQ(p.ph_step, 0.0);
     }},
    {"XQ2",
     {"RP 0 10 10 1111 0 0 5 5 100 3"},
     3,
     "XQ 2",
     3,
     10,
     A::execute,
     [](const State& s) {
       // The cut at phi = 90 must not inherit anything from the RP card: its range of 100 and the
       // modes set through 1111 go back to 0. One sum is enough to check the four modes, as none
       // is negative.
       const Fpat& p = s.fpat;
       EXPECT_EQ(p.ph_start, 90.0);
       EXPECT_EQ(p.n_phi, 1);
       EXPECT_EQ(p.pat_range, 0.0);
       EXPECT_EQ(p.gain_kind + p.avg_mode + p.norm_mode + p.axis_mode, 0);
     }},
    {"XQ3",
     {},
     3,
     "XQ 3",
     3,
     1,
     A::execute,
     [](const State& s) {
       // Both cuts in one pattern: two phi values, 0 and 0 + 90.
       EXPECT_EQ(s.fpat.n_phi, 2);
       EXPECT_EQ(s.fpat.ph_step, 90.0);
       EXPECT_EQ(s.fpat.ph_start, 0.0);
     }},
    {"NE",
     {},
     3,
     "NE 0 1 1 10 0 0 .5 0 0 .1",
     3,
     8,
     A::execute,
     [](const State& s) {
       // With one frequency the near field runs at once. I1 is the mode, I2 to I4 the point
       // counts, F1 to F3 the first point and F4 to F6 the steps.
       const Fpat& p = s.fpat;
       EXPECT_EQ(p.nf_magnetic, 0);
       EXPECT_EQ(p.nf_mode, 0);
       EXPECT_EQ(p.nf_nz, 10);
       EXPECT_EQ(p.nf_z0, 0.5);
       EXPECT_EQ(p.nf_dz, 0.1);
     }},
    {"NH_with_sweep_waits",
     {"FR 0 3 0 0 10 1"},
     1,
     "NH 1 2 3 4 1 2 3 4 5 6",
     1,
     8,
     A::next,
     [](const State& s) {
       // With three frequencies the card only stores its request and returns next; a later XQ
       // starts the sweep, as in XQ_after_near_field_sweep. NH differs from NE in nf_magnetic.
       const Fpat& p = s.fpat;
       EXPECT_EQ(p.nf_magnetic, 1);
       EXPECT_EQ(p.nf_mode, 1);
       EXPECT_EQ((std::vector<int>{p.nf_nx, p.nf_ny, p.nf_nz}), (std::vector<int>{2, 3, 4}));
       EXPECT_EQ((std::vector<double>{p.nf_x0, p.nf_y0, p.nf_z0, p.nf_dx, p.nf_dy, p.nf_dz}),
                 (std::vector<double>{1, 2, 3, 4, 5, 6}));
     }},
    {"GD",
     {},
     4,
     "GD 0 0 0 0 4 .01 10 5",
     4,
     9,
     A::next,
     [](const State& s) {
       // These are the four fields that GN fills from F3 to F6, here taken from F1 to F4. Unlike
       // GN, the card leaves igo at 4.
       EXPECT_EQ(s.save.eps_far, 4.0);
       EXPECT_EQ(s.save.sig_far, 0.01);
       EXPECT_EQ(s.save.cliff_dist, 10.0);
       EXPECT_EQ(s.save.cliff_hgt, 5.0);
     }},
    {"RP",
     {},
     5,
     "RP 0 37 2 1101 0 0 5 90 1000 3",
     5,
     10,
     A::execute,
     [](const State& s) {
       // The digits of I4 = 1101 are read from the left as axis_mode 1, norm_mode 1, gain_kind 0
       // and avg_mode 1.
       const Fpat& p = s.fpat;
       EXPECT_EQ(s.gnd.farmode, 0);
       EXPECT_EQ(p.n_theta, 37);
       EXPECT_EQ(p.n_phi, 2);
       EXPECT_EQ(p.axis_mode, 1);
       EXPECT_EQ(p.norm_mode, 1);
       EXPECT_EQ(p.gain_kind, 0);
       EXPECT_EQ(p.avg_mode, 1);
       EXPECT_EQ((std::vector<double>{p.th_start, p.ph_start, p.th_step, p.ph_step, p.pat_range, p.gain_norm}),
                 (std::vector<double>{0, 0, 5, 90, 1000, 3}));
     }},
    {"RP_one_theta_drops_average",
     {},
     5,
     "RP 0 1 4 1101",
     5,
     10,
     A::execute,
     [](const State& s) {
       // One theta leaves nothing to average over, so the units digit is dropped while the other
       // digits stand.
       EXPECT_EQ(s.fpat.avg_mode, 0);
       EXPECT_EQ(s.fpat.norm_mode, 1);
     }},
    {"RP_ground_wave_drops_average",
     {},
     5,
     "RP 1 10 10 1011",
     5,
     10,
     A::execute,
     [](const State& s) {
       // The 10 by 10 angles would do for an average; it is I1 = 1 that drops it here. The tens
       // digit still reaches gain_kind.
       EXPECT_EQ(s.gnd.farmode, 1);
       EXPECT_EQ(s.fpat.avg_mode, 0);
       EXPECT_EQ(s.fpat.gain_kind, 1);
     }},
    {"RP_digits_beyond_one",
     {},
     5,
     "RP 4 0 0 23456",
     5,
     10,
     A::execute,
     [](const State& s) {
       // The digits are not all treated alike: axis_mode and gain_kind are held at 1 (from 23 and
       // 5), while norm_mode keeps its 4.
       const Fpat& p = s.fpat;
       EXPECT_EQ(p.n_theta, 1);  // 0 read as 1
       EXPECT_EQ(p.n_phi, 1);
       EXPECT_EQ(p.axis_mode, 1);
       EXPECT_EQ(p.norm_mode, 4);
       EXPECT_EQ(p.gain_kind, 1);
       EXPECT_EQ(p.avg_mode, 0);  // 6, dropped with one theta
     }},
    {"RP_average_only",
     {},
     5,
     "RP 0 10 10 2",
     5,
     10,
     A::execute,
     [](const State& s) { EXPECT_EQ(s.fpat.avg_mode, 2); }},
    {"KH", {}, 5, "KH 0 0 0 0 .5", 2, 1, A::next, [](const State& s) { EXPECT_EQ(s.ctl.rkh, 0.5); }},
    {"EK", {}, 4, "EK 0", 2, 1, A::next, [](const State& s) { EXPECT_EQ(s.ctl.iexk, 1); }},
    {"EK_off", {"EK 0"}, 4, "EK -1", 2, 1, A::next, [](const State& s) { EXPECT_EQ(s.ctl.iexk, 0); }},
    {"WG", {}, 3, "WG", 3, 12, A::execute, [](const State& s) { EXPECT_EQ(s.ctl.irngf, 28125000); }},
    {"CP",
     {},
     4,
     "CP 1 1 1 3",
     4,
     2,
     A::next,
     [](const State& s) {
       // One card can add two segments, (I1, I2) and (I3, I4). They are kept as tag and position,
       // not as segment numbers; with I4 = 0 the second pair is left out, as in CP_one_segment.
       EXPECT_EQ(s.yparm.cp_count, 2);
       EXPECT_EQ(s.yparm.cp_tag[1], 1);
       EXPECT_EQ(s.yparm.cp_seg[1], 1);
       EXPECT_EQ(s.yparm.cp_tag[2], 1);
       EXPECT_EQ(s.yparm.cp_seg[2], 3);
     }},
    {"CP_one_segment", {}, 4, "CP 2 1 1 0", 4, 2, A::next, [](const State& s) { EXPECT_EQ(s.yparm.cp_count, 1); }},
    {"CP_clears_set",
     {"CP 1 1 1 3", "XQ"},
     4,
     "CP 0 0 1 3",
     4,
     2,
     A::next,
     [](const State& s) {
       // The XQ between the cards ends the first set, so this CP card starts by clearing the two
       // stored segments.
       EXPECT_EQ(s.yparm.cp_count, 0);  // I2 = 0: nothing stored, not even (I3, I4)
       EXPECT_EQ(s.yparm.cp_index, 0);
     }},
    {"NX", {}, 3, "NX", 3, 1, A::nextStructure, nullptr},
    {"EN", {}, 3, "EN", 3, 1, A::endRun, nullptr},
};

// GoogleTest builds the test names from these, so the names must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Control, Card, ::testing::ValuesIn(kCards),
                         [](const auto& info) { return std::string(info.param.name); });

// A group lasts while iflow holds the value of its kind. The first card that finds another value
// there empties the list before it stores its own entry.
TEST(ControlGroups, CardsOfOneKindFormAGroupOthersStartANewOne) {
  ControlRun r;
  // Two LD groups separated by another card: the second replaces the first.
  r.cards({"LD 0 1 1 1 10", "LD 0 1 2 2 20", "EX 0 1 5 0 1", "LD 0 1 3 3 30"});
  // The EX card moved iflow from 3 to 5, so the last LD drops the loads of 10 and 20 and becomes
  // load 1.
  EXPECT_EQ(r.st->zload.load_count, 1);
  EXPECT_EQ(r.st->zload.zlr[1], 30.0);
  // LD -1 first in a group: unloaded; a following LD becomes load 1.
  r.cards({"XQ", "LD -1"});
  // The XQ makes LD -1 the first of a group. It clears the list and adds no entry itself.
  EXPECT_EQ(r.st->zload.load_count, 0);
  r.card("LD 0 2 1 1 5");
  EXPECT_EQ(r.st->zload.load_count, 1);
  EXPECT_EQ(r.st->zload.ldtag[1], 2);

  // EX after PT continues the set; EX after FR starts a new one.
  ControlRun e;
  // PT leaves iflow at 5, so the second EX adds source 2. FR sets it to 1, and the EX after it
  // starts again from source 1.
  e.cards({"EX 0 1 4 0 1", "PT -1", "EX 0 1 6 0 1"});
  EXPECT_EQ(e.st->vsorc.naf, 2);
  EXPECT_EQ(e.st->vsorc.afseg[2], 6);
  e.cards({"FR 0 1 0 0 10", "EX 0 1 7 0 1"});
  EXPECT_EQ(e.st->vsorc.naf, 1);
  EXPECT_EQ(e.st->vsorc.afseg[1], 7);
  // The two kinds of voltage source are kept apart in one set.
  e.card("EX 5 1 2 0 1");
  // The EX 5 card continues the set of the EX 0 card: each kind has its own count, and neither
  // clears the other.
  EXPECT_EQ(e.st->vsorc.naf, 1);
  EXPECT_EQ(e.st->vsorc.ncsd, 1);

  // NT and TL cards are one kind; NT 0 -1 first deletes all networks.
  ControlRun n;
  // Without the XQ in the middle the four cards would be one group and leave four networks; NT and
  // TL share the value 6 of iflow.
  n.cards({"NT 1 1 1 2", "TL 1 3 1 4 50", "XQ", "NT 1 1 1 2", "TL 1 3 1 4 50"});
  EXPECT_EQ(n.st->netcx.nnet, 2);
  // The EX card ends the network group, so that NT 0 -1 comes first in a new one.
  n.cards({"EX 0 1 5 0 1", "NT 0 -1"});
  EXPECT_EQ(n.st->netcx.nnet, 0);

  // CP: a set continues only with CP cards.
  ControlRun c;
  // The first card adds two segments and the second adds one, which makes three. After the XQ the
  // next CP counts from one again.
  c.cards({"CP 1 1 1 2", "CP 1 3"});
  EXPECT_EQ(c.st->yparm.cp_count, 3);
  c.cards({"XQ", "CP 2 1"});
  EXPECT_EQ(c.st->yparm.cp_count, 1);
}

// No solution is run here, so netfact is set to 1 by hand before each card that is checked. The
// card must then either clear it or leave it.
TEST(ControlGroups, NetworkFactorizationInvalidatedByVoltageSourcesAndNetworks) {
  ControlRun r;
  r.st->netcx.netfact = 1;
  // The default type 0 is a voltage source type, so the change to a plane wave clears the flag
  // even though no source card was read.
  r.card("EX 1 1 1");  // plane wave after the default type 0
  EXPECT_EQ(r.st->netcx.netfact, 0);
  r.st->netcx.netfact = 1;
  // Neither the old nor the new type is a voltage source here, so the factorization stays valid.
  r.card("EX 2 1 1");  // plane wave after a plane wave
  EXPECT_EQ(r.st->netcx.netfact, 1);
  r.card("EX 0 1 1");
  EXPECT_EQ(r.st->netcx.netfact, 0);
  r.st->netcx.netfact = 1;
  r.cards({"XQ", "TL 1 1 1 2 50"});
  EXPECT_EQ(r.st->netcx.netfact, 0);
}

// Each row gives a card that adds one entry to its list, the capacity, a way to count the entries
// and the exact listing of the stop.
TEST(ControlLimits, StorageOfEachListHoldsItsCapacity) {
  struct Limit {
    std::string card;
    int capacity;
    std::function<int(const State&)> count;
    std::vector<std::string> message;
  };
  const Limit limits[] = {
      {"LD 0 1 1 1 50",
       3000,
       [](const State& s) { return s.zload.load_count; },
       {"", "", "", "          NUMBER OF LOADING CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"EX 0 1 5 0 1",
       256,
       [](const State& s) { return s.vsorc.naf; },
       {"", "", "", "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"EX 5 1 5 0 1",
       256,
       [](const State& s) { return s.vsorc.ncsd; },
       {"", "", "", "          NUMBER OF EXCITATION CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"NT 1 1 1 2",
       256,
       [](const State& s) { return s.netcx.nnet; },
       {"", "", "", "          NUMBER OF NETWORK CARDS EXCEEDS STORAGE ALLOTTED"}},
      {"CP 1 1",
       5,
       [](const State& s) { return s.yparm.cp_count; },
       {"", " NUMBER OF SEGMENTS IN COUPLING CALCULATION (CP) EXCEEDS LIMIT"}},
  };
  for (const Limit& l : limits) {
    ControlRun r;
    std::string deck;
    // One card more than fits, all in one deck. Being of one kind they form a single group, so the
    // count grows without a reset.
    for (int k = 0; k < l.capacity + 1; ++k) deck += l.card + "\n";
    r.setDeck(deck);
    for (int k = 0; k < l.capacity; ++k) controlCard(*r.st, readmn(*r.st));
    EXPECT_EQ(l.count(*r.st), l.capacity) << l.card;
    EXPECT_TRUE(r.lines().empty()) << l.card;
    // Read outside the EXPECT_THROW, so that only a stop from controlCard satisfies it and not one
    // from the reader.
    const ControlCard last = readmn(*r.st);
    EXPECT_THROW(controlCard(*r.st, last), RunStop) << l.card;
    EXPECT_EQ(r.lines(), l.message) << l.card;
    EXPECT_EQ(l.count(*r.st), l.capacity) << l.card;  // nothing stored beyond
  }
  // The fifth coupling segment fits, the sixth stops, also on one card.
  ControlRun c;
  // The two cards store four segments. The next card brings (1, 5) as the fifth and (1, 6) as the
  // sixth, so the stop comes halfway through the card with the first pair already stored.
  c.cards({"CP 1 1 1 2", "CP 1 3 1 4"});
  EXPECT_THROW(c.card("CP 1 5 1 6"), RunStop);
  EXPECT_EQ(c.st->yparm.cp_count, 5);
  EXPECT_EQ(c.st->yparm.cp_seg[5], 5);
}

// One row per stop: ngf puts a Green's function file in use, before holds cards that must pass,
// and lines is the complete listing, blank lines included.
struct StopCase {
  const char* name;
  std::vector<std::string> before;
  bool ngf;
  std::string card;
  std::vector<std::string> lines;
};

class Stop : public ::testing::TestWithParam<StopCase> {};

TEST_P(Stop, WritesItsMessageAndStops) {
  const StopCase& c = GetParam();
  ControlRun r;
  // Set before the preceding cards, so those too must be cards that are accepted with a file in
  // use.
  if (c.ngf) r.st->matpar.icasx = 1;
  r.cards(c.before);
  try {
    r.card(c.card);
    // FAIL returns from the test body, so the listing is not compared when no stop came.
    FAIL() << "no stop";
  } catch (const RunStop& s) {
    EXPECT_EQ(s.status, 1);
    EXPECT_TRUE(s.stopText.empty());  // no console text: only card errors have one
  }
  EXPECT_EQ(r.lines(), c.lines);
}

// The number in a message depends on the state: the reversed LD card is called 2 because the card
// before it is load 1. Tag 2 exists in EX_position_beyond_tag but has only segments 10 to 12, so
// position 4 gives the same message as an unknown tag. EX type -1 shows that the lower bound of
// the range is checked as well as the upper.
const StopCase kStops[] = {
    {"comment_label", {}, false, "CM", {"", "", "", "          FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"}},
    {"blank_label", {}, false, "", {"", "", "", "          FAULTY DATA CARD LABEL AFTER GEOMETRY SECTION"}},
    {"FR_with_NGF", {}, true, "FR 0 1 0 0 10", {"", " ERROR - FR CARD IS NOT ALLOWED WITH N.G.F."}},
    {"GN_with_NGF", {}, true, "GN 1", {"", " ERROR - GN CARD IS NOT ALLOWED WITH N.G.F."}},
    {"WG_with_NGF", {}, true, "WG", {" ERROR - N.G.F. IN USE.  CANNOT WRITE NEW N.G.F."}},
    {"LD_positions_reversed",
     {"LD 0 1 1 1"},
     false,
     "LD 0 1 5 3",
     {"", "", "",
      "          DATA FAULT ON LOADING CARD NO.=    2     ITAG STEP1=    5  IS GREATER THAN ITAG STEP2=    3"}},
    {"radials_with_Sommerfeld",
     {},
     false,
     "GN 2 4 0 0 13 .005 10 .001",
     {" RADIAL WIRE G. S. APPROXIMATION MAY NOT BE USED WITH SOMMERFELD GROUND OPTION"}},
    {"EX_type_above_5",
     {},
     false,
     "EX 6 1 1",
     {"", "", "", "          EXCITATION TYPE    6 IS NOT DEFINED - TYPES ARE 0 TO 5"}},
    {"EX_negative_type",
     {},
     false,
     "EX -1 1 1",
     {"", "", "", "          EXCITATION TYPE   -1 IS NOT DEFINED - TYPES ARE 0 TO 5"}},
    {"EX_unknown_tag", {}, false, "EX 0 7 1 0 1", {"", "", "", "          NO SEGMENT HAS AN ITAG OF     7"}},
    {"EX_position_beyond_tag", {}, false, "EX 0 2 4 0 1", {"", "", "", "          NO SEGMENT HAS AN ITAG OF     2"}},
    {"NT_position_zero",
     {},
     false,
     "NT 1 1 1 0",
     {"    CHECK DATA, PARAMETER SPECIFYING SEGMENT POSITION IN A GROUP OF EQUAL TAGS MUST NOT BE ZERO"}},
};

INSTANTIATE_TEST_SUITE_P(Control, Stop, ::testing::ValuesIn(kStops),
                         [](const auto& info) { return std::string(info.param.name); });

// A sweep keeps one near-field request. The first card is stored silently; the second one warns,
// replaces it and still returns next, since the sweep waits for XQ.
TEST(ControlMessages, SecondNearFieldCardOfASweepWarnsAndContinues) {
  ControlRun r;
  r.cards({"FR 0 2 0 0 10 1", "NE 0 1 1 1"});
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(r.card("NH 0 2 2 2"), CardAction::next);
  const std::vector<std::string> want = {
      "", "", "", "          WHEN MULTIPLE FREQUENCIES ARE REQUESTED, ONLY ONE NEAR FIELD CARD CAN BE USED -",
      "          LAST CARD READ IS USED"};
  EXPECT_EQ(r.lines(), want);
  // The values are those of the NH card, not of the NE card before it.
  EXPECT_EQ(r.st->fpat.nf_magnetic, 1);
  EXPECT_EQ(r.st->fpat.nf_nx, 2);
}

// The counterpart of the NGF stops: loads, sources, networks, KH and EK pass without a message,
// whereas FR, GN and WG do not.
TEST(ControlNgf, CardsThatKeepFrequencyAndGroundAreAccepted) {
  ControlRun r;
  r.st->matpar.icasx = 1;
  r.cards({"LD 0 1 1 1 50", "EX 0 1 5 0 1", "NT 1 1 1 2", "TL 1 3 1 4 50", "KH 0 0 0 0 .5", "EK"});
  EXPECT_TRUE(r.lines().empty());
  EXPECT_EQ(r.st->zload.load_count, 1);
  EXPECT_EQ(r.st->vsorc.naf, 1);
  EXPECT_EQ(r.st->netcx.nnet, 2);
  EXPECT_EQ(r.st->ctl.iexk, 1);
}

TEST(ControlDefaults, SetAfterEveryGeometrySection) {
  ControlRun r;
  // These cards move fields off their defaults, so that the checks below show a real reset and not
  // just values that were untouched.
  r.cards({"FR 0 4 0 0 10 1", "GN 1", "LD 0 1 1 1", "EX 0 1 1", "NT 1 1 1 2", "PT -1", "PQ 0", "NE 0 1 1 1", "RP 0 1 1",
           "KH 0 0 0 0 3", "EK", "CP 1 1", "WG"});
  // Set directly, because a PL card would open the plot file in the working directory.
  r.st->plot = {1, 2, 3, 4};
  r.st->gnd.zsurf = {0.5, 0.1};
  r.st->ctl.llneg = 2;
  // Only ngf_loaded is set here and icasx is not, so this is still the case without a file in use
  // and the flag must be cleared.
  r.st->zload.ngf_loaded = 1;

  controlDefaults(*r.st);
  const State& s = *r.st;
  EXPECT_EQ(s.plot.plot_kind + s.plot.plot_opt1 + s.plot.plot_opt2 + s.plot.plot_opt3, 0);
  EXPECT_EQ(s.ctl.igo, 1);
  EXPECT_EQ(s.ctl.nfrq, 1);
  EXPECT_EQ(s.ctl.rkh, 1.0);
  EXPECT_EQ(s.ctl.iexk, 0);
  EXPECT_EQ(s.ctl.exc_type, 0);
  EXPECT_EQ(s.zload.load_count, 0);
  EXPECT_EQ(s.netcx.nnet, 0);
  // Here and for farmode below, -1 has to mean no request, because 0 is a real mode: NE 0 and RP 0
  // store it.
  EXPECT_EQ(s.fpat.nf_mode, -1);
  // Segment currents are printed by default, the same -2 that PT 0 0 0 0 gives. The PQ flag starts
  // at -1 instead, where a PQ card with tag 0 gives -2.
  EXPECT_EQ(s.ctl.iptflg, -2);
  EXPECT_EQ(s.ctl.iptflq, -1);
  EXPECT_EQ(s.gnd.farmode, -1);
  EXPECT_EQ(s.gnd.zsurf, std::complex<double>(1.0, 0.0));
  EXPECT_EQ(s.ctl.iped, 0);
  EXPECT_EQ(s.ctl.irngf, 0);
  EXPECT_EQ(s.yparm.cp_count, 0);
  EXPECT_EQ(s.ctl.llneg, 0);
  // This is 299.8 rounded to single precision. The comparison is exact, so the double 299.8 would
  // not match.
  EXPECT_EQ(s.save.freq_mhz, 299.79998779296875);
  EXPECT_EQ(s.zload.ngf_loaded, 0);
  EXPECT_EQ(s.gnd.gndkind, 1);
  EXPECT_EQ(s.gnd.gndmethod, 0);
  // The next structure starts its own groups and has no sources yet.
  EXPECT_EQ(s.ctl.iflow, 1);
  EXPECT_EQ(s.vsorc.naf + s.vsorc.ncsd, 0);
  // iflow was left at 12 by the WG card; after the reset this EX opens a new set and becomes
  // source 1.
  r.card("EX 0 1 2");
  EXPECT_EQ(r.st->vsorc.naf, 1);
  EXPECT_EQ(r.st->vsorc.afseg[1], 2);

  // With an NGF file in use the frequency and ground come from the file.
  ControlRun g;
  // Read before icasx is set, since FR and GN stop the run once a file is in use.
  g.cards({"FR 0 1 0 0 10", "GN 1 2 0 0 4 .1 2 .001"});
  g.st->zload.ngf_loaded = 1;
  // This makes the difference to the first half, where ngf_loaded was 1 as well and the defaults
  // still replaced frequency and ground.
  g.st->matpar.icasx = 1;
  controlDefaults(*g.st);
  EXPECT_EQ(g.st->save.freq_mhz, 10.0);
  EXPECT_EQ(g.st->gnd.gndkind, 2);
  EXPECT_EQ(g.st->gnd.gndmethod, 1);
  EXPECT_EQ(g.st->gnd.nradial, 2);
  EXPECT_EQ(g.st->zload.ngf_loaded, 1);
  // Progress is reset in both cases; only the values that belong to the file survive.
  EXPECT_EQ(g.st->ctl.igo, 1);
}

// Runs a test body in a fresh temporary working directory.
class InTempDir : public ::testing::Test {
 protected:
  // The code under test opens PLTDAT.ZAV by its bare name, so the working directory itself has to
  // change. It belongs to the whole process, so these tests must not share a process with others
  // running at the same time.
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("zav_run_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an interrupted earlier run may have left under the same name.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    // The old directory is restored first, because some systems refuse to remove the current one.
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path old_, dir_;
};

using ControlPlot = InTempDir;

// The file is not replaced when the PL card is read: the records reach PLTDAT.ZAV only when the
// sink is closed, and a second PL card goes on with the same sink.
TEST_F(ControlPlot, FirstPlCardCreatesThePlotFileLaterOnesKeepIt) {
  {
    // A file from an earlier run, 11 bytes long, so that its size tells whether it has been
    // replaced.
    std::FILE* f = std::fopen("PLTDAT.ZAV", "wb");
    std::fputs("old content", f);
    std::fclose(f);
  }
  ControlRun r;
  EXPECT_EQ(r.card("PL 1 2 0 3"), CardAction::next);
  EXPECT_EQ(r.st->plot.plot_kind, 1);
  EXPECT_EQ(r.st->plot.plot_opt1, 2);
  EXPECT_EQ(r.st->plot.plot_opt2, 0);
  EXPECT_EQ(r.st->plot.plot_opt3, 3);
  ASSERT_TRUE(r.st->io.plot);
  // Kept only to compare the address after the next PL card; the state still owns the sink.
  const Sink* first = r.st->io.plot.get();
  r.st->io.plot->put("record");
  r.st->io.plot->endLine();
  r.card("PL 3 1 0 3");
  EXPECT_EQ(r.st->io.plot.get(), first);
  EXPECT_EQ(r.st->plot.plot_kind, 3);
  // Even a flush must not touch the old file; its size is still 11.
  r.st->io.plot->flush();
  EXPECT_EQ(std::filesystem::file_size("PLTDAT.ZAV"), 11u);  // the old file stays until the run ends
  r.st->io.plot->close();
  // The six letters of record and a two-byte line end make 8 bytes.
  EXPECT_EQ(std::filesystem::file_size("PLTDAT.ZAV"), 8u);  // replaced once, not again
  EXPECT_TRUE(r.lines().empty());
}

TEST_F(ControlPlot, PlotFileThatCannotBeCreatedStops) {
  // A directory of that name makes the creation fail. The stop must come at the PL card itself,
  // and the listing ends with the reason given by the system.
  std::filesystem::create_directory("PLTDAT.ZAV");
  ControlRun r;
  EXPECT_THROW(r.card("PL 1 1"), RunStop);
  EXPECT_EQ(r.lines(), (std::vector<std::string>{
                           "", "", "", "          PLOT DATA FILE PLTDAT.ZAV CANNOT BE CREATED - Is a directory"}));
}

}  // namespace
}  // namespace zav
