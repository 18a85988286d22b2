#include "open_picture_dialog.h"

#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <algorithm>
#include <exception>

#include "graphics/core/messages.h"
#include "graphics/picture.h"
#include "image_view.h"

namespace velmora::app {
namespace {

constexpr int kPreviewSidePx = 160;

// The dialog reads a filter's patterns from between its parentheses, split at spaces only.
QString PatternText(const FilterEntry& entry) {
  const QString text = entry.text;
  return text.left(text.lastIndexOf(u'(')) + u'(' + entry.patterns.join(u' ') + u')';
}

// The dialog is given the entries with spaces between the patterns so that it matches
// them; its list of entries then shows them as the user reads them, with ";" between.
void ShowEntryTexts(QFileDialog& dialog, const std::vector<FilterEntry>& filter) {
  auto* combo = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (combo == nullptr || combo->count() != static_cast<int>(filter.size())) return;
  const QSignalBlocker blocker(combo);
  for (int i = 0; i < combo->count(); ++i) combo->setItemText(i, filter[static_cast<std::size_t>(i)].text);
}

void ShowPreview(QLabel& preview, const QString& path) {
  preview.clear();
  if (!QFileInfo(path).isFile()) return;
  try {
    graphics::TPicture picture;
    picture.LoadFromFile(QFile::encodeName(path).toStdString());
    QImage image = ToQImage(*picture.Graphic());
    if (image.isNull()) return;
    if (image.width() > kPreviewSidePx || image.height() > kPreviewSidePx)
      image = image.scaled(kPreviewSidePx, kPreviewSidePx, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    preview.setPixmap(QPixmap::fromImage(image));
  } catch (const std::exception&) {
    // A file the views cannot read has no preview; choosing it shows why in the error box.
  }
}

void AddPreview(QFileDialog& dialog, const QString& openedAt) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  if (grid == nullptr) return;
  auto* preview = new QLabel(&dialog);
  preview->setObjectName(QStringLiteral("picturePreview"));
  preview->setFixedSize(kPreviewSidePx + 8, kPreviewSidePx + 8);
  preview->setAlignment(Qt::AlignCenter);
  preview->setFrameShape(QFrame::StyledPanel);
  grid->addWidget(preview, 1, grid->columnCount(), 1, 1, Qt::AlignTop);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                   [preview](const QString& path) { ShowPreview(*preview, path); });
  if (!openedAt.isEmpty()) ShowPreview(*preview, openedAt);
}

}  // namespace

std::vector<FilterEntry> PictureFilter() {
  const auto formats = graphics::RegisteredPictureFormats();
  FilterEntry all;
  std::vector<FilterEntry> entries;
  for (const graphics::PictureFormat& format : formats) {
    const QString pattern = QStringLiteral("*.") + QString::fromUtf8(format.extension);
    all.patterns << pattern;
    entries.push_back({QString::fromUtf8(format.description) + QStringLiteral(" (") + pattern + u')', {pattern}});
  }
  all.text = QString::fromUtf8(graphics::msg::kFilterAllDescription) + QStringLiteral(" (") +
             all.patterns.join(u';') + u')';
  entries.insert(entries.begin(), all);
  return entries;
}

TOpenPictureDialog::TOpenPictureDialog(QWidget* parent)
    : PictureChooser(parent), owner_(parent), filter_(PictureFilter()) {}

std::unique_ptr<QFileDialog> TOpenPictureDialog::CreateDialog() const {
  auto dialog = std::make_unique<QFileDialog>(owner_);
  // Qt's own dialog, the same on every desktop; it has no read-only check box to hide.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setSizeGripEnabled(true);

  QStringList patternTexts;
  for (const FilterEntry& entry : filter_) patternTexts << PatternText(entry);
  dialog->setNameFilters(patternTexts);
  const int index = std::clamp(filterIndex_, 1, static_cast<int>(patternTexts.size()));
  dialog->selectNameFilter(patternTexts[index - 1]);  // found by its text, so before ShowEntryTexts
  if (!fileName_.isEmpty()) {
    dialog->setDirectory(QFileInfo(fileName_).absolutePath());
    dialog->selectFile(fileName_);
  }
  ShowEntryTexts(*dialog, filter_);
  AddPreview(*dialog, fileName_);
  return dialog;
}

bool TOpenPictureDialog::Execute() {
  const std::unique_ptr<QFileDialog> dialog = CreateDialog();
  if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
  fileName_ = dialog->selectedFiles().constFirst();
  const QString chosenEntry = dialog->selectedNameFilter();
  for (std::size_t i = 0; i < filter_.size(); ++i) {
    if (chosenEntry == filter_[i].text || chosenEntry == PatternText(filter_[i])) filterIndex_ = static_cast<int>(i) + 1;
  }
  return true;
}

}  // namespace velmora::app
