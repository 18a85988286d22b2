/*
 * Reads from the system how much memory the process may still take. ReadSystemMemory fills three
 * independent figures: physical memory, address space left, and room left in the control group.
 * For the last, MemoryControlGroup turns two /proc texts into a folder, and ControlGroupMemoryLeft
 * climbs from that folder to the mount point. A figure that cannot be read stays empty, or 0 for
 * physical memory, and does not stop the others.
 */
#include "cli/system_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>
#include <vector>

namespace velmora::cli {

namespace {

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
// The allocator's heap for a thread: reserved whole when the thread first allocates.
constexpr std::uint64_t kThreadHeapBytes = 64 * kMiB;
// A thread's stack when the stack limit is unlimited, as the C library then picks it.
constexpr std::uint64_t kUnlimitedStackBytes = 32 * kMiB;
// Version 1 writes "no limit" as a large number near 2^63.
constexpr std::uint64_t kNoLimitAbove = std::uint64_t{1} << 62;

// A file that cannot be opened gives an empty string, which the callers treat like a file with
// nothing in it.
std::string ReadText(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Takes the digits at the start and ignores what follows, such as the newline. Text like "max",
// version 2's word for no limit, gives nothing.
std::optional<std::uint64_t> ReadNumber(const std::string& path) {
  const std::string text = ReadText(path);
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end == text.data()) return std::nullopt;
  return value;
}

// Empty parts between separators are kept, so field positions hold; an empty line gives no parts.
std::vector<std::string> Split(const std::string& line, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(line);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

// The first number in statm is the whole virtual size, counted in pages.
std::optional<std::uint64_t> VirtualBytesNow() {
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  if (!(statm >> pages)) return std::nullopt;
  return pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
}

}  // namespace

std::uint64_t ThreadAddressSpaceBytes() {
  rlimit stack{};
  const std::uint64_t stackBytes = ::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY
                                       ? static_cast<std::uint64_t>(stack.rlim_cur)
                                       : kUnlimitedStackBytes;
  return stackBytes + kThreadHeapBytes;
}

ControlGroupPlace MemoryControlGroup(const std::string& procSelfCgroup, const std::string& mountInfo) {
  // "0::/path" (version 2) or "4:memory:/path" (version 1, maybe with other controllers).
  std::string path;
  bool version2 = false;
  for (const std::string& line : Split(procSelfCgroup, '\n')) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
    if (second == std::string::npos) continue;
    const std::string controllers = line.substr(first + 1, second - first - 1);
    const std::vector<std::string> names = Split(controllers, ',');
    // Version 1's memory controller wins over a version 2 line wherever it stands: where both
    // hierarchies are mounted, the memory limits lie with the one that has the controller.
    if (std::find(names.begin(), names.end(), "memory") != names.end()) {
      path = line.substr(second + 1);
      version2 = false;
      break;
    }
    if (controllers.empty() && line.starts_with("0:")) {
      path = line.substr(second + 1);
      version2 = true;
    }
  }
  if (path.empty()) return {};
  // "36 32 0:33 /root /mount/point rw - cgroup cgroup rw,memory"
  for (const std::string& line : Split(mountInfo, '\n')) {
    const std::vector<std::string> fields = Split(line, ' ');
    // The number of optional fields before the dash varies, so the type and options are found by
    // counting from the dash: type at 1, options at 3.
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string& type = dash[1];
    const bool matches = version2 ? type == "cgroup2" : type == "cgroup" && [&] {
      const std::vector<std::string> options = Split(dash[3], ',');
      return std::find(options.begin(), options.end(), "memory") != options.end();
    }();
    if (!matches) continue;
    const std::string& root = fields[3];
    const std::string& mountPoint = fields[4];
    if (root == "/") return {mountPoint + (path == "/" ? "" : path), mountPoint};
    // The mount shows only the part of the hierarchy below root, so root is cut from the path:
    // root /a, path /a/b and mount point /m give /m/b. The added slash keeps /a from matching /ab.
    if (path == root || path.starts_with(root + "/")) return {mountPoint + path.substr(root.size()), mountPoint};
  }
  return {};
}

// A group is bound by the limits of those above it as well, so each level counts: with 300 MiB
// left in the folder and 100 MiB in its parent, the result is 100 MiB.
std::optional<std::uint64_t> ControlGroupMemoryLeft(const std::string& folder, const std::string& mountPoint) {
  std::optional<std::uint64_t> least;
  std::string level = folder;
  for (;;) {
    std::optional<std::uint64_t> limit = ReadNumber(level + "/memory.max");
    std::optional<std::uint64_t> usage = ReadNumber(level + "/memory.current");
    // Reached for version 1, and for a version 2 level without a limit, where these files give
    // nothing either.
    if (!limit) {
      limit = ReadNumber(level + "/memory.limit_in_bytes");
      usage = ReadNumber(level + "/memory.usage_in_bytes");
    }
    if (limit && *limit < kNoLimitAbove) {
      // Usage above the limit gives 0 instead of wrapping round; unknown usage counts as 0.
      const std::uint64_t left = *limit - std::min(*limit, usage.value_or(0));
      least = std::min(least.value_or(left), left);
    }
    // The mount point has been read by now, and the climb must not leave the hierarchy.
    if (level.size() <= mountPoint.size()) break;
    const std::size_t slash = level.rfind('/');
    if (slash == std::string::npos || slash < mountPoint.size()) break;
    level.resize(slash);
  }
  return least;
}

SystemMemory ReadSystemMemory() {
  SystemMemory memory;
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageBytes = ::sysconf(_SC_PAGESIZE);
  if (pages > 0 && pageBytes > 0) {
    memory.physicalBytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageBytes);
  }
  rlimit addressSpace{};
  if (::getrlimit(RLIMIT_AS, &addressSpace) == 0 && addressSpace.rlim_cur != RLIM_INFINITY) {
    const auto limit = static_cast<std::uint64_t>(addressSpace.rlim_cur);
    // If the current size cannot be read, the whole limit counts as left.
    const std::uint64_t used = VirtualBytesNow().value_or(0);
    memory.addressSpaceLeft = limit - std::min(limit, used);
  }
  const ControlGroupPlace group = MemoryControlGroup(ReadText("/proc/self/cgroup"), ReadText("/proc/self/mountinfo"));
  if (!group.folder.empty()) memory.controlGroupLeft = ControlGroupMemoryLeft(group.folder, group.mountPoint);
  return memory;
}

}  // namespace velmora::cli
