// Division by a fixed divisor as one multiplication, for the many means of a thumbnail row
// that share a few block sizes: a hardware division costs several times as much.
#pragma once

#include <cstdint>

namespace velmora::graphics {

// n / d rounded down, exactly, for every n below 2^32 and every d from 1 below 2^32. With
// M = floor((2^64 - 1) / d) + 1 = (2^64 + e) / d, 0 <= e < d: n M / 2^64 = n / d + n e / (d 2^64),
// and n e < 2^64 keeps the excess below 1 / d, less than the distance from n / d up to the
// next whole number.
class ExactDivider {
 public:
  ExactDivider() = default;
  explicit ExactDivider(std::uint32_t d) : divisor_(d), magic_(d <= 1 ? 0 : UINT64_MAX / d + 1) {}

  std::uint32_t Divisor() const { return divisor_; }
  std::uint32_t Divide(std::uint32_t n) const {
    if (magic_ == 0) return n;
    return static_cast<std::uint32_t>((static_cast<unsigned __int128>(n) * magic_) >> 64);
  }

 private:
  std::uint32_t divisor_ = 1;
  std::uint64_t magic_ = 0;
};

}  // namespace velmora::graphics
