/*
 * Runs one deck over the ranks and gathers every worker's output on rank 0. Rank 0 calls run, or
 * release when there is nothing to share, while the other ranks wait in serve for the broadcast
 * that either one sends. With static sharing rank 0 is a worker too and bodies are dealt by
 * remainder; with dynamic sharing it only answers the claims of the others. A finished worker
 * packs its output into bytes and sends their count, then the bytes, which rank 0 unpacks into
 * that worker's slot.
 */
#include "mpi/mpi_team.hpp"

#include <mpi.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <map>
#include <stdexcept>
#include <type_traits>

#include "state/options.hpp"

namespace zav {

namespace {

// handOut receives one long under any tag, and the tag alone tells its meaning: a body for kClaim
// and kStopped, a byte count for kOutputSize.
enum Tag : int { kDeck = 1, kClaim, kAnswer, kStopped, kOutputSize, kOutput };

// Answers to a claim.
constexpr int kYours = 1, kTaken = 0, kAbandon = -1;

// The bytes of a worker's output. The records handed to reports are not
// carried: an MPI run writes the listing, the console text and the plot
// data.
class Bytes {
 public:
  template <class T>
  void put(const T& v) {
    // The raw memory of v is copied, so a type that owns storage elsewhere, such as a vector, must
    // not get here.
    static_assert(std::is_trivially_copyable_v<T>);
    const auto* p = reinterpret_cast<const char*>(&v);
    b_.insert(b_.end(), p, p + sizeof v);
  }
  // Chosen over the template for strings. The length goes first, as 8 bytes, so "abc" takes 11
  // bytes.
  void put(const std::string& s) {
    put(static_cast<std::uint64_t>(s.size()));
    b_.insert(b_.end(), s.begin(), s.end());
  }
  std::vector<char>& bytes() { return b_; }

 private:
  std::vector<char> b_;
};

class Reader {
 public:
  // Only a reference is kept: the vector must outlive the Reader.
  explicit Reader(const std::vector<char>& b) : b_(b) {}
  template <class T>
  void get(T& v) {
    static_assert(std::is_trivially_copyable_v<T>);
    need(sizeof v);
    std::memcpy(&v, b_.data() + at_, sizeof v);
    at_ += sizeof v;
  }
  void get(std::string& s) {
    std::uint64_t n = 0;
    get(n);
    need(n);
    s.assign(b_.data() + at_, n);
    at_ += n;
  }

