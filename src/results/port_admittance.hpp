// portAdmittances: the voltage sources of a solution as the ports of an
// N-port, for a Touchstone file of several sources.
//
// The short-circuit admittance matrix Y (I = Y V over the sources) takes one
// solution per port with the matrix already factored. Each drive j puts 2
// volts on port j and 1 volt on every other port, V_j = e_j + 1 (a shorted
// port, at 0 volts, has no finite admittance in the input-parameter table,
// which every solution makes). The measured currents are then
// M = Y (U + 1 1^T), and since (U + 1 1^T)^-1 = U - 1 1^T / (n + 1),
// column j of Y is M e_j - (M 1) / (n + 1): only the sum of the drives
// is subtracted, and the drives' matrix has a condition number of n + 1.
#pragma once

namespace zav {

struct State;
class StructureSolve;

// After the solution of a voltage-source excitation, when the run is asked
// for a Touchstone file and the solution has two sources or more: hands the
// PortAdmittanceRecord of its sources to the reports. The extra solutions
// go through `solver` and netwk (networks and loads included) and list
// nothing; the run's own solution (currents, network state, source
// voltages) is left as it was.
void portAdmittances(State& st, StructureSolve& solver);

}  // namespace zav
