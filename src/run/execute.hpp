// The solution sequence started by XQ, NE, NH, RP and WG.
//
// Five steps, entered at the step the progress state igo names: 1 frequency
// set-up (scaling the structure to wavelengths, the ground), 2 loading,
// environment, matrix fill and factorization, 3 excitation and currents,
// 4 near fields, 5 radiation pattern. The FR sweep and the incidence
// directions of a plane wave are two loops around them. Returns when the
// driver is to read the next control card.
#pragma once

namespace zav {

struct State;

void execute(State& st);

}  // namespace zav
