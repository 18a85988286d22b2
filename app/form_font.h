// The main form's fonts, which the comparison window shares: the layout is in pixels for
// Tahoma; elsewhere the system's sans serif of the same pixel height.
#pragma once

#include <QFont>

namespace velmora::app {

QFont FormFont(int pixelSize, bool bold);

}  // namespace velmora::app
