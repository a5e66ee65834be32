// The pattern pictures of --plot (pattern_N.svg): a pattern table that is
// one cut as a polar chart of its gains (dBi) over the part of the circle
// the cut covers: an azimuth chart for a cut in phi, an elevation chart
// (degrees above the horizon, 0 to 90 on each side) for a cut in theta
// that stays above the horizon, a full chart in theta otherwise; with the
// maximum gain and its direction, the front-to-back ratio and the -3 dB
// beamwidth. A pattern that is no cut is named in `notes`.
#pragma once

#include <string>
#include <vector>

#include "output/svg_plots.hpp"
#include "state/results.hpp"

namespace zav {

std::vector<SvgPicture> cutPictures(const RunRecords& records, std::vector<std::string>& notes);

}  // namespace zav
