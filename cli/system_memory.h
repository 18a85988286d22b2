// How much memory this process may still take, as the system sees it: the machine's memory,
// the address-space limit (ulimit -v) and the memory limit of its control group (a
// container's, a systemd unit's). The tool's memory budget is the least of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace velmora::cli {

struct SystemMemory {
  std::uint64_t physicalBytes = 0;
  // Address space left under RLIMIT_AS; none when there is no limit.
  std::optional<std::uint64_t> addressSpaceLeft;
  // The least room left under a memory limit of this process's control group or of any
  // group above it; none when no group has a limit.
  std::optional<std::uint64_t> controlGroupLeft;
};

SystemMemory ReadSystemMemory();

// What a thread started for a job takes of the address space before it allocates anything:
// its stack, and the heap the allocator reserves for it.
std::uint64_t ThreadAddressSpaceBytes();

// Where this process's memory control group lies: from /proc/self/cgroup and
// /proc/self/mountinfo as text, the mount point of its hierarchy (version 2, or version 1's
// memory controller) and, below it, the group's folder. Empty when there is none.
struct ControlGroupPlace {
  std::string folder;
  std::string mountPoint;
};
ControlGroupPlace MemoryControlGroup(const std::string& procSelfCgroup, const std::string& mountInfo);

// The least of limit less usage over folder and each folder above it up to mountPoint
// (memory.max and memory.current, or version 1's memory.limit_in_bytes and
// memory.usage_in_bytes). None when no level has a limit.
std::optional<std::uint64_t> ControlGroupMemoryLeft(const std::string& folder, const std::string& mountPoint);

}  // namespace velmora::cli
