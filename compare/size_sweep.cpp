#include "compare/size_sweep.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "compare/figure_requests.h"
#include "compare/reference_rows.h"
#include "compare/smooth_sweep_sink.h"
#include "graphics/core/bitmap.h"
#include "graphics/core/messages.h"
#include "graphics/core/picture_error.h"
#include "graphics/core/pixel_arena.h"
#include "graphics/core/row_feed.h"
#include "graphics/core/row_relay.h"
#include "graphics/draw/stretch_sink.h"
#include "thumbnail/source_rows.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"

namespace velmora::compare {

using graphics::TBitmap;

namespace {

struct SizePlan {
  int thumbSize = 0;
  graphics::ScaledSize smooth, stretched;
  double factor = 0;
};

SizePlan PlanSize(const graphics::RowShape& shape, int size) {
  return SizePlan{size, thumbnail::SmoothThumbSize(shape.width, shape.height, size),
                  thumbnail::StretchedThumbSize(shape.width, shape.height, size),
                  thumbnail::SmoothScaleFactor(shape.width, shape.height, size)};
}

// The plans of the sizes that can be made; with failed, the others are passed to it. A size
// that fails on a file read row by row fails after loading it whole, as the engine reports a
// fault of the file before the size's.
std::vector<SizePlan> PlanSizes(thumbnail::SourceRows& source, std::span<const int> sizes, const SizeFailed& failed) {
  const auto plan = [&](bool passFailures) {
    std::vector<SizePlan> plans;
    for (int size : sizes) try {
        plans.push_back(PlanSize(source.Rows().Shape(), size));
      } catch (const graphics::PictureError& e) {
        if (!passFailures) throw;
        failed(size, e.what());
      }
    return plans;
  };
  try {
    return plan(false);
  } catch (const graphics::PictureError&) {
    if (!source.Streamed() && !failed) throw;
  }
  if (source.Streamed()) source.LoadWhole();
  return plan(static_cast<bool>(failed));
}

// The pixels of every size's two thumbnails, as an arena holds them: the smooth thumbnail in
// 24 bits, the stretched drawing in 32. A sum past what memory holds asks for no arena: the
// thumbnails then fail as they would without one.
std::size_t ThumbnailBytes(const std::vector<SizePlan>& plans) {
  const auto pixels = [](const graphics::ScaledSize& size, std::size_t bitsPerPixel) {
    const auto width = static_cast<std::size_t>(std::max(size.width, 0));
    const auto height = static_cast<std::size_t>(std::max(size.height, 0));
    const std::size_t stride = (width * bitsPerPixel + 31) / 32 * 4;  // sizes of at most 220
    return graphics::PixelArena::Footprint(stride * height);
  };
  std::size_t total = 0;
  for (const SizePlan& plan : plans) {
    const std::size_t both = pixels(plan.smooth, 24) + pixels(plan.stretched, 32);
    if (both > SIZE_MAX - total) return 0;
    total += both;
  }
  return total;
}

// The references' requests split into parts, one for each thread that makes references: each
// height (most of the work is per height) goes wholly to one part, in turn.
struct ReferenceParts {
  std::vector<std::vector<ReferenceRequest>> requests;
  std::vector<std::pair<std::size_t, std::size_t>> where;  // of each request: part, index in it
};

ReferenceParts SplitByHeight(const std::vector<ReferenceRequest>& requests, int parts) {
  std::vector<int> heights;
  for (const ReferenceRequest& r : requests) heights.push_back(r.size.height);
  std::sort(heights.begin(), heights.end());
  heights.erase(std::unique(heights.begin(), heights.end()), heights.end());
  // No more parts than heights, so that none is empty.
  parts = std::min(parts, static_cast<int>(heights.size()));
  ReferenceParts split;
  split.requests.resize(static_cast<std::size_t>(parts));
  for (const ReferenceRequest& r : requests) {
    const auto rank =
        static_cast<std::size_t>(std::lower_bound(heights.begin(), heights.end(), r.size.height) - heights.begin());
    const std::size_t part = rank % static_cast<std::size_t>(parts);
    split.where.emplace_back(part, split.requests[part].size());
    split.requests[part].push_back(r);
  }
  return split;
}

// Calls work(i) for every i below count on threads threads, and then, on the calling thread
// and in the order of i, done(i) as soon as work(i) and every work before it have returned.
// An exception thrown by work or done stops the rest and is thrown from here.
void InOrderOnThreads(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
                      const std::function<void(std::size_t)>& done) {
  if (threads <= 1 || count <= 1) {
    for (std::size_t i = 0; i < count; ++i) {
      work(i);
      done(i);
    }
    return;
  }
  std::mutex mutex;
  std::condition_variable finished;
  std::vector<char> ready(count, 0);
  std::exception_ptr failure;
  std::atomic<std::size_t> next{0};
  {
    std::vector<std::jthread> workers;
    const auto stop = [&] { next = count; };
    const auto takeTurns = [&] {
      for (std::size_t i; (i = next++) < count;) {
        std::exception_ptr thrown;
        try {
          work(i);
        } catch (...) {
          thrown = std::current_exception();
        }
        if (thrown) next = count;
        const std::lock_guard lock(mutex);
        ready[i] = 1;
        if (thrown && !failure) failure = thrown;
        finished.notify_all();
      }
    };
    for (int t = 0; t < std::min<int>(threads, static_cast<int>(count)); ++t) {
      try {
        workers.emplace_back(takeTurns);
      } catch (const std::system_error&) {
        break;  // the threads started share the work
      }
    }
    if (workers.empty()) {  // none could be started: all of it on this thread, in turn
      for (std::size_t i = 0; i < count; ++i) {
        work(i);
        done(i);
      }
      return;
    }
    try {
      for (std::size_t i = 0; i < count; ++i) {
        std::unique_lock lock(mutex);
        finished.wait(lock, [&] { return ready[i] || failure; });
        if (failure) break;
        lock.unlock();
        done(i);
      }
    } catch (...) {
      stop();
      throw;  // the workers are joined on the way out
    }
    stop();
  }
  if (failure) std::rethrow_exception(failure);
}

}  // namespace

// One decode feeds every size's two sinks, as the engine makes the thumbnails, and the
// references of all of them; with more than one thread the references are made beside the
// decode, in parts, and the sizes are scored in parallel.
void SweepSizes(const std::string& sourcePath, std::span<const int> sizes, const SizeReached& reached,
                const SizeFailed& failed, int threads, const FigureSettings& settings) {
  for (int size : sizes) {
    if (size < thumbnail::kMinThumbSize || size > thumbnail::kMaxThumbSize) {
      throw std::invalid_argument("thumbnail size out of range");
    }
  }
  const graphics::PictureKind kind = thumbnail::ChoosePictureKind(sourcePath);
  if (kind == graphics::PictureKind::None) {
    throw graphics::PictureError(graphics::msg::Format(graphics::msg::kUnknownExtension, ""));
  }
  thumbnail::SourceRows source(sourcePath, kind);
  const std::vector<SizePlan> plans = PlanSizes(source, sizes, failed);
  if (plans.empty()) return;
  const graphics::RowSource& rows = source.Rows();
  const graphics::RowShape shape = rows.Shape();
  const MethodFlattenings flattenings = thumbnail::FlatteningsOf(source);

  // Every size's requests one after another: those of size i from firstRequest[i] on.
  std::vector<FigureRequests> sizeRequests;
  std::vector<ReferenceRequest> requests;
  std::vector<std::size_t> firstRequest;
  for (const SizePlan& plan : plans) {
    sizeRequests.emplace_back(ReferenceSize{plan.smooth.width, plan.smooth.height},
                              ReferenceSize{plan.stretched.width, plan.stretched.height}, flattenings,
                              shape.alpha || shape.masked, settings);
    firstRequest.push_back(requests.size());
    const auto own = sizeRequests.back().Requests();
    requests.insert(requests.end(), own.begin(), own.end());
  }
  const ReferenceParts parts = SplitByHeight(requests, std::max(1, threads));
  // Each part of the references is set up on its relay's thread while this one sets up the
  // thumbnails' sinks. With one part, or no thread to spare, a part is made on this thread.
  std::vector<std::unique_ptr<ReferenceRows>> references;
  for (const auto& part : parts.requests) references.push_back(std::make_unique<ReferenceRows>(shape, part));
  // Declared after the references, so that each relay stops before its references go.
  std::vector<std::unique_ptr<graphics::RowRelay>> relays;
  if (references.size() > 1) {
    for (const auto& part : references) relays.push_back(graphics::RowRelay::Start(*part));
  }

  std::vector<double> factors;
  for (const SizePlan& plan : plans) factors.push_back(plan.factor);
  // One pass over the rows makes every size's smooth thumbnail.
  const auto arena = std::make_shared<graphics::PixelArena>(ThumbnailBytes(plans));
  SmoothSweepSink smooth(shape, factors, arena);
  std::vector<std::unique_ptr<graphics::StretchSink>> stretched;
  for (const SizePlan& plan : plans) {
    TBitmap drawing;  // pfDevice: white once it has pixels
    drawing.SetPixelArena(arena);
    drawing.SetSize(plan.stretched.width, plan.stretched.height);
    stretched.push_back(
        graphics::StretchSink::For(rows.PlanStretch(graphics::TRect{0, 0, plan.stretched.width, plan.stretched.height}),
                                   shape, std::move(drawing)));
  }
  graphics::RowFeed feed(shape);
  feed.Add(smooth);
  for (std::size_t i = 0; i < plans.size(); ++i) feed.Add(*stretched[i]);
  for (std::size_t p = 0; p < references.size(); ++p) {
    if (p < relays.size() && relays[p]) {
      feed.Add(*relays[p]);
    } else {
      feed.Add(*references[p]);
    }
  }
  rows.FeedRows(feed);
  for (const auto& relay : relays) {
    if (relay) relay->Finish();
  }
  relays.clear();

  // Size i's references, by the index of its own requests.
  const auto madeFor = [&](std::size_t i) {
    const std::size_t first = firstRequest[i];
    return FigureRequests::Made{[&, first](std::size_t request) {
                                  const auto [part, index] = parts.where[first + request];
                                  return references[part]->References().Reference(index);
                                },
                                // Whether two have one reference (an opaque picture's two thumbnails mostly do).
                                [&, first](std::size_t a, std::size_t b) {
                                  const auto [part, index] = parts.where[first + a];
                                  const auto [otherPart, otherIndex] = parts.where[first + b];
                                  return part == otherPart &&
                                         references[part]->References().SameReference(index, otherIndex);
                                },
                                references.front()->References().SawTransparency()};
  };
  std::vector<QualityReport> made(plans.size());
  InOrderOnThreads(
      plans.size(), threads,
      [&](std::size_t i) {
        QualityReport& report = made[i];
        report.sourceWidth = shape.width;
        report.sourceHeight = shape.height;
        report.flattenings = flattenings;
        sizeRequests[i].Score(report, BitmapRgb(smooth.TakeThumbnail(i)), BitmapRgb(stretched[i]->TakeDrawing()),
                              madeFor(i));
        stretched[i].reset();
      },
      [&](std::size_t i) {
        reached(plans[i].thumbSize, made[i]);
        made[i] = QualityReport();
      });
}

QualityReport MeasureSize(const std::string& sourcePath, int thumbSize, const FigureSettings& settings) {
  std::optional<QualityReport> made;
  const int sizes[] = {thumbSize};
  SweepSizes(
      sourcePath, sizes, [&](int, const QualityReport& report) { made = report; }, {}, 1, settings);
  return std::move(*made);
}

}  // namespace velmora::compare
