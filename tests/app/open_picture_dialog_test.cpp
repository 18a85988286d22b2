/*
 * Exercises the open-picture dialog from its filter table to its preview. Tests that inspect the
 * dialog build it with CreateDialog and look up Qt's child widgets and file model in it, without a
 * modal loop. Tests of Execute, which blocks until the dialog closes, first arm a timer that
 * answers from inside that loop. File listing and preview decoding finish later than the call that
 * starts them, so those tests poll until the wanted state appears or the wait gives up.
 */
#include "open_picture_dialog.h"

#include <gtest/gtest.h>

#include <png.h>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <functional>
#include <memory>

#include "picture_preview.h"
#include "support/test_support.h"
#include "window_fixtures.h"

namespace velmora::app {
namespace {

struct EntryCase {
  // Counts from 1 as FilterIndex() does, so the test takes one off before indexing the vector.
  int index;  // 1 for the first entry
  const char* text;
  const char* patterns;  // joined by spaces
};
class Filter : public ::testing::TestWithParam<EntryCase> {};

TEST_P(Filter, ListsEveryRegisteredFormatBehindOneEntryForAll) {
  const std::vector<FilterEntry> entries = PictureFilter();
  // Stops the test on a wrong count, so that the indexing below stays within the vector. The 11
  // are the entry for all plus one for each of its ten patterns.
  ASSERT_EQ(entries.size(), 11u);
  const FilterEntry& entry = entries[static_cast<std::size_t>(GetParam().index - 1)];
  EXPECT_EQ(entry.text, QString::fromUtf8(GetParam().text));
  EXPECT_EQ(entry.patterns.join(u' '), QString::fromUtf8(GetParam().patterns));
}

// The text joins patterns with semicolons for the reader, while the patterns themselves are a
// list. jpg and jpeg, like tif and tiff, are separate entries that share a description.
INSTANTIATE_TEST_SUITE_P(
    Entries, Filter,
    ::testing::Values(EntryCase{1, "All (*.png;*.gif;*.jpg;*.jpeg;*.bmp;*.tif;*.tiff;*.ico;*.emf;*.wmf)",
                                "*.png *.gif *.jpg *.jpeg *.bmp *.tif *.tiff *.ico *.emf *.wmf"},
                      EntryCase{2, "Portable Network Graphics (*.png)", "*.png"},
                      EntryCase{3, "GIF Image (*.gif)", "*.gif"}, EntryCase{4, "JPEG Image File (*.jpg)", "*.jpg"},
                      EntryCase{5, "JPEG Image File (*.jpeg)", "*.jpeg"}, EntryCase{6, "Bitmaps (*.bmp)", "*.bmp"},
                      EntryCase{7, "TIFF Images (*.tif)", "*.tif"}, EntryCase{8, "TIFF Images (*.tiff)", "*.tiff"},
                      EntryCase{9, "Icons (*.ico)", "*.ico"}, EntryCase{10, "Enhanced Metafiles (*.emf)", "*.emf"},
                      EntryCase{11, "Metafiles (*.wmf)", "*.wmf"}),
    [](const auto& info) { return "Entry" + std::to_string(info.param.index); });

TEST(PictureDialog, OpensWithTheFirstEntryAndShowsTheEntriesAsTheUserReadsThem) {
  QWidget owner;
  TOpenPictureDialog picker(&owner);
  EXPECT_EQ(picker.FilterIndex(), 1);
  EXPECT_TRUE(picker.FileName().isEmpty());
  const std::unique_ptr<QFileDialog> dialog = picker.CreateDialog();
  // The lookups of child widgets in these tests depend on this option: a native dialog would not
  // offer Qt's combo box, list and model.
  EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFile);
  EXPECT_TRUE(dialog->isSizeGripEnabled());
  EXPECT_EQ(dialog->parentWidget(), &owner);
  EXPECT_EQ(dialog->selectedNameFilter(), picker.Filter()[0].text);
  // The object name Qt itself gives the file type box in its own dialog.
  const auto* combo = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  ASSERT_NE(combo, nullptr);
  ASSERT_EQ(combo->count(), 11);
  for (int i = 0; i < combo->count(); ++i) EXPECT_EQ(combo->itemText(i), picker.Filter()[std::size_t(i)].text);
}

// The names the dialog lists in folder with filter entry `index` selected, once it has read
// the folder and shows exactly `expected` (or has given up waiting).
QSet<QString> ListedNames(TOpenPictureDialog& picker, int index, const QString& folder, const QSet<QString>& expected) {
  // Set before CreateDialog, since the dialog takes its selected entry from the picker when it is
  // built.
  picker.SetFilterIndex(index);
  const std::unique_ptr<QFileDialog> dialog = picker.CreateDialog();
  dialog->setDirectory(folder);
  dialog->show();
  auto* model = dialog->findChild<QFileSystemModel*>();
  // An empty set makes the caller's comparison fail, as each case expects at least one name.
  if (model == nullptr) return {};
  // Asks the model for the folder's index afresh on each call, because rows arrive while the
  // folder is being read in the background.
  const auto listed = [&] {
    QSet<QString> names;
    const QModelIndex root = model->index(folder);
    for (int row = 0; row < model->rowCount(root); ++row) names.insert(model->fileName(model->index(row, 0, root)));
    return names;
  };
  // The outcome of the wait is not used: listing once more lets a failure show the names that were
  // really there instead of a bare timeout.
  test::WaitUntil([&] { return listed() == expected; });
  return listed();
}

struct ListingCase {
  int index;
  std::vector<const char*> listed;
};
class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, ShowsTheFilesOfTheSelectedEntryInAnyCase) {
  test::TempDir dir;
  // notes.txt and the dotless png belong to no entry, and D.JPG checks that case is ignored. The
  // contents are no pictures, as listing goes by name alone.
  for (const char* name : {"a.png", "b.gif", "c.jpg", "D.JPG", "e.jpeg", "f.bmp", "g.tif", "notes.txt", "png"}) {
    test::WriteBytes(dir.File(name), {1, 2, 3});
  }
  QSet<QString> expected;
  for (const char* name : GetParam().listed) expected.insert(QString::fromUtf8(name));
  QWidget owner;
  TOpenPictureDialog picker(&owner);
  EXPECT_EQ(ListedNames(picker, GetParam().index, QString::fromStdString(dir.Path().string()), expected), expected);
}

