/*
 * Turns the operands into the ordered list of files to make. One Scanner takes them in turn and
 * appends to a shared OperandScan: a task for each file accepted or failure met, and a path in
 * notRead for each picture in a folder that no routine reads. Folder calls itself for subfolders
 * when the scan is recursive. NotReadWarning sums up such a list of paths in one line.
 */
#include "cli/operand_scanner.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <system_error>
#include <utility>

#include "cli/messages.h"
#include "graphics/core/messages.h"
#include "thumbnail/thumbnail.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;
using graphics::msg::Format;

// Kinds of picture a folder may well hold that no routine reads: the other kinds the window's
// file dialog lists, and common kinds of cameras, phones, the web and painting programs.
// Other files (notes, sidecars, documents) are not pictures left out, and are not counted.
constexpr std::string_view kOtherPictureExtensions[] = {
    ".jpeg", ".jpe",  ".jfif", ".tif", ".tiff", ".ico", ".emf", ".wmf", ".webp", ".heic",
    ".heif", ".avif", ".jxl",  ".svg", ".tga",  ".psd", ".xcf", ".pbm", ".pgm",  ".ppm",
    ".pnm",  ".dng",  ".cr2",  ".cr3", ".nef",  ".arw", ".orf", ".rw2", ".raf"};

// The text from the name's last dot, its ASCII letters lower-cased; empty when there is none.
std::string LowerExtension(std::string_view name) {
  // "a.tar.GZ" gives ".gz", and a name ending in a dot gives "." rather than an empty text.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string extension(name.substr(dot));
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return extension;
}

// The table is searched by exact match, so its entries must be lower case and start with the dot.
bool IsOtherPicture(std::string_view name) {
  const std::string extension = LowerExtension(name);
  return std::find(std::begin(kOtherPictureExtensions), std::end(kOtherPictureExtensions), extension) !=
         std::end(kOtherPictureExtensions);
}

}  // namespace

bool IsPictureName(std::string_view fileName) {
  return thumbnail::ChoosePictureKind(std::string(fileName)) != graphics::PictureKind::None || IsOtherPicture(fileName);
}

namespace {

class Scanner {
 public:
  Scanner(bool recursive, OperandScan& scan) : recursive_(recursive), scan_(scan) {}

  // A file given as an operand becomes a task whatever its extension; the filters by kind and by
  // thumbnail name apply to files found in folders.
  void Operand(const std::string& operand) {
    struct stat status {};
    if (::stat(operand.c_str(), &status) == 0) {
      if (S_ISDIR(status.st_mode)) return Folder(operand);
      if (!S_ISREG(status.st_mode)) return Failed(operand, msg::kNotRegularFile);
    }
    // Reached too when stat fails: the task then has size 0, from the zeroed status, and no
    // failure text.
    scan_.tasks.push_back(FileTask{operand, std::nullopt, {}, {}, static_cast<std::uint64_t>(status.st_size)});
  }

 private:
  struct Entry {
    std::string name;
    bool folder = false;
    std::uint64_t bytes = 0;
  };

  // A failure is a task with its text filled in, so it keeps its place in the order of the
  // results.
  void Failed(const std::string& path, std::string text) {
    scan_.tasks.push_back(FileTask{path, std::move(text), {}, {}, 0});
  }

  void Folder(const std::string& folder) {
    std::error_code error;
    std::vector<Entry> entries, leftOut;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
      std::string name = it->path().filename().native();
      std::error_code statusError;
      // A link to a folder counts as neither a folder (not followed) nor a file.
      if (it->is_symlink(statusError) && it->is_directory(statusError)) continue;
      if (it->is_directory(statusError)) {
        if (recursive_) entries.push_back(Entry{std::move(name), true});
      } else if (it->is_regular_file(statusError) && !IsOwnThumbnailName(name)) {
        const std::uint64_t bytes = it->file_size(statusError);
        if (thumbnail::ChoosePictureKind(name) != graphics::PictureKind::None) {
          // By now statusError tells of file_size, whose value on failure is not a size, so 0 is
          // stored instead.
          entries.push_back(Entry{std::move(name), false, statusError ? 0 : bytes});
        } else if (IsOtherPicture(name)) {
          leftOut.push_back(Entry{std::move(name), false, 0});
        }
      }
    }
    // An error part way through drops the names gathered so far: the folder gives one failed task
    // and no pictures.
    if (error) return Failed(folder, Format(msg::kCannotReadFolder, error.message().c_str()));
    const auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    // A directory is read in no set order; sorting gives the same task order from run to run.
    // Folders sort among the files: a.png, a folder b and c.png give a.png, then b's files, then
    // c.png.
    std::sort(entries.begin(), entries.end(), byName);
    std::sort(leftOut.begin(), leftOut.end(), byName);
    const std::string prefix = folder.ends_with('/') ? folder : folder + "/";
    for (const Entry& entry : leftOut) scan_.notRead.push_back(prefix + entry.name);
    for (const Entry& entry : entries) {
      if (entry.folder) {
        Folder(prefix + entry.name);
      } else {
        scan_.tasks.push_back(FileTask{prefix + entry.name, std::nullopt, {}, {}, entry.bytes});
      }
    }
  }

  bool recursive_;
  OperandScan& scan_;
};

}  // namespace

bool IsOwnThumbnailName(std::string_view fileName) { return thumbnail::IsThumbnailFileName(fileName); }

OperandScan ScanOperandsAndLeftOut(const std::vector<std::string>& operands, bool recursive) {
  OperandScan scan;
  Scanner scanner(recursive, scan);
  for (const std::string& operand : operands) scanner.Operand(operand);
  return scan;
}

std::vector<FileTask> ScanOperands(const std::vector<std::string>& operands, bool recursive) {
  return ScanOperandsAndLeftOut(operands, recursive).tasks;
}

std::string NotReadWarning(const std::vector<std::string>& notRead) {
  if (notRead.empty()) return {};
  std::map<std::string, std::size_t> counts;
  for (const std::string& path : notRead) {
    // The file name is cut out first, since a dot in a folder's name would count otherwise:
    // "my.pics/scan" has no extension.
    const std::string extension = LowerExtension(fs::path(path).filename().native());
    ++counts[extension.empty() ? std::string(msg::kNoExtension) : extension];
  }
  std::vector<std::pair<std::string, std::size_t>> sorted(counts.begin(), counts.end());
  // The map yields the extensions in byte order, and a stable sort keeps that order among equal
  // counts: 3 .avif, 5 .heic and 3 .webp come out as .heic, .avif, .webp.
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string kinds;
  for (const auto& [extension, count] : sorted) {
    if (!kinds.empty()) kinds += ", ";
    kinds += Format(msg::kNotReadKind, extension.c_str(), count);
  }
  return Format(notRead.size() == 1 ? msg::kOneNotRead : msg::kNotRead, notRead.size(), kinds.c_str());
}

}  // namespace velmora::cli
