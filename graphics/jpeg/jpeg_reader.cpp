#include "graphics/jpeg/jpeg_reader.h"

#include <climits>
#include <csetjmp>
#include <cstddef>
#include <cstdio>  // jpeglib.h uses FILE without including its header
#include <cstring>
#include <new>
#include <stdexcept>

#include <jerror.h>
#include <jpeglib.h>

#include "graphics/core/limits.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/uninitialised_allocator.h"

namespace velmora::graphics {
namespace {

// libjpeg's own memory for one picture. Only a picture of several scans needs much: its
// coefficients, 2 bytes per sample and up to 4 samples per pixel, on blocks padded out to
// the largest sampling factor (32 pixels). Row buffers and tables fit in the slack.
constexpr std::size_t kJpegBytesPerPixel = 8;
constexpr std::size_t kJpegPadPx = 64;
constexpr std::size_t kJpegMemorySlackBytes = std::size_t{16} << 20;

// Rows handed to libjpeg per call when it writes straight into the bitmap.
constexpr int kRowsPerRead = 16;

enum class Samples { Bgr, Grey, Cmyk, InvertedCmyk };

struct JpegError {
  jpeg_error_mgr mgr;  // first: libjpeg casts cinfo->err to it
  std::jmp_buf jump;
  bool tooManyScans;
  int scanOverBudget;  // the scan whose blocks went past the work allowance, or 0
};

// The work of the scans decoded so far, against what the file's size allows.
struct JpegProgress {
  jpeg_progress_mgr mgr;  // first: the handler reaches this through cinfo->progress
  int countedScan;
  std::uint64_t blockScans;
  std::uint64_t allowedBlockScans;
};

[[noreturn]] void OnJpegError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }

// Warnings are not failures: the library has already recovered (grey for data that ends
// early, zeros after a bad Huffman code), so there is nothing to show.
void OnJpegMessage(j_common_ptr) {}

// The blocks that the current scan carries.
std::uint64_t ScanBlocks(const jpeg_decompress_struct& c) {
  std::uint64_t blocks = 0;
  for (int i = 0; i < c.comps_in_scan; ++i) {
    blocks += std::uint64_t{c.cur_comp_info[i]->width_in_blocks} * c.cur_comp_info[i]->height_in_blocks;
  }
  return blocks;
}

// Called while the decoder absorbs the scans of a multi-scan picture, and as it gives rows.
// A scan's header has been read when its number first shows here, and none of its data
// decoded yet: its blocks are counted then.
void OnJpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  auto* error = reinterpret_cast<JpegError*>(cinfo->err);
  if (d->input_scan_number > kMaxJpegScans) {
    error->tooManyScans = true;
    std::longjmp(error->jump, 1);
  }
  auto* progress = reinterpret_cast<JpegProgress*>(cinfo->progress);
  if (d->input_scan_number > progress->countedScan) {
    progress->countedScan = d->input_scan_number;
    progress->blockScans += ScanBlocks(*d);
    if (progress->blockScans > progress->allowedBlockScans) {
      error->scanOverBudget = d->input_scan_number;
      std::longjmp(error->jump, 1);
    }
  }
}

// The decompressor with its error and progress handlers. Zero-initialised, so that
// jpeg_destroy_decompress is safe however far creation got.
struct JpegSession {
  jpeg_decompress_struct cinfo{};
  JpegError error{};
  JpegProgress progress{};

  JpegSession() = default;
  JpegSession(const JpegSession&) = delete;
  JpegSession& operator=(const JpegSession&) = delete;
  ~JpegSession() { jpeg_destroy_decompress(&cinfo); }
};

