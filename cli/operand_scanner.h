// Turns the operands into the list of files to make thumbnails of.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/file_task.h"

namespace velmora::cli {

// A name the tool itself writes: "thumb_" or "thumb1_", anything, ".png".
bool IsOwnThumbnailName(std::string_view fileName);

// A name of a picture: of a kind the routines read, or of another common picture kind
// (.jpeg, .tif, .webp, ...), its extension in any case.
bool IsPictureName(std::string_view fileName);

// A FILE operand is one task whatever its name or whether it exists (the routines say what
// is wrong with it); one that exists but is neither a regular file nor a folder (a FIFO, a
// device) fails at once instead of being opened. A FOLDER operand gives, in byte order of
// the names, the regular files (or symbolic links to them) with a picture extension in any
// case, leaving out the tool's own thumbnails; with recursive, each sub-folder's files at
// the sub-folder's place in that order. Symbolic links to folders met in a folder are not
// followed; a folder operand that is itself such a link is. A folder that cannot be read
// becomes a failed task in its place.
std::vector<FileTask> ScanOperands(const std::vector<std::string>& operands, bool recursive);

struct OperandScan {
  std::vector<FileTask> tasks;
  // The pictures of other kinds (.jpeg, .tif, .webp, ...) in the folders scanned, left out
  // because no routine reads their extension, as folder + "/" + name, in the order met.
  // Files that are no pictures (.txt) are not among them.
  std::vector<std::string> notRead;
};
// ScanOperands, and the files its folders left out.
OperandScan ScanOperandsAndLeftOut(const std::vector<std::string>& operands, bool recursive);

// "12 files not read: .jpeg ×10, .tif ×2": the extensions lower-cased, the most frequent
// first; a name without one counts as "no extension". Empty for no file.
std::string NotReadWarning(const std::vector<std::string>& notRead);

}  // namespace velmora::cli
