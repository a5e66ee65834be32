// The bounds within which a frequency and the constants of a finite ground
// mean something physically. Beyond them the kernels' integrations meet
// their step limit at every entry of the matrix (a frequency of 1E-200 MHz:
// millions of notes), or the Sommerfeld tables never converge (a dielectric
// constant of 1E-150): such a deck is refused at its card, with the bounds.
#pragma once

namespace zav {

struct State;

inline constexpr double kLowestMhz = 1.0e-9;   // 1 mHz
inline constexpr double kHighestMhz = 1.0e10;  // 10 PHz: the structure at far below a micrometre a wavelength
inline constexpr double kLowestEpsr = 1.0;     // no matter has a relative dielectric constant below that of vacuum
inline constexpr double kHighestEpsr = 1.0e12;
// A conductivity in S/m or, negative, the negated imaginary part of the
// dielectric constant: at most this in magnitude (far beyond any metal:
// 1E12 S/m already grounds like a perfect conductor).
inline constexpr double kHighestConductivity = 1.0e12;

// Stops the run when a positive frequency (MHz) lies outside kLowestMhz to
// kHighestMhz; the card names where it came from ("FR CARD", "N.G.F. FILE",
// "SWEEP"). A frequency of zero or below is left to the frequency step,
// which refuses it with its own message.
void refuseFrequencyOutOfRange(State& st, const char* from, double mhz);

// Stops the run when the ground constants of a GN card lie outside their
// bounds.
void refuseGroundOutOfRange(State& st, double epsr, double sig);

}  // namespace zav
