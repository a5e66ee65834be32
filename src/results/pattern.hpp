// The radiation pattern of the solved structure.
#pragma once

namespace zav {
struct State;

// The pattern requested by the RP card (or XQ 1 to 3) over its grid of
// directions, handed to the reports as one record: the far-field ground
// parameters when an option of gnd.farmode is in force, one entry per
// direction with the gains of the chosen polarization pair (dB), the
// polarization ellipse and the field components (volts per metre times the
// range, or at the range of the request), then the average power gain and
// the normalized gain table when requested. Before an error stop the part
// finished so far is handed to the reports. Theta runs fastest, from fpat.th_start in n_theta steps; over
// ground directions below the horizon are skipped.
//
// Reads fpat (request and the input, network and loss powers pin_pat,
// pnet_pat, pwr_loss, watts), the excitation type and moment of ctl, gnd, the
// second medium and screen of save, and the solved currents through ffld.
// Sets gnd.cliffd, cliffh and zsurf2 for the cliff options.
//
// Stops the run on a mode outside 0..6, on a radial-wire screen option
// without radial wires of nonzero radius on a finite ground, and on mode 1
// (fields near the ground), which this build cannot evaluate yet.
void rdpat(State& st);

}  // namespace zav