[[noreturn]] void ThrowJpegError(const JpegSession& session) {
  if (session.error.tooManyScans) throw PictureError(msg::Format(msg::kJpegTooManyScans, kMaxJpegScans));
  if (session.error.scanOverBudget != 0) {
    throw PictureError(msg::Format(msg::kJpegTooMuchWork, session.error.scanOverBudget,
                                   static_cast<int>(session.cinfo.image_width),
                                   static_cast<int>(session.cinfo.image_height)));
  }
  // The library's own memory ran out (not its limit, which it reports as needing a backing
  // store): the routines tell the user in their words.
  if (session.error.mgr.msg_code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
  throw PictureError(msg::Format(msg::kJpegError, session.error.mgr.msg_code));
}

// Every libjpeg call that can fail happens in one of the three *Frame functions. longjmp from the error
// handler skips destructors: no local of these frames has one, and none is read after the jump.
bool ReadHeaderFrame(JpegSession& s, const std::uint8_t* data, std::size_t size) {
  if (setjmp(s.error.jump)) return false;
  s.cinfo.err = jpeg_std_error(&s.error.mgr);
  s.error.mgr.error_exit = OnJpegError;
  s.error.mgr.output_message = OnJpegMessage;
  jpeg_create_decompress(&s.cinfo);
  s.progress.mgr.progress_monitor = OnJpegProgress;
  s.progress.allowedBlockScans = UINT64_MAX;  // until the decode sets the file's allowance
  s.cinfo.progress = &s.progress.mgr;
  jpeg_mem_src(&s.cinfo, data, static_cast<unsigned long>(size));
  jpeg_read_header(&s.cinfo, TRUE);
  return true;
}

// Reads the header and sets the best-quality full-scale output.
Samples OpenJpeg(JpegSession& s, std::span<const std::uint8_t> data) {
  if (data.empty() || data.size() > ULONG_MAX) throw PictureError(msg::Format(msg::kJpegError, int{JERR_INPUT_EMPTY}));
  if (!ReadHeaderFrame(s, data.data(), data.size())) ThrowJpegError(s);
  jpeg_decompress_struct& c = s.cinfo;
  c.scale_num = 1;
  c.scale_denom = 1;
  c.dct_method = JDCT_ISLOW;
  c.do_fancy_upsampling = TRUE;
  c.do_block_smoothing = TRUE;
  c.quantize_colors = FALSE;
  switch (c.jpeg_color_space) {
    case JCS_GRAYSCALE: c.out_color_space = JCS_GRAYSCALE; return Samples::Grey;
    case JCS_CMYK:
    case JCS_YCCK:
      // The library turns YCCK into CMYK; the step to RGB is ours. Adobe's APP14 marker means
      // the inverted form that Adobe's programs write; every YCCK picture carries it.
      c.out_color_space = JCS_CMYK;
      return c.saw_Adobe_marker ? Samples::InvertedCmyk : Samples::Cmyk;
    default:
      // Pictures of 2 or more than 4 components have no conversion: the library fails them.
      c.out_color_space = JCS_EXT_BGR;
      return Samples::Bgr;
  }
}

// After the header, before anything is decoded or allocated for the picture. The work
// allowances grow with what the file holds after its header: the scans and what lies
// between them.
void CheckJpegSize(JpegSession& s, const ReadLimits& limits) {
  const jpeg_decompress_struct& c = s.cinfo;
  const std::int64_t width = c.image_width, height = c.image_height;
  CheckPixelBudget(width, height, limits);
  const auto tooShort = [&] {
    return PictureError(msg::Format(msg::kJpegTooShort, static_cast<int>(width), static_cast<int>(height)));
  };
  std::uint64_t blocks = 0;
  std::uint64_t storedBlocks = 0;  // as the library keeps them: padded to whole sampling units
  for (int i = 0; i < c.num_components; ++i) {
    const jpeg_component_info& component = c.comp_info[i];
    blocks += std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
    const auto roundUp = [](std::uint64_t n, int unit) { return (n + unit - 1) / unit * unit; };
    storedBlocks += roundUp(component.width_in_blocks, component.h_samp_factor) *
                    roundUp(component.height_in_blocks, component.v_samp_factor);
  }
  // Every block of a Huffman-coded picture costs at least one bit in the scans that follow
  // the header: the code of its first DC value. A file with fewer bits left than the picture
  // has blocks cannot hold the picture, and the library would fill nearly all of it with
  // grey; refusing it keeps a few hundred bytes from asking for hundreds of megabytes.
  // Arithmetic coding can spend less than a bit on a block: the allowances below bound it.
  const std::uint64_t scanBytes = c.src->bytes_in_buffer;
  if (!c.arith_code && scanBytes * 8 < blocks) throw tooShort();
  // Each block is decoded at least once, whatever the coding.
  const std::uint64_t allowedBlockScans = limits.jpegBlockScans.For(scanBytes);
  if (blocks > allowedBlockScans) throw tooShort();
  s.progress.allowedBlockScans = allowedBlockScans;
  // A picture of several scans keeps every coefficient until the last scan has come; the
  // library clears that memory first, so it costs its full size however little the file holds.
  const bool severalScans = c.progressive_mode || c.comps_in_scan < c.num_components;
  if (severalScans && storedBlocks > limits.jpegCoefficientBytes.For(scanBytes) / sizeof(JBLOCK)) throw tooShort();
  const std::size_t blocksArea =
      CheckedMul(static_cast<std::size_t>(width) + kJpegPadPx, static_cast<std::size_t>(height) + kJpegPadPx);
  const std::size_t limit = CheckedAdd(CheckedMul(blocksArea, kJpegBytesPerPixel), kJpegMemorySlackBytes);
  s.cinfo.mem->max_memory_to_use = limit > LONG_MAX ? LONG_MAX : static_cast<long>(limit);
}

// Scaled by 255, rounded to nearest: the light that ink value a leaves under black value k,
// both in Adobe's inverted form (255 is no ink).
inline std::uint8_t Light(unsigned a, unsigned k) { return static_cast<std::uint8_t>((a * k + 127) / 255); }

inline void CmykToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, bool inverted) {
  unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
  if (!inverted) {
    c = 255 - c;
    m = 255 - m;
    y = 255 - y;
    k = 255 - k;
  }
  bgr[0] = Light(y, k);
  bgr[1] = Light(m, k);
  bgr[2] = Light(c, k);
}

