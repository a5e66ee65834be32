// The ground under the structure, as the kernels, the fill, the excitation
// and the fields read it.
//
// A run's ground is described by the records `gnd` (the model and its
// parameters at the frequency, set by the GN card and the environment step),
// `ggrid` (the Sommerfeld interpolation tables), `neargrid` (the table near
// the image over a highly conducting ground) and `gwav` (the ground-wave
// parameters). `Ground` is one const view of them: the computing code
// asks it which model is in force and uses its operations (the image pass,
// the reflection quantities, the Sommerfeld correction) instead of reading
// the model numbers itself.
#pragma once

#include <complex>

#include "state/ground_parameters.hpp"
#include "state/sommerfeld_records.hpp"
#include "state/workspace.hpp"

namespace zav {

class Diagnostics;
struct State;

class Ground {
 public:
  // The ground models. A method number of the GN card other than 1
  // (perfect) and 2 (Sommerfeld) is the reflection-coefficient ground, as the
  // environment lists it.
  enum class Model { free_space, perfect, reflection, sommerfeld };

  Ground(const Gnd& gnd, const Ggrid& grid, const NearGrid& near, const Gwav& gwav)
      : gnd_(gnd), grid_(grid), near_(near), gwav_(gwav) {}

  Model model() const {
    if (gnd_.gndkind != 2) return Model::free_space;
    if (gnd_.method() == GroundMethod::perfect) return Model::perfect;
    if (gnd_.method() == GroundMethod::sommerfeld) return Model::sommerfeld;
    return Model::reflection;
  }
  // A ground plane at z = 0 (any model but free space): the kernels make an
  // image pass, the excitation adds a reflected wave, the far field an image.
  bool present() const { return model() != Model::free_space; }
  bool perfect() const { return model() == Model::perfect; }
  bool reflection() const { return model() == Model::reflection; }
  bool sommerfeld() const { return model() == Model::sommerfeld; }
  // The kernels' passes: 1 the source itself, 2 also its image in z = 0.
  int passes() const { return present() ? 2 : 1; }

  // The parameters of the ground at the frequency: zsurf, epsratio, the
  // radial screen, the cliff, the pattern request mode.
  const Gnd& parameters() const { return gnd_; }

  // The Sommerfeld correction of the wire source in w.dataj at the point
  // (xi, yi, zi), ai the observation radius, added to its fields (the
  // correction to the quasi-static image the image pass subtracted); the
  // integration's step-limit notes go to diag.
  void addSommerfeldCorrection(KernelWork& w, Diagnostics& diag, double xi, double yi, double zi, double ai) const;

 private:
  const Gnd& gnd_;
  const Ggrid& grid_;
  const NearGrid& near_;
  const Gwav& gwav_;
};

// The ground of the run in st.
Ground groundOf(const State& st);

}  // namespace zav
