// Constants of the basis functions and the field kernels. The widened
// single-precision ones carry their exact widened value (pinned by tests).
#pragma once

namespace zav {

// Half electrical length pi L at or below which 1 - cos 2(pi L) comes from
// its series (0.015 as a single-precision number).
inline constexpr double kOmcSeriesLimit = 0.014999999664723873;
// Euler's constant in the thin-wire charge factor aj.
inline constexpr double kEulerGamma = 0.577215664;
// Slope-discontinuity source current factor (1/60).
inline constexpr double kSourceCurrentFactor = 0.01666666667;

// R below which (cos R - 1) / R comes from its series (0.2 as a
// single-precision number).
inline constexpr double kGfSeriesLimit = 0.20000000298023224;

// eta / (8 pi^2) of the thin-wire kernel (the patch kernel uses 4.771341188).
inline constexpr double kWireCon = 4.771341189;

}  // namespace zav
