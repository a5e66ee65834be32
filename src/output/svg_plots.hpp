// SVG pictures of a run (--plot DIR), drawn from its result records:
//   structure.svg (structure_N.svg for the N-th of several): the structure in
//     three views (top, front, side), wires and patches, its voltage
//     sources and loaded segments marked;
//   impedance.svg: resistance and reactance at each source against frequency;
//   swr.svg: the standing-wave ratio at each source against frequency, for
//     the reference impedance z0; both drawn for each sweep (the input
//     parameters of one FR card's frequencies solved by its first execution
//     card, never mixed with another card's), impedance_N.svg and swr_N.svg
//     for the N-th of several sweeps that have pictures.
//   pattern_N.svg: the N-th pattern of the run, when its table is one cut
//     (every direction at one phi, or at one theta): its three gains (dBi)
//     on a polar grid;
//   gain.svg: the gains against frequency of a pattern of one direction
//     over a sweep.
// The impedance, SWR and gain pictures need a sweep of two frequencies or
// more. Every picture has a title, axes with units and a legend.
#pragma once

#include <string>
#include <vector>

#include "state/results.hpp"

namespace zav {

struct SvgPicture {
  std::string name;  // file name
  std::string text;  // the SVG document
};

// `sweeps` holds the input parameters of each sweep of the run, in order.
std::vector<SvgPicture> svgPictures(const RunRecords& records,
                                    const std::vector<std::vector<InputParametersRecord>>& sweeps, double z0);

}  // namespace zav
