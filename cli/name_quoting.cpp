#include "cli/name_quoting.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace velmora::cli {

namespace {

// The length of the printable character at text[at], or 0 when that byte does not start
// one: C0 and C1 controls, DEL, the marks that reorder a line (U+202A to U+202E and U+2066
// to U+2069) and bytes that are not UTF-8 are not printable.
std::size_t PrintableLength(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t first = byte(at);
  if (first < 0x80) return first >= 0x20 && first != 0x7F ? 1 : 0;
  std::size_t length = 0;
  std::uint32_t code = 0;
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2;
    code = first & 0x1Fu;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3;
    code = first & 0x0Fu;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4;
    code = first & 0x07u;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = code << 6 | (byte(at + i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
  if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  if (code <= 0x9F) return 0;  // C1 controls
  if ((code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069)) return 0;
  return length;
}

bool AllPrintable(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = PrintableLength(text, at);
    if (length == 0) return false;
    at += length;
  }
  return true;
}

std::string Escape(std::uint8_t byte) {
  switch (byte) {
    case '\a': return "\\a";
    case '\b': return "\\b";
    case '\t': return "\\t";
    case '\n': return "\\n";
    case '\v': return "\\v";
    case '\f': return "\\f";
    case '\r': return "\\r";
    default: break;
  }
  char octal[5];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  return octal;
}

}  // namespace

std::string QuoteName(std::string_view name) {
  if (AllPrintable(name)) return std::string(name);
  std::string quoted = "'";
  bool inQuotes = true;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t length = PrintableLength(name, at);
    if (length > 0) {
      if (!inQuotes) quoted += "'";
      inQuotes = true;
      const std::string_view character = name.substr(at, length);
      quoted += character == "'" ? std::string_view("'\\''") : character;
      at += length;
    } else {
      // A printable run (perhaps empty) has just been opened or is open: close it.
      quoted += "'$'";
      inQuotes = false;
      quoted += Escape(static_cast<std::uint8_t>(name[at]));
      ++at;
      // One $'...' for the whole run.
      while (at < name.size() && PrintableLength(name, at) == 0)
        quoted += Escape(static_cast<std::uint8_t>(name[at++]));
      quoted += "'";
    }
  }
  if (inQuotes) quoted += "'";
  return quoted;
}

std::string QuoteNamesIn(std::string_view text, const std::vector<std::string>& names) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    // The longest name that starts here and needs quoting.
    const std::string* match = nullptr;
    for (const std::string& name : names) {
      if (!name.empty() && text.substr(at).starts_with(name) && !AllPrintable(name) &&
          (match == nullptr || name.size() > match->size())) {
        match = &name;
      }
    }
    if (match != nullptr) {
      out += QuoteName(*match);
      at += match->size();
      continue;
    }
    const std::size_t length = PrintableLength(text, at);
    if (length > 0) {
      out.append(text.substr(at, length));
      at += length;
    } else if (text[at] == '\n' && at + 1 == text.size()) {
      out += '\n';
      ++at;
    } else {
      out += Escape(static_cast<std::uint8_t>(text[at]));
      ++at;
    }
  }
  return out;
}

}  // namespace velmora::cli
