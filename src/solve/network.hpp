// netwk: the structure solution for one excitation with the two-port
// networks and transmission lines coupled in, and the input parameters of
// every voltage source.
//
// A network joins the gaps of two segments (its ports). At a port that is an
// applied-field source the port voltage is the source voltage; at any other
// port it is unknown. The unknowns of the reduced system are the fields on
// the non-source ports: its matrix is the structure's response between those
// ports (one structure solve per port) combined with the network admittances
// scaled by the segment lengths, and it is factored once and reused while
// netfact is 1.
//
// Units: the structure solution holds currents scaled so that multiplying by
// wavlen gives amperes; fields are in the same scaled units, and a field
// times seglen times wavlen is a voltage in volts.
#pragma once

#include <complex>
#include <cstddef>
#include <span>

#include "state/results.hpp"

namespace zav {

struct State;

// The structure solve followed by the conversion to currents: replaces
// v(1..neq+neq2) (v[0] unused) by the solution for that right-hand side,
// turned into currents so that v(k) is the current at the centre of
// segment k.
class StructureSolve {
 public:
  virtual void operator()(State& st, std::span<std::complex<double>> v) = 0;
  // Solves count vectors as operator() solves each: vector q (from 0) is
  // vs[q * stride .. q * stride + neq + neq2], its entry 0 unused. One by
  // one unless a solve knows better (several right-hand sides at once).
  virtual void many(State& st, std::span<std::complex<double>> vs, int count, std::size_t stride);
  // The conversion alone, for a solution of the structure solved elsewhere
  // (as the solve leaves it, before its conversion).
  virtual void convert(State& st, std::span<std::complex<double>> v) = 0;

 protected:
  ~StructureSolve() = default;
};

// einc(1..neq+neq2) (einc[0] unused, normally crnt.cvec) holds the
// excitation vector and is replaced by the currents with the networks
// included; solveConvert is the structure solve and the conversion to
// currents (the run's is the partitioned solve with cabc). Sets zinput,
// pinput and pnetloss of netcx and hands the network connection-point table
// and the antenna input parameters to the reports. `solved`, when not empty,
// is solveConvert's solution of einc already at hand (solved beforehand with
// other right-hand sides, not yet converted), taken and converted instead of
// solving einc again.
void netwk(State& st, StructureSolve& solveConvert, std::span<std::complex<double>> einc,
           std::span<const std::complex<double>> solved = {});

// A transmission line of no given length (0 or less) spans the distance
// between the centres of its two port segments (metres), kept from then on.
void lineLengths(State& st);

// The networks as the solution uses them, for the reports.
NetworkDataRecord networkData(const State& st);

}  // namespace zav
