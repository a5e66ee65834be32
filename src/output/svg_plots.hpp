// SVG pictures of a run (--plot DIR), drawn from its result records:
//   structure.svg (structure_N.svg for the N-th of several): the structure in
//     three views (top, front, side), wires and patches, the ground and
//     its radials, the voltage sources and loaded segments marked
//     (output/svg_structure.hpp);
//   impedance.svg: resistance and reactance at each source against frequency;
//   swr.svg: the standing-wave ratio at each source against frequency, for
//     the reference impedance z0, from 1, its minimum marked;
//   smith.svg: the input impedance of each source over the sweep on a
//     Smith chart normalized to z0;
//   pattern_N.svg: the N-th pattern of the run, when its table is one cut
//     (every direction at one phi, or at one theta): its gains (dBi) on a
//     polar chart of the part of the circle it covers, with its maximum
//     gain, front-to-back ratio and beamwidth (output/svg_pattern.hpp);
//   gain.svg: the gains against frequency of a pattern of one direction
//     over a sweep.
// The impedance, SWR, Smith and gain pictures need a sweep of two
// frequencies or more; the first three are drawn for each sweep (the input
// parameters of one FR card's frequencies solved by its first execution
// card, never mixed with another card's), impedance_N.svg, swr_N.svg and
// smith_N.svg for the N-th of several sweeps that have pictures. Every picture has a title, axes with units and a
// legend of what it shows.
#pragma once

#include <string>
#include <vector>

#include "state/results.hpp"

namespace zav {

struct SvgPicture {
  std::string name;  // file name
  std::string text;  // the SVG document
};

// `notes` gets a line for each pattern that has no picture (not one cut).
// `sweeps` holds the input parameters of each sweep of the run, in order.
std::vector<SvgPicture> svgPictures(const RunRecords& records,
                                    const std::vector<std::vector<InputParametersRecord>>& sweeps, double z0,
                                    std::vector<std::string>& notes);

}  // namespace zav
