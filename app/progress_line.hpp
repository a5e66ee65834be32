// The progress of a run on the error stream: on a terminal one line that is
// rewritten in place (and erased once a matrix is factored, so that the
// warnings of the run never share it); with --progress plain lines, one per
// step, for logs.
#pragma once

#include "zav/zav.hpp"

// The progress function of the program; `lines` for plain lines.
zav::ProgressFunction progressOnErrors(bool lines);
