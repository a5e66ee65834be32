/*
 * Settles, before a matrix run starts, whether it may go on, and redirects what the unseen ranks
 * write. The refusal is returned as text, with the empty string as consent. UnseenRank changes the
 * caller's names and options in place and moves the whole process to a new folder, so it has to be
 * built before the run uses any of them.
 */
#include "mpi/matrix_run.hpp"

#include <mpi.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "run/shared_sweeps.hpp"
#include "state/options.hpp"

namespace zav {

int ranksOnThisMachine() {
  MPI_Comm local;
  MPI_Comm_split_type(MPI_COMM_WORLD, MPI_COMM_TYPE_SHARED, 0, MPI_INFO_NULL, &local);
  int n = 1;
  MPI_Comm_size(local, &n);
  MPI_Comm_free(&local);
  return n;
}

std::string matrixRunRefusal(const ProcessGrid& grid, int ranks, const std::vector<std::string>& names) {
  // The product is taken in long: a 65536x65536 grid would overflow an int.
  if (static_cast<long>(grid.rows) * grid.cols != ranks) {
    return "--grid " + std::to_string(grid.rows) + "x" + std::to_string(grid.cols) + " needs " +
           std::to_string(static_cast<long>(grid.rows) * grid.cols) + " ranks; the run has " + std::to_string(ranks);
  }
  if (names.size() < 2) return "--distribute matrix needs the deck and the listing named on the command line";
  std::ifstream in(names[0], std::ios::binary);
  if (!in) return "cannot read the deck " + names[0];
  std::ostringstream deck;
  deck << in.rdbuf();
  if (sweepsMustBeSerial(deck.str())) {
    return "a deck that writes or reads an NGF file is not solved with --distribute matrix (the file holds one "
           "process's matrix)";
  }
  return "";
}

UnseenRank::UnseenRank(std::vector<std::string>& names, RunOptions& options) {
  // Must come before chdir, after which a relative deck name would be looked up in the new folder.
  names[0] = std::filesystem::absolute(names[0]).string();
  names[1] = "/dev/null";
  options.json_file.clear();
  options.touchstone_file.clear();
  options.csv_dir.clear();
  options.plot_dir.clear();
  std::string pattern = (std::filesystem::temp_directory_path() / "zav2d-rank-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr || chdir(pattern.c_str()) != 0) {
    std::perror("zav2d: a folder of its own for an MPI rank");
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
  folder_ = pattern;
  // The error stream is kept on another descriptor for the message of a
  // fault that ends the run.
  errors_ = dup(STDERR_FILENO);
  // The copy is taken before stderr is reopened; a later one would lead to /dev/null as well.
  if (errors_ < 0 || std::freopen("/dev/null", "w", stdout) == nullptr ||
      std::freopen("/dev/null", "w", stderr) == nullptr) {
    MPI_Abort(MPI_COMM_WORLD, 1);
  }
}

UnseenRank::~UnseenRank() {
  std::error_code ignored;
  // Leaves the folder before deleting it; the error_code overloads report failure without throwing
  // from a destructor.
  std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
  std::filesystem::remove_all(folder_, ignored);
}

}  // namespace zav
