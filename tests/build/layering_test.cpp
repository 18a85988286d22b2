// The source tree keeps its architecture: layers include only downwards, a codec's inner
// headers stay inside its folder, no header includes itself through others, Qt stays in
// the window, and each class lives in the file named after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = VELMORA_SOURCE_DIR;

// Project-relative paths ("graphics/core/bitmap.h") of every C++ source and header.
std::vector<std::string> SourceFiles() {
  std::vector<std::string> files;
  for (const char* top : {"graphics", "thumbnail", "compare", "cli", "app", "tests", "fuzz", "bench"}) {
    if (!fs::exists(kRoot / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h") continue;
      const std::string relative = fs::relative(entry.path(), kRoot).generic_string();
      if (relative.starts_with("tests/data/")) continue;
      files.push_back(relative);
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::string Folder(const std::string& file) { return fs::path(file).parent_path().generic_string(); }

// The project files a file includes with quotes, resolved from the root first, then from
// the file's own folder. Generated headers (the form, the version) are not in the tree.
std::vector<std::string> ProjectIncludes(const std::string& file) {
  static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
  std::vector<std::string> includes;
  std::ifstream in(kRoot / file);
  std::string line;
  while (std::getline(in, line)) {
    std::smatch m;
    if (!std::regex_search(line, m, kInclude)) continue;
    const std::string name = m[1];
    for (const fs::path& candidate : {fs::path(name), fs::path(Folder(file)) / name}) {
      if (fs::exists(kRoot / candidate)) {
        includes.push_back(fs::path(candidate).lexically_normal().generic_string());
        break;
      }
    }
  }
  return includes;
}

// Where a file stands: lower layers never include higher ones. The tests, fuzz targets and
// benchmarks stand above everything and may look inside.
struct Layer {
  int rank;
  std::string unit;  // files of one rank include each other only within one unit
};
std::optional<Layer> LayerOf(const std::string& file) {
  const std::string folder = Folder(file);
  if (folder == "graphics/core") return Layer{0, folder};
  if (folder == "graphics/draw") return Layer{1, folder};
  // The readers of each format, and the reader of the notes a file's metadata carries, side by side.
  for (const char* codec : {"graphics/bmp", "graphics/png", "graphics/gif", "graphics/jpeg", "graphics/notes"}) {
    if (folder == codec) return Layer{2, folder};
  }
  if (folder == "graphics") return Layer{3, folder};
  if (folder == "thumbnail") return Layer{4, folder};
  if (folder == "compare") return Layer{5, folder};
  if (folder == "cli" || folder == "app") return Layer{6, folder};
  return std::nullopt;
}

TEST(Layering, LayersIncludeOnlyDownwards) {
  for (const std::string& file : SourceFiles()) {
    const auto from = LayerOf(file);
    if (!from) continue;
    for (const std::string& included : ProjectIncludes(file)) {
      const auto to = LayerOf(included);
      if (!to) {
        ADD_FAILURE() << file << " includes " << included << ", which is test or tool code";
        continue;
      }
      EXPECT_TRUE(to->rank < from->rank || (to->rank == from->rank && to->unit == from->unit))
          << file << " includes " << included << " from a higher or neighbouring layer";
    }
  }
}

// A codec's inner headers: only its own folder (and the tests) include them.
TEST(Layering, CodecInnardsStayInTheirFolder) {
  // The BMP header reader is the bitmap format's public way to read a size without the pixels.
  const std::set<std::string> inner = {"graphics/bmp/bmp_pixel_reader.h",  "graphics/png/png_decode.h",
                                       "graphics/png/png_draw.h",          "graphics/png/png_reader.h",
                                       "graphics/png/png_row_converter.h", "graphics/png/png_row_filter.h",
                                       "graphics/png/png_writer.h",        "graphics/gif/lzw.h",
                                       "graphics/jpeg/jpeg_reader.h"};
  for (const std::string& header : inner) EXPECT_TRUE(fs::exists(kRoot / header)) << header << " has moved";
  for (const std::string& file : SourceFiles()) {
    if (!LayerOf(file)) continue;
    for (const std::string& included : ProjectIncludes(file)) {
      if (inner.count(included)) {
        EXPECT_EQ(Folder(file), Folder(included)) << file << " reaches into " << included;
      }
    }
  }
}

TEST(Layering, NoHeaderIncludesItself) {
  std::map<std::string, std::vector<std::string>> graph;
  for (const std::string& file : SourceFiles()) {
    if (file.ends_with(".h")) graph[file] = ProjectIncludes(file);
  }
  // Depth-first search; a header met again while still open closes a circle.
  std::map<std::string, int> state;  // 0 new, 1 open, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& header) {
    state[header] = 1;
    path.push_back(header);
    for (const std::string& next : graph[header]) {
      if (state[next] == 1) {
        std::string circle;
        for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) circle += *it + " -> ";
        ADD_FAILURE() << "include circle: " << circle << next;
      } else if (state[next] == 0) {
        visit(next);
      }
    }
    path.pop_back();
    state[header] = 2;
  };
  for (const auto& [header, includes] : graph) {
    if (state[header] == 0) visit(header);
  }
}

TEST(Layering, QtOnlyInTheWindow) {
  static const std::regex kQtInclude(R"(^\s*#\s*include\s*<(Q|qt)[A-Za-z])");
  for (const std::string& file : SourceFiles()) {
    if (file.starts_with("app/") || file.starts_with("tests/app/") || file.starts_with("bench/")) continue;
    std::ifstream in(kRoot / file);
    std::string line;
    while (std::getline(in, line)) {
      EXPECT_FALSE(std::regex_search(line, kQtInclude)) << file << ": " << line;
    }
  }
}

// TBitmap -> bitmap, TPngImage -> png_image, TGIFImage -> gif_image, ByteReader -> byte_reader.
std::string FileNameFor(std::string name) {
  if (name.size() > 1 && name[0] == 'T' && std::isupper(static_cast<unsigned char>(name[1]))) name.erase(0, 1);
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const bool upper = std::isupper(static_cast<unsigned char>(name[i]));
    const bool afterLower = i > 0 && !std::isupper(static_cast<unsigned char>(name[i - 1]));
    const bool beforeLower = i + 1 < name.size() && std::islower(static_cast<unsigned char>(name[i + 1]));
    if (upper && i > 0 && (afterLower || beforeLower)) out += '_';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(name[i])));
  }
  return out;
}

