// Loads: the impedance of every segment.
#pragma once

namespace zav {

struct Zload {};

}  // namespace zav
