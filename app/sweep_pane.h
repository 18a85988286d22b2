// The comparison window's pane of both methods' figures across the thumbnail sizes 50 to 220:
// worked out off the interface thread from one decode of the source and drawn as each size
// arrives, the size of the files and the size shown marked, the figures under the pointer
// read out. Clicking a size asks for that size's thumbnails, made in memory.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sweep_chart.h"

class QCheckBox;
class QLabel;
class QTimer;
class QToolButton;

namespace velmora::app {

class SweepPane : public QWidget {
 public:
  explicit SweepPane(QWidget* parent);
  ~SweepPane() override;

  // The source whose figures the pane shows, sourcePath in the file system's encoding. While
  // the pane is open they are worked out at once at the sweep's sizes (every 10 px and the size
  // being viewed), replacing any sweep still running; a closed pane works them out when opened.
  void SetSource(const std::string& sourcePath, int viewedSize);
  // Opens or closes the pane below its header line (closed at first: the sweep costs a decode).
  void SetOpen(bool open);
  bool IsOpen() const;
  // The size the window shows (after a click, the size clicked).
  void MarkSize(int size) { chart_->SetShownSize(size); }
  void Clear();
  void OnSizeChosen(std::function<void(int size)> chosen) { chart_->OnClick(std::move(chosen)); }

  // How much taller the pane is at its smallest when open than when closed, and at the size
  // it asks for.
  int OpenedExtraHeight() const;
  int OpenedPreferredExtraHeight() const;

  // The sizes a sweep works out for a viewed size.
  static std::vector<int> SweepSizes(int viewedSize);

  bool Running() const { return running_ != nullptr; }
  SweepChart* Chart() const { return chart_; }
  const QLabel* ReadOut() const { return readOut_; }
  const QLabel* Status() const { return status_; }
  QCheckBox* PsnrChoice() const { return psnr_; }
  QToolButton* OpenButton() const { return open_; }

 private:
  struct Shared;
  void Start();
  void Poll();
  void ShowReadOut(std::optional<SweepPoint> point);

  QToolButton* open_;
  QWidget* body_;
  SweepChart* chart_;
  QCheckBox* psnr_;
  QLabel* status_;
  QLabel* readOut_;
  QTimer* poll_;
  std::shared_ptr<Shared> running_;
  std::string sourcePath_;
  int viewedSize_ = 0;
  bool started_ = false;  // for the source set
};

// "120 px: StretchDraw SSIM 0.6171 · PSNR 25.37 dB; ScaleImage SSIM 0.9821 · PSNR 33.14 dB",
// and " · enlarged" for an enlargement.
QString SweepReadOut(const SweepPoint& point);

}  // namespace velmora::app
