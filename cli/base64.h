// Bytes as base64 text (RFC 4648, with padding): for names in --json that are not UTF-8 and
// for the thumbnails a report page carries itself.
#pragma once

#include <string>
#include <string_view>

namespace velmora::cli {

std::string Base64(std::string_view bytes);

}  // namespace velmora::cli
