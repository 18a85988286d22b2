// A bounds-checked cursor over untrusted bytes. A short read throws the message
// that the reader chose for the stage it is in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "graphics/core/picture_error.h"

namespace velmora::graphics {

class ByteReader {
 public:
  ByteReader(std::span<const std::uint8_t> data, const char* shortReadMessage)
      : data_(data), shortRead_(shortReadMessage) {}

  std::uint8_t U8() {
    Need(1);
    return data_[pos_++];
  }
  std::uint16_t U16Le() {
    Need(2);
    const std::uint16_t v = static_cast<std::uint16_t>(data_[pos_] | (data_[pos_ + 1] << 8));
    pos_ += 2;
    return v;
  }
  std::uint16_t U16Be() {
    Need(2);
    const std::uint16_t v = static_cast<std::uint16_t>((data_[pos_] << 8) | data_[pos_ + 1]);
    pos_ += 2;
    return v;
  }
  std::uint32_t U32Le() {
    Need(4);
    const std::uint32_t v = std::uint32_t{data_[pos_]} | (std::uint32_t{data_[pos_ + 1]} << 8) |
                            (std::uint32_t{data_[pos_ + 2]} << 16) | (std::uint32_t{data_[pos_ + 3]} << 24);
    pos_ += 4;
    return v;
  }
  std::uint32_t U32Be() {
    Need(4);
    const std::uint32_t v = (std::uint32_t{data_[pos_]} << 24) | (std::uint32_t{data_[pos_ + 1]} << 16) |
                            (std::uint32_t{data_[pos_ + 2]} << 8) | std::uint32_t{data_[pos_ + 3]};
    pos_ += 4;
    return v;
  }
  std::int32_t I32Le() { return static_cast<std::int32_t>(U32Le()); }

  // A view of the next n bytes, no copy.
  std::span<const std::uint8_t> Bytes(std::size_t n) {
    Need(n);
    auto view = data_.subspan(pos_, n);
    pos_ += n;
    return view;
  }
  // A reader over the next n bytes (a chunk, a sub-block) that cannot read past them.
  ByteReader Take(std::size_t n, const char* shortReadMessage) {
    return ByteReader(Bytes(n), shortReadMessage);
  }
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
