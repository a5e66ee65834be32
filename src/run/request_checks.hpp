// Checks of what an execution card asks for, made when the card runs: notes
// on the error stream (never in the listing) for a request the program
// answers otherwise than the card seems to ask.
#pragma once

namespace zav {

struct State;

// An execution card after the one that ran an FR sweep, with no FR card
// between: it runs at the sweep's last frequency only. A ground-wave
// pattern (RP 1) over a ground whose complex relative permittivity is small:
// the surface-impedance approximation of the ground wave is off by more
// than about 0.5 dB there.
void checkRequest(State& st);

}  // namespace zav
