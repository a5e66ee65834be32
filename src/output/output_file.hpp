// Side files of a run (JSON, CSV, Touchstone, SVG): each is written under a
// temporary name in its folder and renamed when complete, so that a reader
// never sees half a file and a failed write leaves any earlier file intact.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace zav {

// Writes `text` to `path` through a temporary file beside it. Returns an
// empty string, or what went wrong ("cannot write out.json: No such file
// or directory").
std::string writeWhole(const std::filesystem::path& path, std::string_view text);

// Creates the folder `dir` (and its parents) when it is missing. Returns an
// empty string, or what went wrong.
std::string makeFolder(const std::filesystem::path& dir);

}  // namespace zav
