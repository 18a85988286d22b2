#include "uMain.h"

#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMetaObject>
#include <QMimeData>
#include <QPointer>
#include <QShortcut>
#include <QToolTip>
#include <QUrl>
#include <exception>
#include <optional>

#include "busy_guard.h"
#include "compare_texts.h"
#include "compare_window.h"
#include "error_box.h"
#include "form_font.h"
#include "off_thread.h"
#include "open_picture_dialog.h"
#include "thumbnail/thumb_size.h"
#include "thumbnail/thumbnail.h"
#include "window_placer.h"

namespace velmora::app {
namespace {

// A fixed dialog frame: title and close button, no minimise or maximise button. As a
// window of its own (not a dialog of another) it keeps its own task-bar button.
constexpr Qt::WindowFlags kDialogFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                         Qt::MSWindowsFixedSizeDialogHint;

// The one local file of a drop, if it carries exactly one.
std::optional<QString> DroppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls() || data->urls().size() != 1) return std::nullopt;
  const QUrl url = data->urls().constFirst();
  if (!url.isLocalFile()) return std::nullopt;
  return url.toLocalFile();
}

// What the work of a comparison hands back: the smooth thumbnail's file, and the last step,
// the stretched thumbnail read back or the failure that ended the work.
struct Made {
  std::string smoothPath;
  ThumbnailStep last;
};

}  // namespace

TForm40::TForm40(QWidget* parent)
    : QWidget(parent, kDialogFrame),
      OpenPictureDialog1(new TOpenPictureDialog(this)),
      maker_([](const std::string& source, int size, const thumbnail::ThumbnailWritten& written) {
        return thumbnail::MakeBothThumbnails(source, size, written);
      }) {
  setupUi(this);
  // The range the tool offers too; the form description carries the same ends so that
  // setupUi can set the slider to 200 before this line.
  trbSize->setRange(thumbnail::kMinThumbSize, thumbnail::kMaxThumbSize);
  // Kept on purpose: docs/behaviour.md#fixed-layout
  setFixedSize(size());
  setFont(FormFont(11, false));
  Label1->setFont(FormFont(13, true));
  Label2->setFont(FormFont(13, true));
  for (QLabel* label : {Label1, Label2, lblSize, Label4}) label->adjustSize();
  setAcceptDrops(true);

  // setupUi has set the slider to 200: the read-out keeps its own first text "200".
  connect(trbSize, &QSlider::valueChanged, this, &TForm40::trbSizeChange);
  connect(Button1, &QPushButton::clicked, this, &TForm40::Button1Click);

  // The comparison window: a double-click on either view or Ctrl+E. The views say so from
  // the start, before there is anything to compare.
  for (TImage* view : {Image1, Image2}) {
    view->installEventFilter(this);
    view->setToolTip(QString::fromUtf8(text::kViewToolTip));
  }
  auto* compareShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_E), this);
  connect(compareShortcut, &QShortcut::activated, this, &TForm40::OpenCompareWindow);
}

// Out of line: the guard and the comparison window are complete types here.
TForm40::~TForm40() = default;

void TForm40::Button1Click() {
  if (Comparing()) return;
  try {
    if (!OpenPictureDialog1->Execute()) return;
    StartComparison(OpenPictureDialog1->FileName());
  } catch (const std::exception& error) {
    ShowErrorBox(this, error.what());
  }
}

