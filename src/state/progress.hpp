// Progress of a run, told to a caller's function as the run goes: which
// frequency of the sweep, and the fill and factorization of its matrix. The
// function may stop the run: it returns false, and the run ends cleanly at
// that point with the records made so far.
#pragma once

#include <functional>
#include <string_view>

namespace zav {

struct Progress {
  enum class Step {
    fill,      // the matrix of this frequency is being filled
    factor,    // the matrix is filled and being factored
    factored,  // the matrix is factored; the solution and fields follow
  };
  Step step = Step::fill;
  int frequency = 1;      // the frequency's number in its sweep (1 the first)
  int frequencies = 1;    // the frequencies of the sweep
  double freq_mhz = 0.0;  // the frequency
  int unknowns = 0;       // the order of the matrix
};

// Called at each step; false stops the run. With several workers (--jobs)
// it is called from their threads, one call at a time.
using ProgressFunction = std::function<bool(const Progress&)>;

// The stop message of a run its progress function stopped.
inline constexpr std::string_view kCancelledMessage = "RUN STOPPED BY THE CALLER'S PROGRESS FUNCTION";

}  // namespace zav
