#include "results/near_field_request.hpp"

#include <cmath>

#include "listing/plot_records.hpp"
#include "listing/stop.hpp"
#include "listing/writer.hpp"
#include "matrix/near_field.hpp"
#include "state/numbers.hpp"
#include "state/state.hpp"

namespace zav {

namespace {

using cdouble = std::complex<double>;

}  // namespace

namespace {
bool finite(const cdouble& z) { return std::isfinite(z.real()) && std::isfinite(z.imag()); }
}  // namespace

void nfpat(State& st) {
  const Fpat& fp = st.fpat;
  Sink& listing = st.listing();
  if (fp.nf_magnetic == 0) {
    write(listing,
          "(///,35X,32H- - - NEAR ELECTRIC FIELDS - - -,//,12X,14H-  LOCATION  -,21X,8H-  EX  -,"
          "15X,8H-  EY  -,15X,8H-  EZ  -,/,8X,1HX,10X,1HY,10X,1HZ,10X,9HMAGNITUDE,3X,5HPHASE,6X,"
          "9HMAGNITUDE,3X,5HPHASE,6X,9HMAGNITUDE,3X,5HPHASE,/,6X,6HMETERS,5X,6HMETERS,5X,"
          "6HMETERS,8X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,7HDEGREES,6X,7HVOLTS/M,3X,"
          "7HDEGREES)");
  } else {
    write(listing,
          "(///,35X,32H- - - NEAR MAGNETIC FIELDS - - -,//,12X,14H-  LOCATION  -,21X,8H-  HX  -,"
          "15X,8H-  HY  -,15X,8H-  HZ  -,/,8X,1HX,10X,1HY,10X,1HZ,10X,9HMAGNITUDE,3X,5HPHASE,6X,"
          "9HMAGNITUDE,3X,5HPHASE,6X,9HMAGNITUDE,3X,5HPHASE,/,6X,6HMETERS,5X,6HMETERS,5X,"
          "6HMETERS,9X,6HAMPS/M,3X,7HDEGREES,7X,6HAMPS/M,3X,7HDEGREES,7X,6HAMPS/M,3X,"
          "7HDEGREES)");
  }

  const bool spherical = fp.nf_mode != 0;
  const double wavlen = st.data.wavlen;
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
        double xob, yob, zob;
        if (spherical) {
          xob = xnrt * sth * cph;
          yob = xnrt * sth * sph;
          zob = xnrt * cth;
        } else {
          xob = xnrt;
          yob = ynrt;
          zob = znrt;
        }
        cdouble ex, ey, ez;
        if (fp.nf_magnetic == 0) {
          nefld(st, xob / wavlen, yob / wavlen, zob / wavlen, ex, ey, ez);
        } else {
          nhfld(st, xob / wavlen, yob / wavlen, zob / wavlen, ex, ey, ez);
        }
        // A point too far for the field arithmetic (its distance squared
        // overflows) has no finite field to list.
        if (!finite(ex) || !finite(ey) || !finite(ez)) {
          stopWith(listing, "(///,10X,'ERROR - THE NEAR FIELD AT X, Y, Z =',1P,3E12.4,' METERS IS NOT FINITE')", xob,
                   yob, zob);
        }
        const double tmp1 = std::abs(ex);
        const double tmp2 = cang(ex);
        const double tmp3 = std::abs(ey);
        const double tmp4 = cang(ey);
        const double tmp5 = std::abs(ez);
        const double tmp6 = cang(ez);
        write(listing, "(2X,3(2X,F9.4),1X,3(3X,1P,E11.4,2X,0P,F7.2))", xob, yob, zob, tmp1, tmp2, tmp3, tmp4, tmp5,
              tmp6);
        nearFieldPlotRecord(plotFile(st), xob, yob, zob, ex, ey, ez);
      }
    }
  }
}

}  // namespace zav
