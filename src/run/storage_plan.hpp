// The storage plan of a frequency and the cells the solution uses.
//
// A structure built with GX or GR is solved by cells when its environment
// has the same symmetry. Free space has every symmetry. A ground (perfect,
// reflection-coefficient or Sommerfeld) is the same under any horizontal
// move and any rotation about a vertical axis, so it keeps vertical planes
// and vertical axes wherever they are, and breaks any other. A radial-wire
// ground screen is centred on the z axis: it keeps only planes that contain
// the z axis and the rotation about the z axis itself. A structure moved
// sideways by GM after its symmetry card (a move that keeps the symmetry of
// the structure) has its planes or axis moved with it. When the environment
// breaks the symmetry, the structure is solved as one cell, the full matrix
// in every storage case, as a structure that never had symmetry; the
// listing says so next to the storage plan. Its loads are those of the
// symmetric structure (every cell loaded as the first).
#pragma once

namespace zav {

struct State;

// How the environment of a structure relates to the symmetry its geometry
// built.
enum class SymmetryBreak {
  none,       // the symmetry holds (or there is none)
  tilted,     // a plane or the axis is not vertical, over a ground
  offCentre,  // a plane or the axis misses the centre of the radial-wire screen
};

// Whether the present environment (record gnd) keeps the symmetry of cells
// of nsegcell segments and npatcell patches with flag symflag, judged on the
// structure in metres (the copies of record seq).
SymmetryBreak symmetryBreak(const State& st, int nsegcell, int npatcell, int symflag);

// The counts of unknowns: neq (without an NGF file) and npeq from the cells
// in force.
void unknownCounts(State& st);

// Chooses the cells of the solution for the present environment (from the
// symmetry the geometry built, kept at the structure's first call) and plans
// the matrix storage (fblock) when no plan is in force or the plan in force
// was made for other cells. Nothing is done with an NGF file in use. Needs
// the geometry copies in metres.
void planStorage(State& st);

}  // namespace zav
