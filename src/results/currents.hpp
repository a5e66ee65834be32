// The currents of a solved excitation as a record, and its power budget.
#pragma once

#include "state/results.hpp"

namespace zav {

struct State;
struct Control;

// What drove the excitation, as the last EX card left it.
Incidence incidenceOf(const Control& k);

// The solved current vector (st.crnt) as a record: every segment's current
// and charge density with its location, every patch's surface current, the
// PT and PQ selections, and the ohmic loss in the loads summed over every
// segment (zero without segments).
CurrentsRecord solvedCurrents(const State& st);

// Keeps the magnitude of the last segment PT 2 or 3 selects for the
// normalized receiving pattern (directions 1..kMaxRcvPattern).
void storeReceivingMagnitude(State& st, const CurrentsRecord& r);

// Input, radiated, structure-loss and network-loss power and the efficiency
// of a voltage-source excitation. Stops when the sources put no power in.
PowerBudgetRecord powerBudgetOf(const State& st, double structureLoss);

}  // namespace zav
