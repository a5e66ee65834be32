// Scratch records of the field kernels, one set per thread of a fill.
//
// A kernel reads its source from `dataj`, the integrand parameters from
// `tmi` / `tmh`, and writes nothing else: a fill thread that owns one
// KernelWork needs no lock. All lengths are in wavelengths (k = 2 pi).
#pragma once

#include <array>
#include <complex>
#include <stdexcept>

#include "state/currents.hpp"
#include "state/sommerfeld_records.hpp"

namespace zav {

class Diagnostics;

// Record `dataj`: the source element handed to the field kernels and the
// nine field values they return.
struct Dataj {
  double srclen = 0.0;                           // wire: segment length; patch: patch area
  double srcrad = 0.0;                           // wire: segment radius
  double srcx = 0.0, srcy = 0.0, srcz = 0.0;     // segment (or patch) centre
  double srcdx = 0.0, srcdy = 0.0, srcdz = 0.0;  // direction end 1 -> end 2 (patch: t1)
  // Field (x, y, z) of the constant, sine and cosine current terms of a wire
  // source; for a patch source fa is the field of a unit current along t1
  // and fb along t2.
  std::array<std::complex<double>, 3> fa{}, fb{}, fc{};
  double rfar = 0.0;  // distance at and beyond which a source is lumped (set per fill)
  // Extended-kernel treatment of end 1 / end 2: 0 the wire continues
  // smoothly, 1 free end, 2 any other junction.
  int kend1 = 0;
  int kend2 = 0;
  int extk = 0;                               // 1: extended thin-wire kernel in force (set per fill)
  int ppass = 1;                              // patch kernels: 1 direct pass, 2 image pass
  double pt2x = 0.0, pt2y = 0.0, pt2z = 0.0;  // patch source: second unit tangent t2
};

// Record `tmi`: fixed parameters of the wire-kernel integrand.
struct Tmi {
  double tzobs = 0.0;  // k * axial coordinate of the observation point
  double trho2 = 0.0;  // (k * radial distance)^2
  int tfull = 1;       // 0: observation at the source centre (singular part removed)
};

// Record `tmh`: fixed parameters of the patch-kernel integrand.
struct Tmh {
  double hzobs = 0.0;  // k * axial coordinate of the observation point
  double hrho2 = 0.0;  // (k * radial distance)^2
};

struct KernelWork {
  Dataj dataj;
  Tmi tmi;
  Tmh tmh;
  // The basis-function parts a fill thread works with (trio of the source
  // segment). The serial record with the NGF lists is State::segj.
  Segj segj;
  // Sommerfeld ground correction: the observation point and source
  // orientation, and the interpolation cache of this thread.
  Incom incom;
  IntrpCache intrp;
  // Where the kernels run with this workspace leave their diagnostic notes:
  // for the serial workspace State::work the run's own receiver
  // (State::diagnostics); a thread of a parallel fill points it at a list of
  // its own.
  Diagnostics* diag = nullptr;
};

// A fresh workspace whose kernels' notes go to diag.
inline KernelWork workspaceFor(Diagnostics& diag) {
  KernelWork w;
  w.diag = &diag;
  return w;
}

// The receiver of the notes of the kernels run with w.
inline Diagnostics& diagnosticsOf(const KernelWork& w) {
  if (w.diag == nullptr) throw std::logic_error("kernel workspace without a receiver of its diagnostic notes");
  return *w.diag;
}

}  // namespace zav
