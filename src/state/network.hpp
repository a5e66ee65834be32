// Networks, transmission lines and the input parameters of the last solution.
#pragma once

namespace zav {

struct Netcx {};

}  // namespace zav
