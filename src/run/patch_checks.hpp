// Checks of the surface patches: warnings on the error stream (never in the
// listing) about patch models the formulation cannot handle.
#pragma once

namespace zav {

struct State;

// After the geometry end card (metres): wire ends that lie on a patch
// without being joined to it, and patch surfaces with free edges (the patch
// equations hold for closed bodies).
void checkPatchGeometry(State& st);

// At the start of a sweep (metre copies taken): patches large against the
// shortest wavelength of the sweep, whose highest frequency is fmax (MHz).
void checkPatchSize(State& st, double fmax);

}  // namespace zav