// Kept on purpose: docs/behaviour.md#smooth-first
// The engine makes both thumbnails from one read of the picture, off the interface thread.
// Each file is read back there as soon as it is written; the smooth one is shown before the
// stretched one is written, as the worker waits for the window to take it. A failure, or a
// file that does not read back, ends the comparison there.
void TForm40::StartComparison(const QString& sourcePicture) {
  busy_ = std::make_unique<BusyGuard>(this, std::initializer_list<QWidget*>{Button1, trbSize});
  Comparison comparison{sourcePicture, trbSize->value(), {}, {}};
  const std::string source = QFile::encodeName(sourcePicture).toStdString();
  const QPointer<TForm40> form(this);
  RunOffThread(
      this,
      [maker = maker_, source, size = comparison.thumbSize, form] {
        Made made;
        maker(source, size, [&](thumbnail::ThumbnailMethod method, const thumbnail::ThumbnailResult& result) {
          made.last = ReadBackThumbnail(result);
          if (made.last.error) return false;
          if (method == thumbnail::ThumbnailMethod::Smooth) {
            made.smoothPath = made.last.path;
            // A window closed meanwhile takes nothing; one that closes while the worker waits
            // drops the call with its events, which lets the worker go on.
            if (!form) return true;
            QMetaObject::invokeMethod(
                form, [form, picture = made.last.picture] { form->Image1->ShowPicture(picture); },
                Qt::BlockingQueuedConnection);
          }
          return true;
        });
        return made;
      },
      [this, comparison](const Made& made) mutable {
        if (made.last.error) return EndComparison(made.last.error);
        Image2->ShowPicture(made.last.picture);
        comparison.smoothPath = made.smoothPath;
        comparison.stretchedPath = made.last.path;
        lastComparison_ = comparison;
        EndComparison(std::nullopt);
      });
}

void TForm40::EndComparison(const std::optional<std::string>& error) {
  busy_.reset();
  if (error) {
    ShowErrorBox(this, *error);
    return;
  }
  if (compareWindow_ != nullptr && compareWindow_->isVisible()) compareWindow_->ShowComparison(*lastComparison_);
}

void TForm40::OpenCompareWindow() {
  if (!lastComparison_) {
    // Nothing to compare yet: said where the user looks, in a tip over the views, which the
    // window's layout leaves as it is.
    SayCompareFirst(QCursor::pos());
    return;
  }
  if (compareWindow_ == nullptr) {
    compareWindow_ = new CompareWindow(this, windowTitle());
    new WindowPlacer(compareWindow_, this, Button1);  // owned by the comparison window
  }
  compareWindow_->ShowComparison(*lastComparison_);
  compareWindow_->show();
  compareWindow_->raise();
  compareWindow_->activateWindow();
}

void TForm40::SayCompareFirst(QPoint near) {
  // Over the view under the pointer (a double-click), else under the views' middle (Ctrl+E).
  const QRect views(Image2->mapTo(this, QPoint(0, 0)), Image1->mapTo(this, QPoint(Image1->width(), Image1->height())));
  const QPoint at = rect().contains(mapFromGlobal(near)) ? near : mapToGlobal(views.center());
  QString button = Button1->text();
  button.remove(u'&');
  QToolTip::showText(at, QString::fromUtf8(text::kCompareFirst).arg(button), this);
}

bool TForm40::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick && (watched == Image1 || watched == Image2)) {
    OpenCompareWindow();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void TForm40::trbSizeChange() {
  lblSize->setText(QString::number(trbSize->value()));
  lblSize->adjustSize();
}

void TForm40::ReplaceOpenPictureDialog(PictureChooser* dialog) {
  dialog->setParent(this);
  delete OpenPictureDialog1;
  OpenPictureDialog1 = dialog;
}

void TForm40::ReplaceThumbnailMaker(ThumbnailMaker maker) { maker_ = std::move(maker); }

void TForm40::keyPressEvent(QKeyEvent* event) {
  // Button1 is the default button: Enter clicks it from any control that leaves the key
  // unused (the slider); with the focus on the button, the button clicks itself.
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && Button1->isEnabled()) {
    event->accept();
    Button1->click();
    return;
  }
  QWidget::keyPressEvent(event);
}

void TForm40::dragEnterEvent(QDragEnterEvent* event) {
  // While a comparison runs the window takes no other.
  if (!Comparing() && DroppedFile(event->mimeData())) event->acceptProposedAction();
}

void TForm40::dropEvent(QDropEvent* event) {
  const std::optional<QString> file = DroppedFile(event->mimeData());
  if (!file || Comparing()) return;
  event->acceptProposedAction();
  ComparePicture(*file);
}

void TForm40::ComparePicture(const QString& sourcePicture) {
  if (!Comparing()) StartComparison(sourcePicture);
}

}  // namespace velmora::app