TEST(Layering, FileNameForFollowsTheHouseRule) {
  EXPECT_EQ(FileNameFor("TBitmap"), "bitmap");
  EXPECT_EQ(FileNameFor("TGIFImage"), "gif_image");
  EXPECT_EQ(FileNameFor("TJPEGImage"), "jpeg_image");
  EXPECT_EQ(FileNameFor("ByteReader"), "byte_reader");
}

TEST(Layering, EachClassInTheFileNamedAfterIt) {
  // The form keeps the unit name its description gives it.
  const std::map<std::string, std::string> exceptions = {{"TForm40", "uMain"}};
  static const std::regex kClass(R"(^class\s+(\w+)\s*(final\s*)?[:{])");
  for (const std::string& file : SourceFiles()) {
    if (!LayerOf(file) || !file.ends_with(".h")) continue;
    std::ifstream in(kRoot / file);
    std::string line;
    while (std::getline(in, line)) {
      std::smatch m;
      if (!std::regex_search(line, m, kClass)) continue;
      const std::string name = m[1];
      const auto exception = exceptions.find(name);
      const std::string expected = exception != exceptions.end() ? exception->second : FileNameFor(name);
      // In a codec's folder the file names carry the codec: png_row_converter.h.
      const std::string codec = fs::path(file).parent_path().filename().string() + "_";
      const std::string stem = fs::path(file).stem().string();
      EXPECT_TRUE(stem == expected || stem == codec + expected) << "class " << name << " is defined in " << file;
    }
  }
}

}  // namespace