// Entry 4 finds c.jpg and D.JPG but leaves e.jpeg to entry 5, and entry 1 takes seven of the nine
// files.
INSTANTIATE_TEST_SUITE_P(
    Entries, Listing,
    ::testing::Values(ListingCase{1, {"a.png", "b.gif", "c.jpg", "D.JPG", "e.jpeg", "f.bmp", "g.tif"}},
                      ListingCase{2, {"a.png"}}, ListingCase{4, {"c.jpg", "D.JPG"}}, ListingCase{5, {"e.jpeg"}},
                      ListingCase{6, {"f.bmp"}}),
    [](const auto& info) { return "Entry" + std::to_string(info.param.index); });

// Answers the next modal file dialog with `answer`, as a user would.
void AnswerFileDialog(QObject* context, std::function<void(QFileDialog&)> answer) {
  // Call this before Execute(), which does not return until the dialog closes; its event loop is
  // what makes the timer tick. The context owns the timer, so one that never meets a dialog goes
  // away with it.
  auto* timer = new QTimer(context);
  timer->setInterval(5);
  // Both captures are copies, because this function has returned long before the first tick. What
  // the answer itself holds by reference must live until the dialog closes.
  QObject::connect(timer, &QTimer::timeout, context, [timer, answer] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    // No dialog yet, so the next tick tries again.
    if (dialog == nullptr || !dialog->isVisible()) return;
    // Stopped before answering, so that events handled during the answer cannot make it run a
    // second time. deleteLater is used because the timer is still emitting its signal here.
    timer->stop();
    timer->deleteLater();
    answer(*dialog);
  });
  timer->start();
}

