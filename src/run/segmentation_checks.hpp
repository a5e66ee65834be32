// Segmentation checks: warnings on the error stream about a model the
// thin-wire solution handles badly. They never touch the listing; --quiet
// keeps them off the error stream (they are counted all the same).
#pragma once

namespace zav {

struct State;

// The checks of the geometry alone, after the geometry end card (segments in
// centre form, metres): length against radius, the radius ratio of joined
// segments, patches long against the segment that ends on them, wires that
// come close to or cross one another without a junction.
void checkGeometry(State& st);

// The checks that need the frequency sweep, at the start of a sweep (the
// metre copies of the structure taken): segment length against the shortest
// wavelength of the sweep and against the longest, the extended kernel for
// thick segments, and the Sommerfeld ground for wires low over a
// reflection-coefficient ground.
void checkSweep(State& st);

}  // namespace zav
