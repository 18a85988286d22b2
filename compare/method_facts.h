// How the two thumbnail methods are named and told apart wherever both are shown — the
// comparison window, the command-line tool's lines and the report page: the main window's
// caption, what the method does in plain words, the prefix of its file, its key in the JSON
// data, the colour that stands for it, and the order, left to right as the main window shows
// them (StretchDraw, then ScaleImage).
#pragma once

#include <array>
#include <string>

namespace velmora::compare {

enum class Method { StretchDraw, ScaleImage };

struct MethodFacts {
  Method method;
  const char* name;        // the main window's caption of its view
  const char* does;        // what it does to the picture, in plain words
  const char* filePrefix;  // of the thumbnail file it writes beside the picture
  const char* key;         // its field in --json and in the report's data
  // "#rrggbb": its colour on a light background, and on a dark one (lighter, for contrast).
  const char* colourOnLight;
  const char* colourOnDark;
};

// Both methods, in the order they are shown.
inline constexpr std::array<MethodFacts, 2> kMethods = {{
    {Method::StretchDraw, "StretchDraw", "picks pixels", "thumb1_", "stretched", "#b4480f", "#f0915a"},
    {Method::ScaleImage, "ScaleImage", "averages blocks", "thumb_", "smooth", "#1f5fa8", "#79aef0"},
}};

static_assert(kMethods[0].method == Method::StretchDraw && kMethods[1].method == Method::ScaleImage);

constexpr const MethodFacts& FactsOf(Method method) { return kMethods[method == Method::StretchDraw ? 0 : 1]; }

// "picks pixels · thumb1_": a method's subtitle under its name.
std::string MethodSubtitle(Method method);

// "StretchDraw (thumb1_)": the name with the prefix of its file, where a line names a method
// and no file.
std::string NameWithFilePrefix(Method method);

}  // namespace velmora::compare
