// A bounds-checked cursor over untrusted bytes. A short read throws the message
// that the reader chose for the stage it is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/picture_error.h"

namespace velmora::graphics {

// Integers from bytes in memory the caller has checked; ByteReader checks them itself.
inline std::uint16_t LoadU16Le(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint16_t LoadU16Be(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
inline std::uint32_t LoadU32Le(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}
inline std::uint32_t LoadU32Be(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> data, const char* shortReadMessage)
      : data_(data), shortRead_(shortReadMessage) {}

  std::uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  std::uint16_t U16Le() { return LoadU16Le(Bytes(2).data()); }
  std::uint16_t U16Be() { return LoadU16Be(Bytes(2).data()); }
  std::uint32_t U32Le() { return LoadU32Le(Bytes(4).data()); }
  std::uint32_t U32Be() { return LoadU32Be(Bytes(4).data()); }
  std::int32_t I32Le() { return static_cast<std::int32_t>(U32Le()); }

  // A view of the next n bytes, no copy.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    Need(n);
    auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
  }
  // A reader over the next n bytes (a chunk, a sub-block) that cannot read past them.
  ByteReader Take(std::size_t n, const char* shortReadMessage) { return ByteReader(Bytes(n), shortReadMessage); }
  void Skip(std::size_t n) {
    Need(n);
    pos_ += n;
  }
  // Moves to an absolute offset within the data; past the end is a short read.
  void Seek(std::size_t offset) {
    if (offset > data_.size()) throw PictureError(shortRead_);
    pos_ = offset;
  }

  std::size_t Position() const { return pos_; }
  std::size_t Remaining() const { return data_.size() - pos_; }
  bool AtEnd() const { return pos_ == data_.size(); }
  std::span<const std::uint8_t> Rest() const { return data_.subspan(pos_); }

 private:
  // Compared against what remains: pos_ + n could wrap.
  void Need(std::size_t n) const {
    if (n > Remaining()) throw PictureError(shortRead_);
  }

  std::span<const std::uint8_t> data_;
  std::size_t pos_ = 0;
  const char* shortRead_;
};

}  // namespace velmora::graphics
