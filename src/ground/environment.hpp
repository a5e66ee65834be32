// The antenna environment of a frequency: the ground records set up from
// the GN request for the frequency.
#pragma once

namespace zav {

struct State;
struct Gnd;
struct Save;

// Sets up the ground of the present frequency in st.gnd (and st.gwav, and
// the Sommerfeld tables st.ggrid): nothing for free space; epsratio 1 for a
// perfect ground; for a finite ground the complex dielectric constant
// (st.seq.epsc; a negative conductivity becomes a conductivity here and
// stays one), the surface impedance zsurf, the radial-wire screen and, for
// the Sommerfeld ground, the interpolation tables and the factor epsratio of
// the quasi-static image. Hands the environment record to the reports
// (before a stop, as far as it got). solvedHere is false for a frequency that
// another worker of a shared sweep solves: its Sommerfeld tables are then
// built only when they serve the later frequencies too.
void setUpEnvironment(State& st, bool solvedHere);

// The cliff of the far field (pattern modes 2, 3, 5, 6): its distance cliffd
// and height cliffh in wavelengths, and zsurf2 = 1/sqrt(eps2) of the second
// medium (the GN card's F3, F4) at the frequency of wavelength wavlen
// (metres).
void setUpCliff(Gnd& g, const Save& sv, double wavlen);

}  // namespace zav
