// One comparison made by the main window: the source and size it was made for and the two
// thumbnail files its routines wrote.
#pragma once

#include <QString>
#include <string>

namespace velmora::app {

struct Comparison {
  QString sourcePicture;      // the full path as chosen
  int thumbSize = 0;          // the slider's value at the press
  std::string smoothPath;     // thumb_<name>.png, made with ScaleImage
  std::string stretchedPath;  // thumb1_<name>.png, drawn with StretchDraw
};

}  // namespace velmora::app
