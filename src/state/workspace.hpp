// Scratch records of the field kernels, one set per thread of a fill.
#pragma once

namespace zav {

struct KernelWork {};

}  // namespace zav
