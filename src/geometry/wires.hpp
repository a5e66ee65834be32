// Generators of straight wires, arcs and helices. Each appends ns segments
// in the input form (end 1 in posx/posy/posz, end 2 in seglen/dirx/diry, in
// the deck's length unit) and resets the symmetry counts.
#pragma once

namespace zav {
struct State;

// Straight wire from (xw1, yw1, zw1) to (xw2, yw2, zw2): ns segments, the
// first of radius rad; each segment is lenratio times as long and radratio
// times as thick as the one before; tag itg.
void wire(State& st, double xw1, double yw1, double zw1, double xw2, double yw2, double zw2, double rad,
          double lenratio, double radratio, int ns, int itg);

// Arc of radius arcrad in the x-z plane about the origin, from angfrom to
// angto (degrees, from the x axis towards z), ns segments of wire radius rad.
void arc(State& st, int itg, int ns, double arcrad, double angfrom, double angto, double rad);

// Helix (or spiral) rising along z from 0 to |hlen|, turnsp apart between
// turns; the sign of hlen chooses the hand. Radii xrad1, yrad1 at z = 0 and
// xrad2, yrad2 at the top. A zero yrad2 (spiral) or yrad1 (helix) takes its
// default, written back to the caller. Prints the cone or pitch lines.
void helix(State& st, double turnsp, double hlen, double xrad1, double& yrad1, double xrad2, double& yrad2, double rad,
           int ns, int itg);

}  // namespace zav
