// Run-driver state and the requests stored by the control cards.
#pragma once

namespace zav {

struct Control {};

struct Fpat {};

struct Save {};

struct Csave {};

struct Plot {};

struct Yparm {};

}  // namespace zav
