#include "output/outputs.hpp"

#include "output/output_file.hpp"

namespace zav {

bool wantsOutputs(const RunOptions& o) { return !o.json_file.empty(); }

std::string writeOutputs(const RunRecords& records, const RunOptions& o, const RunDescription& run) {
  if (!o.json_file.empty()) {
    if (std::string e = writeWhole(o.json_file, jsonDocument(records, run)); !e.empty()) return e;
  }
  return {};
}

}  // namespace zav
