/*
 * Registers the listing report, then the plot report; both keep references, so io and plot must
 * outlive them.
 */
#include <memory>

#include "report/listing_report.hpp"
#include "report/plot_report.hpp"
#include "state/report.hpp"

namespace zav {

Reports::Reports(Streams& io, const Plot& plot) {
  add(std::make_unique<ListingReport>(io));
  add(std::make_unique<PlotReport>(io, plot));
}

}  // namespace zav
