// Bounds on the work of one run, for harnesses that must keep every run small
// (the fuzz targets). The defaults set no bound, so a normal run never meets
// them; nothing in the program sets them.
#pragma once

namespace zav {

// Record of the work bounds.
struct RunLimits {
  // Largest number of segments plus patches of one structure; 0: no bound.
  // Checked wherever the slot capacity is checked, after it.
  int max_elements = 0;
  // Largest number of solution passes of the whole run; 0: no bound. Each
  // execution counts frequencies x excitations (incidence directions) x
  // (1 + pattern points + near-field points) of its request, before it starts.
  double max_passes = 0.0;
  double passes = 0.0;  // counted so far
};

// Thrown when a bound would be passed. The program itself never sets a bound,
// so it never sees one; a harness that sets bounds catches it and drops the
// input (the run ends there without a message).
struct LimitReached {};

}  // namespace zav
