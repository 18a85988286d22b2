/*
 * Shows one picture of a chosen pair at a time, in a single view with its name in large type above
 * it. The list's row, swapped_ and held_ together decide which picture that is. New thumbnails,
 * new references, Hold, Toggle and a change of row each end in ShowCurrent, which takes the two
 * candidates from Sides and sets the label and the view from the same one, so name and picture
 * agree.
 */
#include "flicker_pane.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QStandardItemModel>
#include <algorithm>

#include "compare_texts.h"
#include "form_font.h"
#include "pane_layout.h"
#include "picture_view.h"

namespace velmora::app {
namespace {

QString PairText(const char* first, const char* second) {
  return QString::fromUtf8(first) + QStringLiteral(" \u2194 ") + QString::fromUtf8(second);
}

}  // namespace

FlickerPane::FlickerPane(SharedZoom* zoom, QWidget* parent)
    : QWidget(parent),
      header_(new QWidget(this)),
      pair_(new QComboBox(header_)),
      shown_(new QLabel(header_)),
      view_(new PictureView(zoom, this)) {
  auto* caption = new QLabel(QString::fromUtf8(text::kFlicker), header_);
  caption->setFont(FormFont(13, true));
  auto* hint = new QLabel(QString::fromUtf8(text::kFlickerHint), header_);
  setAccessibleName(QString::fromUtf8(text::kFlicker));
  pair_->setAccessibleName(QString::fromUtf8(text::kFlickerPairName));
  view_->setAccessibleDescription(QString::fromUtf8(text::kViewDescription) + QStringLiteral(" ") +
                                  QString::fromUtf8(text::kFlickerHint));
  pair_->addItem(PairText(text::kStretchDraw, text::kScaleImage));
  pair_->addItem(PairText(text::kStretchDraw, text::kReference));
  pair_->addItem(PairText(text::kScaleImage, text::kReference));
  // Connected after the items are added, because the first addItem already makes row 0 current and
  // would run ShowCurrent in mid-construction. A new pair starts unswapped, while held_ stays,
  // since it follows the key and not the pair.
  connect(pair_, &QComboBox::currentIndexChanged, this, [this] {
    swapped_ = false;
    ShowCurrent();
  });

  // Large, and of a fixed height, so that a longer name never moves the picture below it.
  shown_->setFont(FormFont(24, true));
  // No higher than its font's line: the header sets the height of all four headers.
  shown_->setFixedHeight(shown_->fontMetrics().height());
  shown_->setObjectName(QStringLiteral("flickerShown"));

  // The hint beside the large name rather than beside the list: the pane stays narrow
  // enough for two columns beside the main window on a laptop's screen.
  auto* firstRow = new QHBoxLayout;
  firstRow->addWidget(caption);
  firstRow->addStretch(1);
  firstRow->addWidget(pair_);
  auto* secondRow = new QHBoxLayout;
  secondRow->addWidget(shown_);
  secondRow->addStretch(1);
  secondRow->addWidget(hint, 0, Qt::AlignBottom);
  LayOutPane(this, header_, firstRow, secondRow, view_);
  // Null references disable both reference pairs from the start, and the call fills the label for
  // the first time.
  SetReferences({}, {});
}

void FlickerPane::SetThumbnails(const QImage& stretched, const QImage& smooth) {
  stretched_ = stretched;
  smooth_ = smooth;
  ShowCurrent();
}

void FlickerPane::SetReferences(const QImage& stretchedReference, const QImage& smoothReference) {
  stretchedReference_ = stretchedReference;
  smoothReference_ = smoothReference;
  // The pairs with a reference wait for it.
  auto* model = qobject_cast<QStandardItemModel*>(pair_->model());
  // The rows of the two reference pairs, as the constructor adds them.
  for (int row : {1, 2}) {
    if (QStandardItem* item = model->item(row))
      item->setEnabled(!stretchedReference.isNull() && !smoothReference.isNull());
  }
  if (stretchedReference.isNull() && CurrentPair() != Pair::StretchDrawAndScaleImage) {
    SetPair(Pair::StretchDrawAndScaleImage);
  }
  ShowCurrent();
}

// The row number is the enum's value, so the addItem calls and Pair must keep the same order.
// Choosing the row that is already current emits no signal and so leaves swapped_ as it is.
void FlickerPane::SetPair(Pair pair) { pair_->setCurrentIndex(static_cast<int>(pair)); }

// A list without a current row reports -1, which is read as the first pair.
FlickerPane::Pair FlickerPane::CurrentPair() const { return static_cast<Pair>(std::max(pair_->currentIndex(), 0)); }

void FlickerPane::Hold(bool held) {
  held_ = held;
  ShowCurrent();
}

void FlickerPane::Toggle() {
  swapped_ = !swapped_;
  ShowCurrent();
}

std::array<FlickerPane::Side, 2> FlickerPane::Sides() const {
  const Side stretched{QString::fromUtf8(text::kStretchDraw), stretched_};
  const Side smooth{QString::fromUtf8(text::kScaleImage), smooth_};
  switch (CurrentPair()) {
    case Pair::StretchDrawAndReference:
      return {stretched, Side{QString::fromUtf8(text::kReference), stretchedReference_}};
    case Pair::ScaleImageAndReference: return {smooth, Side{QString::fromUtf8(text::kReference), smoothReference_}};
    case Pair::StretchDrawAndScaleImage: break;
  }
  return {stretched, smooth};
}

QString FlickerPane::ShownName() const { return shown_->text(); }

void FlickerPane::ShowCurrent() {
  const std::array<Side, 2> sides = Sides();
  // The two flags cancel out: after Toggle the second picture rests on screen (true, false gives
  // 1), and holding then brings back the first (true, true gives 0).
  const Side& side = sides[(swapped_ != held_) ? 1 : 0];
  shown_->setText(side.name);
  view_->setAccessibleName(QString::fromUtf8(text::kFlicker) + QStringLiteral(": ") + side.name);
  view_->SetPicture(side.picture);
}

}  // namespace velmora::app
