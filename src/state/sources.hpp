// Voltage sources.
#pragma once

namespace zav {

struct Vsorc {};

}  // namespace zav