void CmykRowToBgr(const std::uint8_t* cmyk, std::uint8_t* bgr, std::size_t width, bool inverted) {
  for (std::size_t x = 0; x < width; ++x) CmykToBgr(cmyk + x * 4, bgr + x * 3, inverted);
}

// Where decoded rows go. line holds one row as the library gives it (CMYK only for DecodeAllFrame).
struct RowSink {
  std::uint8_t* bits = nullptr;
  std::size_t strideBytes = 0;
  std::uint8_t* line = nullptr;
};

// libjpeg's memory source never suspends; a read that returns no row would loop forever.
void ReadRows(j_decompress_ptr cinfo, JSAMPARRAY rows, JDIMENSION count) {
  if (jpeg_read_scanlines(cinfo, rows, count) == 0) ERREXIT(cinfo, JERR_CANT_SUSPEND);
}

bool DecodeAllFrame(JpegSession& s, Samples samples, const RowSink& sink) {
  if (setjmp(s.error.jump)) return false;
  jpeg_start_decompress(&s.cinfo);
  j_decompress_ptr cinfo = &s.cinfo;
  const JDIMENSION height = cinfo->output_height;
  if (samples == Samples::Cmyk || samples == Samples::InvertedCmyk) {
    while (cinfo->output_scanline < height) {
      std::uint8_t* out = sink.bits + static_cast<std::size_t>(cinfo->output_scanline) * sink.strideBytes;
      JSAMPROW line = sink.line;
      ReadRows(cinfo, &line, 1);
      CmykRowToBgr(sink.line, out, cinfo->output_width, samples == Samples::InvertedCmyk);
    }
    return true;
  }
  JSAMPROW rows[kRowsPerRead];
  while (cinfo->output_scanline < height) {
    const JDIMENSION first = cinfo->output_scanline;
    const JDIMENSION count = height - first < JDIMENSION{kRowsPerRead} ? height - first : JDIMENSION{kRowsPerRead};
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = sink.bits + static_cast<std::size_t>(first + i) * sink.strideBytes;
    ReadRows(cinfo, rows, count);
  }
  return true;
}

