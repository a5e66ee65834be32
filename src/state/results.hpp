// Result records: what a run computed, one record per step of each
// frequency and excitation. The computing steps fill them; the reports (the
// listing, the plot file, and any report a library caller registers) read
// them and never change or compute a number. Units as the listing shows
// them unless a member says otherwise.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "state/diagnostics.hpp"
#include "state/end_join.hpp"
#include "state/numbers.hpp"

namespace zav {

// A complex value with its magnitude and phase (degrees), as listed.
struct Phasor {
  cx value;
  double magnitude = 0.0;
  double phase = 0.0;  // degrees
};

Phasor phasor(cx value);  // value, |value|, cang(value)

// The PT and PQ requests in force for one excitation, kept with its
// currents so that every report selects the same lines.
struct PrintRequest {
  // PT: -2 every segment, -1 none, 0 selected segments, 1 selected in
  // receiving-pattern form, 2 as 1 and the normalized receiving pattern, 3
  // that pattern only.
  int currents = -2;
  // PQ: -1 none, -2 every segment, other values selected segments.
  int charges = -1;
};

// What drove an excitation, as listed (degrees and metres): a plane wave
// (EX types 1 to 3) or a current source (type 4); voltage sources (types 0
// and 5) leave the rest at zero.
struct Incidence {
  int type = 0;  // EX type, 0 to 5
  // Plane wave: incidence angles, polarization angle eta, axial ratio.
  double theta = 0.0, phi = 0.0, eta = 0.0, axial_ratio = 0.0;
  // Current source: position (metres), orientation (degrees), dipole moment.
  double x = 0.0, y = 0.0, z = 0.0, alpha = 0.0, beta = 0.0, moment = 0.0;
};

// The excitation of one solution (listed for EX types 1 to 4).
struct ExcitationRecord {
  double freq_mhz = 0.0;
  int excitation = 1;  // number of the incidence direction
  Incidence incidence;
  PrintRequest print;
};

// One network of the network data table (NT, or TL as a straight or crossed
// line), as the run uses it.
struct NetworkEntry {
  int type = 0;            // 1 NT two-port, 2 straight line, 3 crossed line
  int tag1 = 0, seg1 = 0;  // first port: tag and segment
  int tag2 = 0, seg2 = 0;  // second port
  // NT: the admittance matrix elements Y11, Y12, Y22 (real and imaginary,
  // mhos). Line: characteristic impedance (ohms), length (metres; a line
  // given no length spans the distance between its port segments' centres)
  // and the shunt admittances at its two ends (real and imaginary, mhos).
  double p1 = 0.0, p2 = 0.0, p3 = 0.0, p4 = 0.0, p5 = 0.0, p6 = 0.0;
};

struct NetworkDataRecord {
  double freq_mhz = 0.0;
  std::vector<NetworkEntry> networks;  // in the order of the cards
};

// One row of the connection-point and input-parameter tables.
struct PortRow {
  int tag = 0, seg = 0;
  cx voltage;                 // volts
  cx current;                 // amperes
  cx impedance;               // ohms, voltage / current
  cx admittance;              // mhos, current / voltage
  double power = 0.0;         // watts, Re(V conj(I)) / 2
  bool slope_source = false;  // a current-slope-discontinuity source (EX type 5), listed with "*"
};

// The voltages and currents at the network ports of one excitation.
struct ConnectionPointsRecord {
  double freq_mhz = 0.0;
  int excitation = 1;
  bool quiet = false;         // not listed (later directions of a receiving pattern)
  std::vector<PortRow> rows;  // the non-source ports, then the source ports
};

// The antenna input parameters: one row per voltage source.
struct InputParametersRecord {
  double freq_mhz = 0.0;
  int excitation = 1;
  int structure = 1;          // the number of the structure solved (StructureRecord)
  std::vector<PortRow> rows;  // applied-field sources, then slope sources
};

// One segment's solution.
struct SegmentCurrent {
  int seg = 0;  // segment number 1..nseg
  int tag = 0;
  double x = 0.0, y = 0.0, z = 0.0;  // centre, wavelengths
  double length = 0.0;               // wavelengths
  Phasor current;                    // amperes
  Phasor charge;                     // charge density, coulombs per metre
  // Selected by the PT request (its tag and positions; every segment for
  // PT -2, none for PT -1) for a current or receiving-pattern line.
  bool current_selected = false;
  bool charge_selected = false;  // selected by the PQ request
};

// One surface patch's current, amperes per metre.
struct PatchCurrent {
  int patch = 0;                     // patch number 1..npat
  double x = 0.0, y = 0.0, z = 0.0;  // centre, wavelengths
  Phasor t1, t2;                     // components along the two tangent vectors
  cx ex, ey, ez;                     // rectangular components
};

// The currents of one excitation: every segment and patch in order.
struct CurrentsRecord {
  double freq_mhz = 0.0;
  int excitation = 1;  // number of the incidence direction (1 but for plane-wave loops)
  Incidence incidence;
  PrintRequest print;
  std::vector<SegmentCurrent> segments;
  std::vector<PatchCurrent> patches;
  double structure_loss = 0.0;  // ohmic loss in the loads, watts
};

// The segment has a line in the currents table: every segment with PT -2,
// the selected ones with PT 0.
inline bool listsCurrentLine(const CurrentsRecord& r, const SegmentCurrent& s) {
  return s.current_selected && r.print.currents <= 0;
}

// The segment has a receiving-pattern line: the selected ones with PT 1 and 2.
inline bool listsReceivingLine(const CurrentsRecord& r, const SegmentCurrent& s) {
  return s.current_selected && (r.print.currents == 1 || r.print.currents == 2);
}

// The power budget of a voltage-source excitation (EX types 0 and 5), watts.
struct PowerBudgetRecord {
  double freq_mhz = 0.0;
  double input = 0.0;
  double radiated = 0.0;
  double structure_loss = 0.0;
  double network_loss = 0.0;
  double efficiency = 0.0;  // percent
};

// One segment of the structure as built (metres), from end 1 to end 2.
struct StructureSegment {
  int seg = 0;  // segment number 1..nseg
  int tag = 0;
  double x1 = 0.0, y1 = 0.0, z1 = 0.0;
  double x2 = 0.0, y2 = 0.0, z2 = 0.0;
  double radius = 0.0;
};

// One surface patch as built (metres): centre, unit normal, area (m^2).
struct StructurePatch {
  int patch = 0;  // patch number 1..npat
  double x = 0.0, y = 0.0, z = 0.0;
  double nx = 0.0, ny = 0.0, nz = 0.0;
  double area = 0.0;
  // The unit tangents t1 and t2 of the patch's plane: the solver takes a
  // patch as the square of its area along them (it divides it so at a
  // wire junction), which is how the pictures draw it.
  double t1x = 0.0, t1y = 0.0, t1z = 0.0;
  double t2x = 0.0, t2y = 0.0, t2z = 0.0;
};

// An execution card (XQ, NE, NH, RP, WG) as it starts its work; the records
// of that work follow it. The first execution after an FR card (or at the
// start of a structure) solves the FR card's frequencies: a sweep. Any
// later execution card computes at the sweep's last frequency only.
struct ExecutionRecord {
  std::string card;     // "XQ", "NE", "NH", "RP", "WG"
  int card_number = 0;  // its number among the control cards, as the listing's "DATA CARD NO." says
  int sweep = 0;        // the number of the sweep it solves, 1 the run's first; 0 when it is no sweep's first
  int frequencies = 1;  // the frequencies it solves
  int structure = 1;    // the number of the structure solved (StructureRecord)
};

// The structure of a geometry section, after its end card (one record per
// structure of the deck, in order).
struct StructureRecord {
  int number = 1;  // the geometry section it came from, 1 the first (the records made with it carry the number)
  std::vector<StructureSegment> segments;
  std::vector<StructurePatch> patches;
};

// One frequency of the input-impedance summary.
struct ImpedanceRow {
  double freq_mhz = 0.0;
  double resistance = 0.0, reactance = 0.0, magnitude = 0.0;  // ohms
  double phase = 0.0;                                         // degrees
  // The same divided by the normalization impedance (the phase unchanged).
  double norm_resistance = 0.0, norm_reactance = 0.0, norm_magnitude = 0.0;
};

// The input impedance over a frequency sweep (an FR sweep with a PT... summary
// request), listed after its last frequency.
struct ImpedanceSummaryRecord {
  int source_seg = 0;          // the segment of the last source
  double normalization = 0.0;  // ohms: the largest magnitude, or the one given
  bool truncated = false;      // more frequencies than rows kept (50)
  std::vector<ImpedanceRow> rows;
};

// One incidence direction of the normalized receiving pattern.
struct ReceivingRow {
  double theta = 0.0, phi = 0.0;  // degrees
  double db = 0.0;                // 20 log10 of the ratio
  double ratio = 0.0;             // received current over the largest one
};

// The normalized receiving pattern of a plane-wave loop (PT 2 and 3).
struct ReceivingPatternRecord {
  double freq_mhz = 0.0;
  double factor = 0.0;     // the largest received current (amperes); 0: none in any direction, no rows
  Incidence incidence;     // eta, polarization and axial ratio of the wave
  int seg = 0;             // the segment whose current is received
  bool truncated = false;  // more directions than values kept (200)
  std::vector<ReceivingRow> rows;
};

// The far-field ground of a pattern with a cliff or screen option (RP I1 2
// to 6), as listed: metres and the second medium's constants.
struct FarGround {
  bool screen = false;  // a radial-wire screen (modes 4 to 6)
  int nradial = 0;
  double screen_len = 0.0, screen_rad = 0.0;  // metres
  bool cliff = false;                         // a cliff (every mode but 4)
  std::string cliff_kind;                     // "LINEAR" or "CIRCLE", six characters
  double cliff_dist = 0.0, cliff_hgt = 0.0;   // metres
  double eps = 0.0;                           // relative dielectric constant of the second medium
  double sig = 0.0;                           // its conductivity, mhos per metre
};

// One direction of the radiation pattern.
struct PatternPoint {
  double theta = 0.0, phi = 0.0;  // degrees
  // dB: the major- and minor-axis gains, or the vertical and horizontal ones
  // (axis mode 1), and the total gain.
  double gain1 = 0.0, gain2 = 0.0, gain_total = 0.0;
  double axial_ratio = 0.0;  // minor over major axis
  double tilt = 0.0;         // degrees
  std::string sense;         // "LINEAR", "LEFT  ", "RIGHT ", or blank
  // The field components: volts per metre times the distance (or at the
  // range of the request), phases in degrees.
  double eth_magnitude = 0.0, eth_phase = 0.0, eph_magnitude = 0.0, eph_phase = 0.0;
};

// One point of the fields near the ground (RP I1 = 1), volts per metre.
struct GroundFieldPoint {
  double rho = 0.0, phi = 0.0, z = 0.0;  // metres, degrees, metres
  Phasor eth, eph, erd;                  // E-theta, E-phi, E-radial
};

// One entry of the normalized gain table.
struct NormalizedGain {
  double theta = 0.0, phi = 0.0;  // degrees
  double gain = 0.0;              // dB relative to the normalization factor
};

// The radiation pattern of one excitation.
struct PatternRecord {
  double freq_mhz = 0.0;
  int excitation = 1;
  int mode = 0;  // RP I1: 0 normal, 1 fields near the ground, 2-6 cliff and screen options
  bool has_far_ground = false;
  FarGround far_ground;                          // modes 2 to 6
  bool headed = false;                           // the table heading was reached
  bool ranged = false;                           // the fields are given at the range of the request
  double range = 0.0;                            // metres
  double range_factor = 0.0, range_phase = 0.0;  // exp(-jkr)/r at that range: 1/metres, degrees
  int gain_kind = 0;                             // 0 power gain, 1 directive gain
  int axis_mode = 0;                             // 0 major/minor axis gains, 1 vertical/horizontal
  std::vector<PatternPoint> points;              // theta fastest; over ground none below the horizon
  std::vector<GroundFieldPoint> ground_points;   // mode 1
  bool averaged = false;
  double average_gain = 0.0;  // average power gain over the solid angle
  double solid_angle = 0.0;   // in units of pi steradians
  int norm_mode = 0;          // 0 none, 1 major, 2 minor, 3 vertical, 4 horizontal, 5 total
  double norm_factor = 0.0;   // dB
  std::vector<NormalizedGain> normalized;
  // False for the part of a pattern finished before an error stop (the
  // averages and the normalized table are then missing).
  bool complete = false;
};

// One point of a near-field request.
struct NearFieldPoint {
  double x = 0.0, y = 0.0, z = 0.0;  // metres
  // The Cartesian components: volts per metre (electric field) or amperes
  // per metre (magnetic field).
  Phasor fx, fy, fz;
  // The notes the kernels made while evaluating this point (step limits of
  // the integrations), listed before the point's own line; mostly empty.
  std::vector<Diagnostic> kernel_notes;
};

// The fields of one near-field request (NE electric, NH magnetic) on its
// grid, the first coordinate fastest.
struct NearFieldRecord {
  double freq_mhz = 0.0;
  int excitation = 1;      // number of the incidence direction
  bool magnetic = false;   // NH: H in amperes per metre; NE: E in volts per metre
  bool spherical = false;  // the grid was given as radius, phi and theta (the points are still x, y, z)
  std::vector<NearFieldPoint> points;
  // A request is handed over in parts of at most a block of points, as they
  // are evaluated, so that a large grid is never held whole: a part that
  // continues the request of the part before it carries no heading. A
  // library run's records hold each request as one record, its parts joined.
  bool continues = false;
  // True for the last part of a request that finished; false for the parts
  // before it, and for the part finished before an error stop, whose
  // stop_notes are the kernel notes of the point the evaluation stopped at,
  // listed after the finished points and before the message.
  bool complete = false;
  std::vector<Diagnostic> stop_notes;
};

// One pair of chosen segments of the isolation table.
struct CouplingPair {
  // Each segment by its tag, its position on the tag (as the CP card gives
  // it) and its segment number.
  int tag1 = 0, pos1 = 0, seg1 = 0;
  int tag2 = 0, pos2 = 0, seg2 = 0;
  // The short-circuit admittances of the pair as a two-port (mhos): the two
  // self admittances and the mean of the two measured mutual ones.
  cx y11, y22, y12;
  double factor = 0.0;  // the coupling factor c = |y12^2| / (2 Re y11 Re y22 - Re y12^2)
  // c lies within 0..1: the pair has a maximum coupling (otherwise the
  // listing has an error line for it and the members below are zero).
  bool valid = false;
  double max_coupling_db = 0.0;  // the maximum available gain, 10 log10, dB
  cx load_impedance;             // ohms, at the second segment, for the maximum
  cx input_impedance;            // ohms, at the first segment, with that load
};

// The isolation table of a CP set, after its last chosen segment has been
// excited: every pair (1,2), (1,3), ... (2,3), ... in order.
struct CouplingRecord {
  double freq_mhz = 0.0;
  std::vector<CouplingPair> pairs;
};

// The antenna environment of one frequency, as listed.
struct EnvironmentRecord {
  double freq_mhz = 0.0;
  // 0 free space, 1 perfect ground, 2 finite ground by the reflection
  // coefficient approximation, 3 finite ground by the Sommerfeld solution.
  int ground = 0;
  bool screen = false;  // a radial-wire ground screen (finite ground only)
  int nradial = 0;
  double screen_len = 0.0, screen_rad = 0.0;  // metres
  // Finite ground: the relative dielectric constant, the conductivity (mhos
  // per metre; a negative GN conductivity converted at its first frequency)
  // and the complex dielectric constant eps - j sig wavelength 59.96.
  double eps = 0.0, sig = 0.0;
  cx epsc;
  // Sommerfeld solution: the tables were set up and checked for this
  // frequency (not for a frequency a shared sweep leaves to another worker,
  // which lists no method line).
  bool sommerfeld_tables = false;
  // False for an environment whose set-up stopped (ground constants with no
  // surface impedance, tables of another dielectric constant): the heading
  // and the screen, if reached, are listed before the message.
  bool complete = false;
};

// One LD card of the structure loading table, as listed.
struct LoadRow {
  int type = 0;  // LD type: 0 series, 1 parallel, 2 and 3 the same per metre, 4 fixed impedance, 5 wire conductivity
  // The card's tag and its first and last position on the tag (tag 0: the
  // first and last segment numbers; all three 0: every segment).
  int tag = 0, first = 0, last = 0;
  // The card's values in their columns, the others zero: types 0 to 3 the
  // resistance (ohms), inductance (henrys) and capacitance (farads), per
  // metre for types 2 and 3; type 4 the impedance (ohms); type 5 the
  // conductivity (mhos per metre).
  double resistance = 0.0, inductance = 0.0, capacitance = 0.0;
  cx impedance;
  double conductivity = 0.0;
};

// The structure loading of one frequency.
struct LoadingRecord {
  double freq_mhz = 0.0;
  int structure = 1;  // the number of the structure loaded (StructureRecord)
  // 0 loaded by LD cards (the table), 1 loaded only in the NGF section
  // (loads saved with it), 2 not loaded.
  int loading = 2;
  std::vector<LoadRow> rows;  // in the order of the cards
  bool loaded_twice = false;  // some segment has the impedances of two cards, added
  // False for the part of the table finished before an error stop at a card.
  bool complete = false;
};

// The matrix step of one frequency: the processor seconds of the fill and
// of the factorization (the clock of the process, so the work of every
// thread counts). Not made when an NGF file in use has no new unknowns.
struct MatrixTimingRecord {
  double freq_mhz = 0.0;
  double fill_s = 0.0;
  double factor_s = 0.0;
};

// The storage plan of the interaction matrix at one frequency set-up: the
// stored matrix of nrow x ncol entries in core (plan 1, all equations; plan
// 2, one symmetric section) or in blocks on the matrix files (plans 3 to 5).
// Published also when the plan fails for want of storage, with the blocks
// planned up to the failure (zero where none).
struct StoragePlanRecord {
  int nrow = 0, ncol = 0;
  int area = 0;                                // entries of the matrix area
  int plan = 0;                                // matcase 1..5; 0 when no plan was reached
  int nblocks = 0, colsblk = 0, colslast = 0;  // blocks of the filled matrix on file
  int nblksym = 0, colssym = 0, colslsym = 0;  // blocks of the blocked LU (plan 5)
  bool insufficient = false;                   // the area cannot hold one column block
  int structure = 1;                           // the number of the structure planned (StructureRecord)
  // A matrix on files (plan 3 to 5): the memory it would take whole (MB of
  // 10^6 bytes) and the capacity (--core) that would hold it in memory, 0
  // when it is beyond any (the largest int).
  int memory_mb = 0;
  int core_to_hold = 0;
};

// The processor seconds of one blocked factorization on the matrix files.
struct FileFactorTimeRecord {
  double seconds = 0.0;
};

// One voltage source seen as a port of the structure.
struct PortId {
  int tag = 0, seg = 0;
  bool slope_source = false;  // EX type 5
};

// The short-circuit admittance matrix of the voltage sources of one
// solution, seen as the ports of an N-port (made when a Touchstone file is
// asked for and the solution has several sources): y[(i - 1) * n + j - 1]
// is the current (amperes) into port i for 1 volt across port j with every
// other port shorted. The ports are the sources in the order of the
// input-parameter table (applied-field sources, then slope sources, each in
// card order).
struct PortAdmittanceRecord {
  double freq_mhz = 0.0;
  std::vector<PortId> ports;
  std::vector<cx> y;  // mhos, n x n by rows
};

// NGF files. The ends of one segment as a numerical Green's function file
// holds them (metres).
struct NgfSegmentEnds {
  double x1 = 0.0, y1 = 0.0, z1 = 0.0;
  double x2 = 0.0, y2 = 0.0, z2 = 0.0;
};

// The NGF file a GF card read: its structure, matrix storage, frequency,
// ground and comment lines, as the summary box lists them; with GF 1 also
// the ends of its segments.
struct NgfFileRecord {
  int segments = 0, patches = 0;
  int sections = 1;      // symmetric sections (listed when more than one)
  int core_storage = 0;  // complex numbers of the matrix area
  int matcase = 0;       // storage case of the matrix, 1 to 4
  int matrix_size = 0;   // complex numbers of the whole matrix (listed for cases 3 and 4)
  double freq_mhz = 0.0;
  // 0 free space, 1 perfect ground, 2 finite ground by the reflection
  // coefficient approximation, 3 finite ground by the Sommerfeld solution.
  int ground = 0;
  double eps = 0.0, sig = 0.0;        // finite ground: dielectric constant, conductivity (mhos/m)
  std::vector<std::string> comments;  // the comment lines, kCommentColumns each
  bool segment_table = false;         // GF 1: the segment ends are listed
  // False for a file that holds no checksum (written by an earlier version):
  // its records were read unchecked, which the error stream notes.
  bool checksum = true;
  std::string name;  // the file's name as read
  std::vector<NgfSegmentEnds> segment_ends;
  int structure = 1;  // the number of the geometry section whose GF card read it
};

// The NGF file a WG card wrote: its unit and the complex numbers of its
// matrix storage.
struct NgfSavedRecord {
  int unit = 0;
  int core_storage = 0;
  int structure = 1;  // the number of the structure saved
};

// The storage plan of the new unknowns of a run on an NGF file: case 1 all
// in core; cases 2 to 4 B, C and D on files, in blocks of rows (B) and of
// rows or columns (B by columns, C and D).
struct NgfPlanRecord {
  int new_unknowns = 0;
  int icasx = 1;
  int nblkbx = 0, rowsbx = 0, rowslbx = 0;    // B by rows: blocks, rows per block, rows in the last
  int nblkbl = 0, rcblkbl = 0, rclastbl = 0;  // B by columns, C and D: blocks, per block, in the last
  int structure = 1;                          // the number of the structure planned
};

// One line of the segment table: the segment in centre form (metres,
// degrees) and the connection codes listed around its number.
struct SegmentRow {
  int seg = 0, tag = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double length = 0.0;
  double alpha = 0.0, beta = 0.0;  // elevation and azimuth of the direction, degrees
  double radius = 0.0;
  int before = 0, after = 0;  // the listed I- and I+ codes
  EndJoin end1, end2;         // what end 1 and end 2 are joined to
};

// One line of the patch table: centre, unit normal, area and the two unit
// tangents.
struct PatchRow {
  int patch = 0;
  double x = 0.0, y = 0.0, z = 0.0;
  double nx = 0.0, ny = 0.0, nz = 0.0;
  double area = 0.0;
  double t1x = 0.0, t1y = 0.0, t1z = 0.0;
  double t2x = 0.0, t2y = 0.0, t2z = 0.0;
};

// The segment and patch tables of a geometry section, made at its GE card.
// Each table is listed when it has rows.
struct SegmentationRecord {
  std::vector<SegmentRow> segments;
  std::vector<PatchRow> patches;
  // False when a segment of no length or radius stopped the run: the rows
  // end with that segment.
  bool complete = false;
  int structure = 1;  // the number of the geometry section (StructureRecord)
};

// A junction of three or more segment ends: its segments, negative for
// end 1, positive for end 2.
struct Junction {
  int number = 0;
  std::vector<int> ends;
};

// The connection summary of a geometry section (its GE card), as far as the
// connection got before a stop.
struct ConnectionRecord {
  int ground = 0;  // the GE ground flag: 0 none, > 0 ends joined to their image, < 0 not joined
  // The totals were counted: segments, segments of a symmetric cell, the
  // symmetry flag, patches, patches of a cell, and the number of cells.
  bool counted = false;
  int nseg = 0, nsegcell = 0, symflag = 0, npat = 0, npatcell = 0, cells = 1;
  bool junction_table = false;  // the structure has segments: their junctions are sought
  std::vector<Junction> junctions;
  bool junctions_walked = false;  // every junction was found (none listed as such)
  int structure = 1;              // the number of the geometry section (StructureRecord)
};

// The note after a GH card's line: the cone angle of a spiral (radians), or
// the pitch angle of a helix (degrees) and its length of wire per turn
// (metres).
struct HelixRecord {
  bool spiral = false;
  double cone = 0.0;
  double pitch = 0.0;
  double wire_per_turn = 0.0;
  int structure = 1;  // the number of the geometry section of the GH card
};

// A point as a geometry card gives it (metres): a wire end, a patch corner.
struct Corner {
  double x = 0.0, y = 0.0, z = 0.0;
};

// The lines of the structure table that the geometry cards make as they are
// read, one alternative per kind of line, each with the numbers it lists.
// The heading before the first card after GF.
struct StructureHeadingLine {};
// GW: a straight wire, its segments numbered first to last.
struct WireLine {
  int wire = 0;
  Corner end1, end2;
  double radius = 0.0;  // 0: tapered, the GC card's line follows
  int segments = 0, first = 0, last = 0, tag = 0;
};
// The GC card after a GW card of radius 0.
struct TaperLine {
  double length_ratio = 0.0, radius1 = 0.0, radius2 = 0.0;
};
// GA: a wire arc (angles in degrees).
struct ArcLine {
  int wire = 0;
  double arc_radius = 0.0, angle1 = 0.0, angle2 = 0.0, radius = 0.0;
  int segments = 0, first = 0, last = 0, tag = 0;
};
// GH: a helix or spiral, its radii in x and y at its two ends.
struct HelixLine {
  double spacing = 0.0, length = 0.0;
  int wire = 0;
  double radius_x1 = 0.0, radius_y1 = 0.0, radius_x2 = 0.0, radius_y2 = 0.0, radius = 0.0;
  int segments = 0, first = 0, last = 0, tag = 0;
};
// SP or SC: the number, shape letter and first two corners of a patch (of an
// arbitrary patch, "P": its centre, and its elevation, azimuth and area).
struct PatchLine {
  int patch = 0;
  std::string shape;  // "P", "R", "T" or "Q"
  Corner c1, c2;
};
// The last two corners of the patch of the line before.
struct PatchCornersLine {
  Corner c3, c4;
};
// SM: a surface of nx by ny rectangular patches, the first numbered `patch`.
struct SurfaceLine {
  int patch = 0;
  Corner c1, c2;
  int nx = 0, ny = 0;
};
// GX: reflection in the planes normal to the axes marked.
struct ReflectionLine {
  bool x = false, y = false, z = false;
  int tag_increment = 0;
};
// GR: copies rotated about the z axis.
struct RotationLine {
  int copies = 0, tag_increment = 0;
};
// GS: the section scaled.
struct ScalingLine {
  double factor = 0.0;
};
// GM: the move card as read (rotations in degrees, translations in metres,
// the first tag moved as the real number the card gives).
struct MoveLine {
  int tag_increment = 0, copies = 0;
  double rot_x = 0.0, rot_y = 0.0, rot_z = 0.0, dx = 0.0, dy = 0.0, dz = 0.0, first_tag = 0.0;
};
using GeometryLine = std::variant<StructureHeadingLine, WireLine, TaperLine, ArcLine, HelixLine, PatchLine,
                                  PatchCornersLine, SurfaceLine, ReflectionLine, RotationLine, ScalingLine, MoveLine>;
struct GeometryCardRecord {
  GeometryLine line;
  int structure = 1;  // the number of the geometry section being read
};

// Every record of a run, in the order the run made them (a library run
// returns them).
struct RunRecords {
  std::vector<StructureRecord> structures;
  std::vector<ExecutionRecord> executions;
  std::vector<ExcitationRecord> excitations;
  std::vector<NetworkDataRecord> network_data;
  std::vector<ConnectionPointsRecord> connection_points;
  std::vector<InputParametersRecord> input_parameters;
  std::vector<CurrentsRecord> currents;
  std::vector<PowerBudgetRecord> power_budgets;
  std::vector<ImpedanceSummaryRecord> impedance_summaries;
  std::vector<ReceivingPatternRecord> receiving_patterns;
  std::vector<PatternRecord> patterns;
  std::vector<NearFieldRecord> near_fields;
  std::vector<CouplingRecord> couplings;
  std::vector<PortAdmittanceRecord> port_admittances;
  std::vector<EnvironmentRecord> environments;
  std::vector<LoadingRecord> loadings;
  std::vector<MatrixTimingRecord> matrix_timings;
  std::vector<StoragePlanRecord> storage_plans;
  std::vector<FileFactorTimeRecord> file_factor_times;
  std::vector<NgfFileRecord> ngf_files;
  std::vector<NgfSavedRecord> ngf_saved;
  std::vector<NgfPlanRecord> ngf_plans;
  std::vector<GeometryCardRecord> geometry_cards;
  std::vector<SegmentationRecord> segmentations;
  std::vector<ConnectionRecord> connections;
  std::vector<HelixRecord> helices;
  std::vector<Diagnostic> diagnostics;  // every diagnostic note, in the order listed
};

}  // namespace zav