 private:
  void need(std::size_t n) const {
    // Compared with what is left rather than as at_ + n, which could wrap for a huge length. at_
    // stays within the size, so the subtraction cannot wrap: with 20 bytes and at_ 12, a request
    // for 9 throws.
    if (n > b_.size() - at_) throw std::runtime_error("MPI worker output cut short");
  }
  const std::vector<char>& b_;
  std::size_t at_ = 0;
};

// The order and types of these puts are the whole format, with no field marks; a change here needs
// the same change in unpack.
std::vector<char> pack(const WorkerOutput& w) {
  Bytes b;
  b.put(static_cast<std::uint64_t>(w.log.chunks.size()));
  for (const Chunk& c : w.log.chunks) {
    b.put(c.kind);
    b.put(c.body);
    b.put(c.mhz);
    b.put(c.solved);
    b.put(c.table);
    b.put(c.iped);
    b.put(c.listing);
    b.put(c.console);
    b.put(c.errors);
    b.put(c.plot);
    b.put(c.somm_reports);
  }
  b.put(w.end.status);
  b.put(w.end.stop_text);
  b.put(w.end.message);
  b.put(w.end.card_line);
  b.put(w.end.card);
  b.put(w.end.hint);
  b.put(w.end.plotted);
  b.put(w.tally.warnings);
  b.put(w.tally.frequencies_before);
  b.put(w.tally.frequencies_of);
  b.put(static_cast<std::uint64_t>(w.tally.frequencies.size()));
  for (const double f : w.tally.frequencies) b.put(f);
  // bytes() returns a reference, so without the move the whole buffer would be copied.
  return std::move(b.bytes());
}

WorkerOutput unpack(const std::vector<char>& bytes) {
  Reader r(bytes);
  WorkerOutput w;
  std::uint64_t n = 0;
  r.get(n);
  for (std::uint64_t i = 0; i < n; ++i) {
    Chunk c;
    r.get(c.kind);
    r.get(c.body);
    r.get(c.mhz);
    r.get(c.solved);
    r.get(c.table);
    r.get(c.iped);
    r.get(c.listing);
    r.get(c.console);
    r.get(c.errors);
    r.get(c.plot);
    r.get(c.somm_reports);
    w.log.chunks.push_back(std::move(c));
  }
  r.get(w.end.status);
  r.get(w.end.stop_text);
  r.get(w.end.message);
  r.get(w.end.card_line);
  r.get(w.end.card);
  r.get(w.end.hint);
  r.get(w.end.plotted);
  r.get(w.tally.warnings);
  r.get(w.tally.frequencies_before);
  r.get(w.tally.frequencies_of);
  r.get(n);
  w.tally.frequencies.resize(n);
  for (double& f : w.tally.frequencies) r.get(f);
  return w;
}

void sendOutput(const WorkerOutput& w) {
  const std::vector<char> bytes = pack(w);
  const long n = static_cast<long>(bytes.size());
  // The count travels ahead so that rank 0 can size its buffer before it receives the bytes.
  MPI_Send(&n, 1, MPI_LONG, 0, kOutputSize, MPI_COMM_WORLD);
  MPI_Send(bytes.data(), static_cast<int>(n), MPI_CHAR, 0, kOutput, MPI_COMM_WORLD);
}

WorkerOutput receiveOutput(int from, long n) {
  std::vector<char> bytes(static_cast<std::size_t>(n));
  MPI_Recv(bytes.data(), static_cast<int>(n), MPI_CHAR, from, kOutput, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
  return unpack(bytes);
}

// Static sharing: body b is solved by worker b mod workers. No message
// passes while the workers run; a stop in one does not cut the others short.
class StaticShare : public SweepShare {
 public:
  StaticShare(int worker, int workers) : worker_(worker), workers_(workers) {}
  // With 3 workers, body 7 goes to worker 1. The answer depends on the number alone, so all ranks
  // agree without asking.
  bool claim(long body) override { return body % workers_ == worker_; }
  void stoppedAt(long) override {}
  bool abandoned(long) override { return false; }

 private:
  int worker_, workers_;
};

// Dynamic sharing: every claim is a question to rank 0.
class AskingShare : public SweepShare {
 public:
  bool claim(long body) override {
    MPI_Send(&body, 1, MPI_LONG, 0, kClaim, MPI_COMM_WORLD);
    int answer = kTaken;
    MPI_Recv(&answer, 1, MPI_INT, 0, kAnswer, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    // Set before the throw, so that abandoned() still answers true once the exception has left
    // this call.
    abandoned_ = answer == kAbandon;
    if (abandoned_) throw SweepAbandoned{};
    return answer == kYours;
  }
  void stoppedAt(long body) override { MPI_Send(&body, 1, MPI_LONG, 0, kStopped, MPI_COMM_WORLD); }
  bool abandoned(long) override { return abandoned_; }

 private:
  bool abandoned_ = false;
};

// Rank 0 of a dynamic team: answers the claims (the first rank to ask for a
// body solves it), notes the stops, and collects each worker's output.
std::vector<WorkerOutput> handOut(int workers) {
  // Rank 0 solves nothing here, so rank r has slot r - 1.
  std::vector<WorkerOutput> out(static_cast<std::size_t>(workers));
  std::map<long, int> owner;
  // LONG_MAX stands for no stop yet: no body can lie above it.
  long stopped = LONG_MAX;
  for (int done = 0; done < workers;) {
    long v = 0;
    MPI_Status s;
    MPI_Recv(&v, 1, MPI_LONG, MPI_ANY_SOURCE, MPI_ANY_TAG, MPI_COMM_WORLD, &s);
    if (s.MPI_TAG == kClaim) {
      // After a stop at body 5, a claim for 6 is abandoned, but 4 is still handed out, since it
      // comes before the stop. emplace leaves an existing owner in place, so a later asker is told
      // kTaken, while the owner asking again gets kYours.
      const int answer = v > stopped                                                    ? kAbandon
                         : owner.emplace(v, s.MPI_SOURCE).first->second == s.MPI_SOURCE ? kYours
                                                                                        : kTaken;
      MPI_Send(&answer, 1, MPI_INT, s.MPI_SOURCE, kAnswer, MPI_COMM_WORLD);
    } else if (s.MPI_TAG == kStopped) {
      // Stops may arrive in any order; the lowest counts. 8 and then 5 leaves 5, and a later 9
      // changes nothing.
      stopped = std::min(stopped, v);
    } else if (s.MPI_TAG == kOutputSize) {
      // The bytes are received from the rank that sent the count, whatever other ranks send
      // meanwhile. The loop ends only when every worker has delivered its output.
      out[static_cast<std::size_t>(s.MPI_SOURCE - 1)] = receiveOutput(s.MPI_SOURCE, v);
      ++done;
    }
  }
  return out;
}

void sendDeck(const std::string& deck) {
  long n = static_cast<long>(deck.size());
  MPI_Bcast(&n, 1, MPI_LONG, 0, MPI_COMM_WORLD);
  // MPI_Bcast takes a non-const pointer because other ranks receive through it; the root's buffer
  // is only read.
  MPI_Bcast(const_cast<char*>(deck.data()), static_cast<int>(n), MPI_CHAR, 0, MPI_COMM_WORLD);
}

}  // namespace

MpiTeam::MpiTeam(bool dynamic) : dynamic_(dynamic) {
  MPI_Comm_rank(MPI_COMM_WORLD, &rank_);
  MPI_Comm_size(MPI_COMM_WORLD, &size_);
}

std::vector<WorkerOutput> MpiTeam::run(const std::string& deck, const RunOptions& options) {
  // Set so that a later release() sends nothing: the workers take a single deck and would not join
  // another broadcast.
  released_ = true;
  sendDeck(deck);
  if (dynamic_) return handOut(size_ - 1);
  // Rank 0 works here too, so the slot is the rank itself, unlike in handOut. Its own share is
  // solved before any output is received.
  std::vector<WorkerOutput> out(static_cast<std::size_t>(size_));
  StaticShare mine(0, size_);
  runWorker(out[0], mine, deck, options);
  for (int r = 1; r < size_; ++r) {
    long n = 0;
    MPI_Recv(&n, 1, MPI_LONG, r, kOutputSize, MPI_COMM_WORLD, MPI_STATUS_IGNORE);
    out[static_cast<std::size_t>(r)] = receiveOutput(r, n);
  }
  return out;
}

void MpiTeam::release() {
  if (released_) return;
  released_ = true;
  // A negative length cannot be that of a deck, whereas 0 is an empty one. Without this message
  // the other ranks would wait in serve for ever.
  long none = -1;
  MPI_Bcast(&none, 1, MPI_LONG, 0, MPI_COMM_WORLD);
}

void MpiTeam::serve(const RunOptions& options) {
  long n = 0;
  MPI_Bcast(&n, 1, MPI_LONG, 0, MPI_COMM_WORLD);
  // Returns before the second broadcast, which release() does not send; the broadcasts of all
  // ranks have to pair up.
  if (n < 0) return;
  std::string deck(static_cast<std::size_t>(n), '\0');
  MPI_Bcast(deck.data(), static_cast<int>(n), MPI_CHAR, 0, MPI_COMM_WORLD);
  WorkerOutput out;
  if (dynamic_) {
    AskingShare share;
    runWorker(out, share, deck, options);
  } else {
    StaticShare share(rank_, size_);
    runWorker(out, share, deck, options);
  }
  sendOutput(out);
}

}  // namespace zav
