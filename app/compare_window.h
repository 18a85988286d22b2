// The comparison window: the two thumbnails of the last comparison magnified side by side in
// step, a pane that flickers between them, a map of where they differ, the colour under the
// pointer in each, and each thumbnail's PSNR and SSIM against a careful reference.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "compare/thumbnail_quality.h"
#include "comparison.h"
#include "comparison_files.h"
#include "pixel_read_out.h"
#include "zoom_geometry.h"

class QGridLayout;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QSplitter;
class QToolButton;

namespace velmora::app {

class DifferencePane;
class FlickerPane;
class SharedZoom;
class SweepPane;
class ThumbnailPane;

class CompareWindow : public QWidget {
 public:
  // (source, smooth thumbnail, stretched thumbnail) to the figures; MeasureThumbnails
  // unless a test puts a stand-in in its place. Runs off the interface thread.
  using QualityMeasure = std::function<compare::QualityReport(
      const std::string& sourcePath, const std::string& smoothPath, const std::string& stretchedPath)>;

  // A window of its own, owned by parent (the main window); applicationCaption ends its title.
  CompareWindow(QWidget* parent, const QString& applicationCaption);

  // Shows a comparison: its files are read and the figures worked out off the interface
  // thread, and shown as they come. A newer comparison replaces one still read or measured.
  void ShowComparison(const Comparison& comparison);
  void ReplaceQualityMeasure(QualityMeasure measure) { measure_ = std::move(measure); }

  // True while the files of the comparison asked for are read or its figures worked out.
  bool MeasuringFigures() const { return readingFiles_ || measuring_; }

  SharedZoom* Zoom() const { return zoom_; }
  ThumbnailPane* StretchedPane() const { return stretchedPane_; }
  ThumbnailPane* SmoothPane() const { return smoothPane_; }
  FlickerPane* Flicker() const { return flicker_; }
  DifferencePane* Difference() const { return difference_; }
  const QLabel* InfoLine() const { return info_; }
  // What the source file holds beyond the pixels used (more frames, orientation, profile).
  const QLabel* PictureNotesLine() const { return pictureNotes_; }
  const QLabel* Note() const { return note_; }
  const QLabel* Verdict() const { return verdict_; }
  SweepPane* Sweep() const { return sweep_; }
  // The thumbnails of another size, made in memory (a click in the sweep pane), in place of
  // the files', until the next comparison.
  void ShowSizeInMemory(int thumbSize);
  // True while the thumbnails of a size clicked are being made.
  bool MakingSize() const { return makingSize_ != 0; }
  // Back from thumbnails made in memory to those of the files, as they were shown: one click
  // on the note's link, Backspace or Alt+Left, or a click on the files' size in the chart.
  void BackToFiles();
  // The size whose thumbnails made in memory the panes show; 0 while they show the files'.
  int SizeInMemory() const { return sizeInMemory_; }
  const QLabel* ReadOut() const { return readOut_; }
  const QProgressBar* Progress() const { return progress_; }
  // The pictures and the sweep pane, one above the other.
  const QSplitter* Split() const { return split_; }

  // Room for every line, a usable picture in every pane, and the sweep's chart, open or not.
  QSize minimumSizeHint() const override;

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The result of one measurement as it comes back from the pool.
  struct FiguresOutcome {
    std::optional<compare::QualityReport> report;
    std::string error;
  };
  // A comparison whose figures are asked for, with the key of its files.
  struct Measurement {
    Comparison comparison;
    QString key;
  };

  // The row above the panes: the zoom buttons (for the keys' reading order) and its layout.
  struct ToolRow {
    QToolButton* zoomOut = nullptr;
    QToolButton* zoomIn = nullptr;
    QToolButton* fit = nullptr;
    QToolButton* oneToOne = nullptr;
    QHBoxLayout* layout = nullptr;
  };

  // The steps of building the window, in the order the constructor takes them: widgets are
  // made in reading order, so that they are also in it among the window's children.
  void StyleLines();
  ToolRow BuildToolRow();
  QGridLayout* BuildPanes();
  void LayOut(QHBoxLayout* tools, QGridLayout* panes);
  void ConnectSignals(const ToolRow& toolRow);
  void GivePanesOneSize(QGridLayout* panes);
  void SetUpKeys(const ToolRow& toolRow);

  // Figures are worked out one comparison at a time (a 24-megapixel source takes seconds and
  // much memory); a newer request waits, replacing any older one still waiting.
  void ShowFiles(const Comparison& comparison, const ComparisonFiles& files);
  void RequestFigures(const Measurement& measurement);
  // Reads the source's notes off the interface thread and shows them under the title.
  void ReadPictureNotes(const QString& sourcePicture);
  void StartMeasuring(const Measurement& measurement);
  void ShowFigures(const FiguresOutcome& outcome);
  void ShowMadeInMemory(int thumbSize, const compare::QualityReport& report);
  void ShowFiguresPending();
  void ShowReadOut(std::optional<PixelPoint> pixel);
  // Shift and an arrow key in a pane: the pixel read out moves by one picture pixel.
  void StepReadOut(int dx, int dy);
  // The sweep pane opened or closed: the split between it and the pictures follows.
  void ShareWithSweep(bool open);
  void ShowZoom();
  // The difference pane compares a method with its reference while its pane shows it.
  void FollowReferenceChoice(ThumbnailPane* pane, bool shown);

  QString applicationCaption_;
  QualityMeasure measure_;
  // The key of the comparison shown: its paths, size, and its files' sizes and times, so that
  // showing the same comparison again reuses its figures and rewritten files do not.
  QString shownKey_;
  bool measuring_ = false;
  int filesRequest_ = 0;  // the last ShowComparison; files read for an earlier one are dropped
  bool readingFiles_ = false;
  bool running_ = false;
  std::optional<Measurement> waiting_;
  QString figuresKey_;
  std::optional<FiguresOutcome> figures_;
  ReadOutPictures pictures_;
  std::optional<PixelPoint> pointer_;
  std::string sourcePath_;  // the comparison's source, in the file system's encoding
  int makingSize_ = 0;      // the size clicked whose thumbnails are being made; 0 for none
  int sweepSize_ = 0;       // the size viewed, while the sweep waits for the files' figures
  int sizeInMemory_ = 0;    // the size clicked whose thumbnails the panes show; 0 for the files'
  // The files last shown, to come back to from a size clicked without reading them again.
  std::optional<Comparison> filesComparison_;
  std::optional<ComparisonFiles> files_;
  bool keepSweep_ = false;  // coming back to the files: the sweep of their source stands

  SharedZoom* zoom_;
  QLabel* info_;
  QLabel* pictureNotes_;
  QLabel* note_;
  QLabel* verdict_;
  QLabel* zoomLevel_;
  QProgressBar* progress_;
  ThumbnailPane* stretchedPane_;
  ThumbnailPane* smoothPane_;
  FlickerPane* flicker_;
  DifferencePane* difference_;
  QLabel* readOut_;
  QSplitter* split_;
  SweepPane* sweep_;
  QWidget* noteLine_;  // holds the note, and its line while there is none
};

// "<file name> — <W>×<H> — <size> px — <caption>"; an unknown picture size reads "?×?"; for
// thumbnails made in memory, "<size> px in memory".
QString CompareWindowTitle(const QString& sourcePicture, QSize sourceSize, int thumbSize, const QString& caption,
                           bool inMemory = false);

}  // namespace velmora::app