TPixelFormat FormatOf(Samples samples) {
  return samples == Samples::Grey ? TPixelFormat::pf8bit : TPixelFormat::pf24bit;
}

std::size_t SamplesPerPixel(Samples samples) {
  switch (samples) {
    case Samples::Grey: return 1;
    case Samples::Bgr: return 3;
    case Samples::Cmyk:
    case Samples::InvertedCmyk: return 4;
  }
  return 4;
}

// New pixels whose padding bytes are zero, so that the storage holds no undefined byte.
RowSink AllocateOutput(TBitmap& out, int width, int height, Samples samples, const ReadLimits& limits) {
  out.SetPalette(samples == Samples::Grey ? GreyRampPalette() : std::vector<TRgb>{});
  out.SetReadLimits(limits);
  out.AllocateUninitialised(width, height, FormatOf(samples), RowOrder::TopDown);
  out.ClearRowPadding();
  return RowSink{out.MutableBits().data(), out.StrideBytes(), nullptr};
}

}  // namespace

std::vector<TRgb> GreyRampPalette() {
  std::vector<TRgb> palette(256);
  for (int i = 0; i < 256; ++i) {
    const auto v = static_cast<std::uint8_t>(i);
    palette[static_cast<std::size_t>(i)] = TRgb{v, v, v};
  }
  return palette;
}

void CheckJpegStart(std::span<const std::uint8_t> start, const ReadLimits&) {
  // Shorter starts are left to the library, which reads past the end as an end marker.
  constexpr std::uint8_t kStartOfImage[2] = {0xFF, 0xD8};
  if (start.size() >= 2 && (start[0] != kStartOfImage[0] || start[1] != kStartOfImage[1])) {
    throw PictureError(msg::Format(msg::kJpegError, int{JERR_NO_SOI}));
  }
}

JpegHeader ReadJpegHeader(std::span<const std::uint8_t> data) {
  JpegSession session;
  const Samples samples = OpenJpeg(session, data);
  return JpegHeader{static_cast<int>(session.cinfo.image_width), static_cast<int>(session.cinfo.image_height),
                    samples == Samples::Grey};
}

void DecodeJpeg(std::span<const std::uint8_t> data, TBitmap& out, const ReadLimits& limits) {
  JpegSession session;
  const Samples samples = OpenJpeg(session, data);
  CheckJpegSize(session, limits);
  const int width = static_cast<int>(session.cinfo.image_width), height = static_cast<int>(session.cinfo.image_height);
  TBitmap decoded;
  RowSink sink = AllocateOutput(decoded, width, height, samples, limits);
  std::vector<std::uint8_t> line;
  if (samples == Samples::Cmyk || samples == Samples::InvertedCmyk) {
    line.resize(CheckedMul(static_cast<std::size_t>(width), 4));
    sink.line = line.data();
  }
  if (!DecodeAllFrame(session, samples, sink)) ThrowJpegError(session);
  out = std::move(decoded);
}

namespace {

// The two libjpeg steps of a decode by strips, each in a frame of its own as above.
bool StartDecompressFrame(JpegSession& s) {
  if (setjmp(s.error.jump)) return false;
  jpeg_start_decompress(&s.cinfo);
  return true;
}

bool ReadStripFrame(JpegSession& s, JSAMPARRAY rows, JDIMENSION count) {
  if (setjmp(s.error.jump)) return false;
  ReadRows(&s.cinfo, rows, count);
  return true;
}

}  // namespace

