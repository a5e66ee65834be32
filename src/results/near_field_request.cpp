#include "results/near_field_request.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "listing/sink.hpp"
#include "listing/stop.hpp"
#include "matrix/near_field.hpp"
#include "parallel/thread_pool.hpp"
#include "state/numbers.hpp"
#include "state/results.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

// One point of the grid (metres) and what its evaluation left: the field,
// the kernels' diagnostic notes, a stop or fault of the kernels.
struct GridPoint {
  double x = 0.0, y = 0.0, z = 0.0;
  cx f[3];
  DiagnosticList diag;
  std::exception_ptr fault;
};

constexpr std::size_t kPointBlock = 2048;  // points evaluated ahead of the listing
constexpr std::size_t kPointChunk = 4;     // points of one item of the pool

// Evaluates points[0 .. count-1] side by side on the pool, each thread with a
// kernel workspace of its own (rfar and extk those of the last fill), each
// point with its own list for the kernels' notes; st is only read.
void gridFields(State& st, std::vector<GridPoint>& points, std::size_t count, bool magnetic) {
  ThreadPool& pool = st.pool();
  std::vector<KernelWork> work(static_cast<std::size_t>(pool.threads()));
  for (KernelWork& w : work) {
    w.dataj.rfar = st.work.dataj.rfar;
    w.dataj.extk = st.work.dataj.extk;
  }
  const State& cs = st;
  const double wavlen = cs.data.wavlen;
  const auto chunks = static_cast<int>((count + kPointChunk - 1) / kPointChunk);
  pool.forEach(chunks, [&](int c, int worker) {
    KernelWork& w = work[static_cast<std::size_t>(worker)];
    const std::size_t end = std::min(count, (static_cast<std::size_t>(c) + 1) * kPointChunk);
    for (std::size_t k = static_cast<std::size_t>(c) * kPointChunk; k < end; ++k) {
      GridPoint& pt = points[k];
      w.diag = &pt.diag;
      try {
        if (magnetic) {
          nhfld(cs, w, pt.diag, pt.x / wavlen, pt.y / wavlen, pt.z / wavlen, pt.f[0], pt.f[1], pt.f[2]);
        } else {
          nefld(cs, w, pt.diag, pt.x / wavlen, pt.y / wavlen, pt.z / wavlen, pt.f[0], pt.f[1], pt.f[2]);
        }
      } catch (...) {
        pt.fault = std::current_exception();
      }
    }
  });
}

}  // namespace

void nfpat(State& st) {
  const Fpat& fp = st.fpat;
  NearFieldRecord r;
  r.freq_mhz = st.save.freq_mhz;
  r.excitation = st.seq.inc;
  r.magnetic = fp.nf_magnetic != 0;
  r.spherical = fp.nf_mode != 0;
  const bool spherical = r.spherical;
  const bool magnetic = r.magnetic;
  // The points in the listing's order, evaluated a block at a time on the
  // pool; each point keeps its kernel notes. A stop of the kernels, or a
  // field that is not finite, hands the points finished before it to the
  // reports first.
  std::vector<GridPoint> block(kPointBlock);
  std::size_t count = 0;
  auto recordBlock = [&] {
    gridFields(st, block, count, magnetic);
    for (std::size_t k = 0; k < count; ++k) {
      const GridPoint& pt = block[k];
      if (pt.fault) {
        r.stop_notes = pt.diag.entries;
        st.reports.publish(&Report::nearField, r);
        std::rethrow_exception(pt.fault);
      }
      const cx ex = pt.f[0], ey = pt.f[1], ez = pt.f[2];
      // A point too far for the field arithmetic (its distance squared
      // overflows) has no finite field to list.
      if (!finite(ex) || !finite(ey) || !finite(ez)) {
        r.stop_notes = pt.diag.entries;
        st.reports.publish(&Report::nearField, r);
        stopWith(st.listing(), "(///,10X,'ERROR - THE NEAR FIELD AT X, Y, Z =',1P,3E12.4,' METERS IS NOT FINITE')",
                 pt.x, pt.y, pt.z);
      }
      r.points.push_back(NearFieldPoint{pt.x, pt.y, pt.z, phasor(ex), phasor(ey), phasor(ez), pt.diag.entries});
    }
    for (std::size_t k = 0; k < count; ++k) {
      block[k].diag.entries.clear();
      block[k].fault = nullptr;
    }
    count = 0;
  };
  // A full block goes to the reports at once; the rest of the request
  // continues it.
  auto publishBlock = [&] {
    recordBlock();
    st.reports.publish(&Report::nearField, r);
    r.points.clear();
    r.continues = true;
  };
  double cth = 0.0, sth = 0.0, cph = 0.0, sph = 0.0;
  double znrt = fp.nf_z0 - fp.nf_dz;
  for (int i = 1; i <= fp.nf_nz; ++i) {
    znrt = znrt + fp.nf_dz;
    if (spherical) {
      cth = std::cos(kDegToRad * znrt);
      sth = std::sin(kDegToRad * znrt);
    }
    double ynrt = fp.nf_y0 - fp.nf_dy;
    for (int j = 1; j <= fp.nf_ny; ++j) {
      ynrt = ynrt + fp.nf_dy;
      if (spherical) {
        cph = std::cos(kDegToRad * ynrt);
        sph = std::sin(kDegToRad * ynrt);
      }
      double xnrt = fp.nf_x0 - fp.nf_dx;
      for (int kk = 1; kk <= fp.nf_nx; ++kk) {
        xnrt = xnrt + fp.nf_dx;
        GridPoint& pt = block[count++];
        if (spherical) {
          pt.x = xnrt * sth * cph;
          pt.y = xnrt * sth * sph;
          pt.z = xnrt * cth;
        } else {
          pt.x = xnrt;
          pt.y = ynrt;
          pt.z = znrt;
        }
        if (count == kPointBlock) publishBlock();
      }
    }
  }
  if (count > 0) recordBlock();
  r.complete = true;
  st.reports.publish(&Report::nearField, r);
}

}  // namespace zav
