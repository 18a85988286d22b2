// velmora-demo-picture FILE [WIDTH HEIGHT]: writes a 24-bit BMP (640 x 427 unless told)
// with fine detail (stripes, rings, a gradient) on which the two thumbnail methods visibly differ.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Low byte first, as BMP wants, whatever the byte order of the machine.
void PutU16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v & 0xFFFF);
  PutU16(out, v >> 16);
}

}  // namespace

// Builds the whole file in memory before opening the target, so bad arguments (exit code 2) leave
// an existing file alone; a failed write gives 1.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "Usage: velmora-demo-picture FILE.bmp [WIDTH HEIGHT]\n");
    return 2;
  }
  const int kWidth = argc == 4 ? std::atoi(argv[2]) : 640;
  const int kHeight = argc == 4 ? std::atoi(argv[3]) : 427;
  // Also catches text that is not a number, which atoi turns into 0. The upper limit keeps the
  // sizes below within 32 bits: 60000 * 20000 is 1.2 billion.
  if (kWidth < 1 || kHeight < 1 || kWidth > 20000 || kHeight > 20000) {
    std::fprintf(stderr, "velmora-demo-picture: sides from 1 to 20000\n");
    return 2;
  }
  // BMP rows end on a multiple of 4 bytes: 5 pixels take 15 bytes and a stride of 16.
  const std::uint32_t kStride = (static_cast<std::uint32_t>(kWidth) * 3 + 3) / 4 * 4;
  std::vector<std::uint8_t> file;
  file.insert(file.end(), {'B', 'M'});
  // The pixels start after 54 bytes: a file header of 14 and an info header of 40.
  PutU32(file, 54 + kStride * kHeight);
  PutU32(file, 0);
  PutU32(file, 54);
  PutU32(file, 40);
  PutU32(file, kWidth);
  PutU32(file, kHeight);
  PutU16(file, 1);
  PutU16(file, 24);
  PutU32(file, 0);
  PutU32(file, kStride * kHeight);
  PutU32(file, 2835);
  PutU32(file, 2835);
  PutU32(file, 0);
  PutU32(file, 0);
  file.reserve(file.size() + static_cast<std::size_t>(kStride) * static_cast<std::size_t>(kHeight));
  for (int row = kHeight - 1; row >= 0; --row) {  // bottom-up
    for (int x = 0; x < kWidth; ++x) {
      const double dx = x - kWidth / 2.0, dy = row - kHeight / 2.0;
      // Bands three pixels wide around the centre: distances 0 to 2 are bright, 3 to 5 dark.
      const bool ring = static_cast<int>(std::sqrt(dx * dx + dy * dy)) / 3 % 2 == 0;
      const bool stripe = (x / 2) % 2 == 0;
      std::uint8_t r = static_cast<std::uint8_t>(static_cast<long long>(x) * 255 / kWidth);
      std::uint8_t g = static_cast<std::uint8_t>(static_cast<long long>(row) * 255 / kHeight);
      std::uint8_t b = ring ? 230 : 40;
      // In the left quarter, columns 0 and 1 are dark, 2 and 3 keep their colour, and so on.
      if (x < kWidth / 4 && stripe) r = g = b = 20;
      // BMP stores blue first.
      file.insert(file.end(), {b, g, r});
    }
    for (std::uint32_t pad = static_cast<std::uint32_t>(kWidth) * 3; pad < kStride; ++pad) file.push_back(0);
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (out == nullptr || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
    std::perror(argv[1]);
    return 1;
  }
  return 0;
}