TEST(PictureDialog, OpensAgainWithTheChosenFileAndEntryAndKeepsThemWhenCancelled) {
  test::TempDir dir;
  const QString photo = QString::fromStdString(dir.File("photo.jpg"));
  test::WriteBytes(dir.File("photo.jpg"), {1, 2, 3});
  QWidget owner;
  TOpenPictureDialog picker(&owner);

  AnswerFileDialog(&owner, [&](QFileDialog& dialog) {
    dialog.selectNameFilter(QStringLiteral("JPEG Image File (*.jpg)"));
    dialog.selectFile(photo);
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so
    // QFileDialog's own version still runs.
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  ASSERT_TRUE(picker.Execute());
  EXPECT_EQ(picker.FileName(), photo);
  EXPECT_EQ(picker.FilterIndex(), 4);

  // Noted while the second dialog is open, before it is rejected, and compared once Execute has
  // returned.
  QStringList filesOnOpening;
  QString entryOnOpening;
  AnswerFileDialog(&owner, [&](QFileDialog& dialog) {
    filesOnOpening = dialog.selectedFiles();
    entryOnOpening = dialog.selectedNameFilter();
    dialog.reject();
  });
  EXPECT_FALSE(picker.Execute());
  EXPECT_EQ(filesOnOpening, QStringList{photo});
  EXPECT_EQ(entryOnOpening, QStringLiteral("JPEG Image File (*.jpg)"));
  EXPECT_EQ(picker.FileName(), photo);
  EXPECT_EQ(picker.FilterIndex(), 4);
}

TEST(PictureDialog, KeepsTheAllEntryWhenAFileIsChosenThroughIt) {
  test::TempDir dir;
  const QString picture = QString::fromStdString(dir.File("picture.png"));
  test::WriteBytes(dir.File("picture.png"), {1});
  QWidget owner;
  TOpenPictureDialog picker(&owner);
  // Starts on the GIF entry, so the 1 expected at the end can come only from the choice made in
  // the dialog. A picker that went by the extension of picture.png would report 2.
  picker.SetFilterIndex(3);
  AnswerFileDialog(&owner, [&](QFileDialog& dialog) {
    dialog.selectNameFilter(PictureFilter()[0].text);
    dialog.selectFile(picture);
    static_cast<QDialog&>(dialog).accept();  // as the Open button does
  });
  ASSERT_TRUE(picker.Execute());
  EXPECT_EQ(picker.FilterIndex(), 1);
}

TEST(PictureDialog, PreviewsTheFileItOpensAtAndTheFileTheUserGoesTo) {
  test::TempDir dir;
  test::WritePng(dir.File("wide.png"), 400, 100, test::FineColumns);
  test::WritePng(dir.File("tall.png"), 50, 200, test::FineColumns);
  test::WritePng(dir.File("small.png"), 30, 20, test::FineColumns);
  QWidget owner;
  TOpenPictureDialog picker(&owner);
  // Has to precede CreateDialog, so that the dialog opens at this file and previews it without any
  // selection.
  picker.SetFileName(QString::fromStdString(dir.File("wide.png")));
  const std::unique_ptr<QFileDialog> dialog = picker.CreateDialog();
  const auto* preview = dialog->findChild<QLabel*>(QStringLiteral("picturePreview"));
  ASSERT_NE(preview, nullptr);
  // Decoded off the interface thread: the preview follows within a moment.
  const auto shows = [preview](QSize size) {
    return test::WaitUntil([&] { return preview->pixmap().size() == size; });
  };
  EXPECT_TRUE(shows(QSize(160, 40))) << "shows " << preview->pixmap().width() << "x"
                                     << preview->pixmap().height();  // shrunk to fit, shape kept

  dialog->show();
  auto* list = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
  auto* model = dialog->findChild<QFileSystemModel*>();
  ASSERT_NE(list, nullptr);
  ASSERT_NE(model, nullptr);
  // 50 by 200 shrinks by 0.8 to 40 by 160, its longer side reaching the limit of 160; 30 by 20
  // already fits and is not enlarged.
  for (const auto& [name, size] : {std::pair{"tall.png", QSize(40, 160)}, std::pair{"small.png", QSize(30, 20)}}) {
    const QModelIndex file = model->index(QString::fromStdString(dir.File(name)));
    ASSERT_TRUE(file.isValid());
    list->setCurrentIndex(file);  // what a click or an arrow key does
    EXPECT_TRUE(shows(size)) << name;
  }
  // Checked without waiting, so the old preview has to be cleared during the change of selection
  // itself.
  list->setCurrentIndex(model->index(QString::fromStdString(dir.Path().string())));
  EXPECT_TRUE(preview->pixmap().isNull());  // a folder has no preview
}

TEST(PicturePreview, DecodesOffTheInterfaceThreadAndShowsTheNewestSelection) {
  test::TempDir dir;
  test::WritePng(dir.File("first.png"), 300, 100, test::FineColumns);
  test::WritePng(dir.File("second.png"), 60, 90, test::FineColumns);
  PicturePreview preview(nullptr);
  preview.Preview(QString::fromStdString(dir.File("first.png")));
  // Nothing decoded yet: the call only started the work.
  EXPECT_TRUE(preview.Decoding());
  EXPECT_TRUE(preview.pixmap().isNull());
  // Asked for while the first picture is still outstanding; its late result must not replace this
  // one.
  preview.Preview(QString::fromStdString(dir.File("second.png")));  // the user moves on
  ASSERT_TRUE(test::WaitUntil([&] { return !preview.Decoding() && !preview.pixmap().isNull(); }));
  // The first picture would have been shrunk to a width of 160, so the size alone tells which of
  // the two is shown.
  EXPECT_EQ(preview.pixmap().size(), QSize(60, 90));  // the newest, small enough to show as it is
}

TEST(PicturePreview, ShowsNothingForAPictureAboveTheSizeLimit) {
  test::TempDir dir;
  // 6400 x 6400 grey: a valid picture of 41 megapixels, small on disk.
  const int side = 6400;
  std::vector<std::uint8_t> grey(std::size_t(side) * side, 0x80);
  // libpng's simplified interface wants the structure zeroed and its version set before use. Grey
  // takes one byte per pixel, which matches the buffer of side times side.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = image.height = side;
  image.format = PNG_FORMAT_GRAY;
  ASSERT_TRUE(png_image_write_to_file(&image, dir.File("huge.png").c_str(), 0, grey.data(), 0, nullptr));
  // Guards the premise of the test: should the limit be raised to 40,960,000 pixels or more, it
  // fails here and not with a puzzling preview. The cast makes the product 64 bits wide.
  ASSERT_GT(qint64(side) * side, kMaxPreviewPixels);
  EXPECT_TRUE(PreviewImage(QString::fromStdString(dir.File("huge.png")), kPreviewSidePx).isNull());
  // Below the limit the same kind of picture has a preview.
  test::WritePng(dir.File("small.png"), 320, 200, test::FineColumns);
  // Halved to fit the side of 160, which shows that the empty result above came from the size and
  // not from PNG files in general.
  EXPECT_EQ(PreviewImage(QString::fromStdString(dir.File("small.png")), kPreviewSidePx).size(), QSize(160, 100));
}

}  // namespace
}  // namespace velmora::app
