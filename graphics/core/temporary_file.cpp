#include "graphics/core/temporary_file.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>

namespace velmora::graphics {
namespace {

// A short fixed prefix keeps the temporary name far below the folder's name limit whatever
// the thumbnail is called, and says which program left it should a crash leave one behind.
constexpr char kPrefix[] = ".velmora-";
constexpr int kRandomChars = 6;
constexpr int kAttempts = 100;

// The table a signal handler reads: no lock, no allocation, fixed entries. One entry per
// file being written at once; the tool makes at most 1024 files at once.
constexpr int kSlots = 1024;
constexpr std::size_t kNameBytes = 32;
static_assert(sizeof kPrefix - 1 + kRandomChars < kNameBytes);

enum SlotState : int { kFree = 0, kClaimed = 1, kHoldsFile = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  int folderFd = -1;
  std::array<char, kNameBytes> name{};
};

std::array<Slot, kSlots> table;
// Threads between the check of dying and the end of their open: the handler waits for them,
// so that no file is created after it has looked at the table.
std::atomic<int> creating{0};
std::atomic<bool> dying{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

// Letters and digits from the system's random source; the clock stands in should it fail.
std::string RandomChars(int count, int attempt) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;
  std::array<unsigned char, 16> noise{};
  if (::getrandom(noise.data(), noise.size(), GRND_NONBLOCK) != static_cast<ssize_t>(noise.size())) {
    std::uint64_t seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    seed ^= static_cast<std::uint64_t>(::gettid()) << 32 ^ static_cast<std::uint64_t>(attempt) * 0x9E3779B97F4A7C15ull;
    for (auto& byte : noise) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(seed >> 56);
    }
  }
  std::string chars;
  for (int i = 0; i < count; ++i) chars += kAlphabet[noise[static_cast<std::size_t>(i)] % kAlphabetSize];
  return chars;
}

int ClaimSlot() {
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (table[static_cast<std::size_t>(i)].state.compare_exchange_strong(expected, kClaimed)) return i;
  }
  return -1;
}

// While a thread creates a file, a signal must not run the handler in that same thread: the
// handler waits for the creation to end. Asynchronous signals only; a fault still strikes.
class AsyncSignalsHeld {
 public:
  AsyncSignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGABRT}) sigdelset(&all, fault);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~AsyncSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AsyncSignalsHeld(const AsyncSignalsHeld&) = delete;
  AsyncSignalsHeld& operator=(const AsyncSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

[[noreturn]] void WaitForTheEnd() {
  for (;;) ::pause();
}

}  // namespace

TemporaryFile TemporaryFile::Create(int folderFd, unsigned mode) {
  TemporaryFile file(folderFd, ClaimSlot());
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = kPrefix + RandomChars(kRandomChars, attempt);
    int fd = -1;
    int error = 0;
    bool stopped = false;
    {
      const AsyncSignalsHeld held;
      creating.fetch_add(1);
      if (dying.load()) {
        stopped = true;
      } else {
        if (file.slot_ >= 0) {
          Slot& slot = table[static_cast<std::size_t>(file.slot_)];
          slot.folderFd = folderFd;
          std::memcpy(slot.name.data(), name.c_str(), name.size() + 1);
          slot.state.store(kHoldsFile);
        }
        fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                      static_cast<mode_t>(mode));
        error = errno;
        if (fd < 0 && file.slot_ >= 0) table[static_cast<std::size_t>(file.slot_)].state.store(kClaimed);
      }
      creating.fetch_sub(1);
    }
    // A signal is ending the program and has removed its files: this one must not appear.
    if (stopped) WaitForTheEnd();
    if (fd >= 0) {
      file.fd_ = fd;
      file.name_ = std::move(name);
      return file;
    }
    if (error != EEXIST) {
      errno = error;
      return file;
    }
  }
  errno = EEXIST;
  return file;
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : folderFd_(other.folderFd_),
      fd_(other.fd_),
      slot_(other.slot_),
      name_(std::move(other.name_)),
      kept_(other.kept_) {
  other.fd_ = -1;
  other.slot_ = -1;
  other.name_.clear();
}

TemporaryFile::~TemporaryFile() {
  if (fd_ >= 0) ::close(fd_);
  if (!kept_ && !name_.empty()) ::unlinkat(folderFd_, name_.c_str(), 0);
  Forget();
}

int TemporaryFile::Close() {
  const int result = ::close(fd_);
  fd_ = -1;
  return result == 0 ? 0 : errno;
}

void TemporaryFile::Keep() {
  kept_ = true;
  Forget();
}

void TemporaryFile::Forget() {
  if (slot_ >= 0) table[static_cast<std::size_t>(slot_)].state.store(kFree);
  slot_ = -1;
}

bool RemoveTemporaryFilesOnSignal() {
  if (dying.exchange(true)) return false;
  // The threads creating a file hold asynchronous signals back, so none of them is this one.
  while (creating.load() != 0) {
  }
  for (Slot& slot : table) {
    if (slot.state.load() == kHoldsFile) ::unlinkat(slot.folderFd, slot.name.data(), 0);
  }
  return true;
}

}  // namespace velmora::graphics
