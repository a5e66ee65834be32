// Matrix storage plan, the matrix area, the symmetry transform, scratch vector.
#pragma once

namespace zav {

struct Matpar {};

struct Cmb {};

struct Smat {};

struct Scratm {};

}  // namespace zav
