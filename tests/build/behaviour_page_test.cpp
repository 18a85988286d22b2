// The page of behaviours kept on purpose (docs/behaviour.md) and the code find each other:
// every "docs/behaviour.md#entry" in the sources names an entry of the page, every entry is
// pointed to from the sources, and every test the page names as pinning an entry exists in
// the file it gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = VELMORA_SOURCE_DIR;
const char kPage[] = "docs/behaviour.md";

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The page's entries in order: anchor, then the text up to the next anchor.
std::vector<std::pair<std::string, std::string>> Entries() {
  static const std::regex kAnchor(R"re(<a id="([a-z0-9-]+)"></a>)re");
  const std::string page = ReadText(kRoot / kPage);
  std::vector<std::pair<std::string, std::size_t>> starts;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kAnchor); it != std::sregex_iterator(); ++it)
    starts.emplace_back((*it)[1], static_cast<std::size_t>(it->position()));
  std::vector<std::pair<std::string, std::string>> entries;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    const std::size_t end = i + 1 < starts.size() ? starts[i + 1].second : page.size();
    entries.emplace_back(starts[i].first, page.substr(starts[i].second, end - starts[i].second));
  }
  return entries;
}

// Project-relative path -> the page's anchors that the file points to. This file is left out.
std::map<std::string, std::set<std::string>> References() {
  static const std::regex kReference(R"re(docs/behaviour\.md#([a-z0-9-]+))re");
  std::map<std::string, std::set<std::string>> found;
  for (const char* top : {"graphics", "thumbnail", "compare", "cli", "app", "tests", "fuzz", "bench"}) {
    if (!fs::exists(kRoot / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(kRoot / top)) {
      const std::string ext = entry.path().extension().string();
      if (ext != ".cpp" && ext != ".h" && ext != ".ui") continue;
      const std::string relative = fs::relative(entry.path(), kRoot).generic_string();
      if (relative.starts_with("tests/data/") || relative == "tests/build/behaviour_page_test.cpp") continue;
      const std::string text = ReadText(entry.path());
      for (auto it = std::sregex_iterator(text.begin(), text.end(), kReference); it != std::sregex_iterator(); ++it)
        found[relative].insert((*it)[1]);
    }
  }
  return found;
}

TEST(BehaviourPage, EveryReferenceInTheCodeNamesAnEntry) {
  std::set<std::string> anchors;
  for (const auto& [anchor, text] : Entries()) EXPECT_TRUE(anchors.insert(anchor).second) << "twice: #" << anchor;
  const auto references = References();
  ASSERT_FALSE(references.empty()) << "no file points to " << kPage;
  for (const auto& [file, named] : references)
    for (const std::string& anchor : named) EXPECT_TRUE(anchors.contains(anchor)) << file << ": #" << anchor;
}

TEST(BehaviourPage, EveryEntryIsPointedToFromTheCode) {
  std::set<std::string> referenced;
  for (const auto& [file, named] : References()) referenced.insert(named.begin(), named.end());
  const auto entries = Entries();
  ASSERT_FALSE(entries.empty()) << kPage << " has no entries";
  for (const auto& [anchor, text] : entries) EXPECT_TRUE(referenced.contains(anchor)) << "#" << anchor;
}

TEST(BehaviourPage, EveryEntryNamesPinningTestsThatExist) {
  // `Suite.Test` (optional cases in brackets) in `tests/file.cpp`
  static const std::regex kPinned(R"re(`(\w+)\.(\w+)`(?:\s*\([^)]*\))?\s+in\s+`([^`]+)`)re");
  for (const auto& [anchor, text] : Entries()) {
    const std::size_t pinned = text.find("**Pinned by:**");
    ASSERT_NE(pinned, std::string::npos) << "#" << anchor << " names no pinning test";
    const std::string list = text.substr(pinned);
    int named = 0;
    for (auto it = std::sregex_iterator(list.begin(), list.end(), kPinned); it != std::sregex_iterator(); ++it) {
      ++named;
      const std::string suite = (*it)[1], test = (*it)[2], file = (*it)[3];
      EXPECT_TRUE(file.starts_with("tests/")) << "#" << anchor << ": " << file;
      const std::regex definition(R"re(\bTEST(_F|_P)?\(\s*)re" + suite + R"re(\s*,\s*)re" + test + R"re(\s*\))re");
      EXPECT_TRUE(fs::exists(kRoot / file) && std::regex_search(ReadText(kRoot / file), definition))
          << "#" << anchor << ": " << suite << "." << test << " is not defined in " << file;
    }
    EXPECT_GT(named, 0) << "#" << anchor << ": no `Suite.Test` in `file` after **Pinned by:**";
  }
}

}  // namespace
