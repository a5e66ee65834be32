// Current expansion: coefficients of every segment, and one basis function.
#pragma once

namespace zav {

struct Crnt {};

struct Segj {};

}  // namespace zav