namespace {

// A row that skipping will not reach: the row group is read out first, one row at a time.
// libjpeg-turbo 2.1 skips wrongly from the middle of a row group when it needs no context rows
// (a grey picture sampled 2x2, a picture too narrow for smooth upsampling): the next read
// returns a row still waiting from the old group. Starting every skip on a group boundary
// makes it exact.
bool SkipToFrame(JpegSession& s, JDIMENSION wanted, JSAMPROW line) {
  if (setjmp(s.error.jump)) return false;
  j_decompress_ptr cinfo = &s.cinfo;
  const auto rowGroup = static_cast<JDIMENSION>(cinfo->max_v_samp_factor);
  while (cinfo->output_scanline % rowGroup != 0 && cinfo->output_scanline < wanted) ReadRows(cinfo, &line, 1);
  if (wanted > cinfo->output_scanline) jpeg_skip_scanlines(cinfo, wanted - cinfo->output_scanline);
  return true;
}

}  // namespace

// Two ways through the picture. When every row up to the last wanted one is wanted (the
// smooth thumbnail, a conversion, an enlargement), strips of rows are read, every one decoded.
// Otherwise (the stretched drawing alone) each wanted row is read on its own and the rows
// between are skipped, never colour-converted. Either way the rows below the last wanted one
// are never read.
void DecodeJpegRows(std::span<const std::uint8_t> data, RowFeed& feed, const ReadLimits& limits) {
  JpegSession session;
  const Samples samples = OpenJpeg(session, data);
  CheckJpegSize(session, limits);
  const auto width = static_cast<std::size_t>(session.cinfo.image_width);
  const int last = std::min(feed.LastWantedRow(), static_cast<int>(session.cinfo.image_height) - 1);
  if (last < 0) return;
  bool everyRow = true;
  for (int y = 0; y <= last && everyRow; ++y) everyRow = feed.Wants(y);
  if (!StartDecompressFrame(session)) ThrowJpegError(session);
  const std::size_t lineBytes = CheckedMul(width, SamplesPerPixel(samples));
  const int rowsPerRead = everyRow ? kRowsPerRead : 1;
  std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>> strip(CheckedMul(lineBytes, kRowsPerRead));
  std::vector<std::uint8_t> bgr(samples == Samples::Bgr ? 0 : CheckedMul(width, 3));
  JSAMPROW rows[kRowsPerRead];
  for (int i = 0; i < kRowsPerRead; ++i) rows[i] = strip.data() + static_cast<std::size_t>(i) * lineBytes;
  j_decompress_ptr cinfo = &session.cinfo;
  const auto end = static_cast<JDIMENSION>(last) + 1;
  while (cinfo->output_scanline < end) {
    JDIMENSION first = cinfo->output_scanline;
    if (!everyRow && !feed.Wants(static_cast<int>(first))) {
      JDIMENSION wanted = first + 1;
      while (!feed.Wants(static_cast<int>(wanted))) ++wanted;  // the last row is wanted
      if (!SkipToFrame(session, wanted, rows[0])) ThrowJpegError(session);
      continue;
    }
    const JDIMENSION count = std::min(end - first, static_cast<JDIMENSION>(rowsPerRead));
    if (!ReadStripFrame(session, rows, count)) ThrowJpegError(session);
    for (JDIMENSION i = 0; first + i < cinfo->output_scanline; ++i) {
      const int y = static_cast<int>(first + i);
      if (!feed.Wants(y)) continue;
      const std::uint8_t* line = rows[i];
      switch (samples) {
        case Samples::Bgr: break;
        case Samples::Grey:
          for (std::size_t x = 0; x < width; ++x) bgr[x * 3] = bgr[x * 3 + 1] = bgr[x * 3 + 2] = line[x];
          line = bgr.data();
          break;
        case Samples::Cmyk:
        case Samples::InvertedCmyk:
          CmykRowToBgr(line, bgr.data(), width, samples == Samples::InvertedCmyk);
          line = bgr.data();
          break;
      }
      feed.Deliver(PictureRow{y, std::span<const std::uint8_t>(line, width * 3), {}, {}});
    }
  }
}

}  // namespace velmora::graphics
