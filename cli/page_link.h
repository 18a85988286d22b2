// How a page refers to a file beside it: a relative URL, so that the page and the pictures
// can be moved or served together.
#pragma once

#include <string>

namespace velmora::cli {

// The path (absolute, or relative to the working folder) as a URL relative to the page at
// pagePath (likewise): "../photos/thumb_a.png". Every byte outside the unreserved characters
// and "/" is percent-encoded, so that names with spaces, "#", "?" or bytes that are not UTF-8
// reach the same file.
std::string LinkFromPage(const std::string& pagePath, const std::string& path);

// The file's address for a browser's address bar: "file:///home/ana/report%20one.html", its
// path made absolute (relative to the working folder) and percent-encoded as above.
std::string FileAddress(const std::string& path);

}  // namespace velmora::cli
