/*
 * Copies segments and patches from the state's shared arrays into one record, turning centre-form
 * segments into end points and patch tangents into normals.
 */
#include "geometry/structure_record.hpp"

#include "state/state.hpp"

namespace zav {

StructureRecord structureRecord(const State& st) {
  const Data& d = st.data;
  StructureRecord r;
  r.number = st.tally.structures;
  r.segments.reserve(static_cast<std::size_t>(d.nseg));
  for (int i = 1; i <= d.nseg; ++i) {
    // Ends from the centre, the length and the direction cosines.
    const double h = 0.5 * d.seglen[i];
    const double ux = d.dirx[i], uy = d.diry[i], uz = st.angl.dirz[i];
    // Centre x 3, length 2 and ux 1 give h = 1 and ends at x = 2 and 4.
    r.segments.push_back({i, d.itag[i], d.posx[i] - h * ux, d.posy[i] - h * uy, d.posz[i] - h * uz, d.posx[i] + h * ux,
                          d.posy[i] + h * uy, d.posz[i] + h * uz, d.segrad[i]});
  }
  for (int k = 1; k <= d.npat; ++k) {
    // In a patch's slot the segment arrays change meaning: seglen, dirx and diry hold the first
    // tangent, dirz the normal's sign.
    const int s = d.patchSlot(k);
    // The unit normal normsign * (t1 x t2).
    const double t1x = d.seglen[s], t1y = d.dirx[s], t1z = d.diry[s];
    const double t2x = d.tan2x[s], t2y = d.tan2y[s], t2z = d.tan2z[s];
    const double sg = st.angl.dirz[s];
    r.patches.push_back({k, d.posx[s], d.posy[s], d.posz[s], sg * (t1y * t2z - t1z * t2y), sg * (t1z * t2x - t1x * t2z),
                         sg * (t1x * t2y - t1y * t2x), d.segrad[s], t1x, t1y, t1z, t2x, t2y, t2z});
  }
  return r;
}

}  // namespace zav
