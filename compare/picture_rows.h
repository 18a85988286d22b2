// A loaded picture's rows, top to bottom, in the form the references take: for pictures
// that are already held whole (a GIF's frames, a loaded bitmap or PNG) and for a JPEG decoded
// through its conversion. Each row is made as it is given, so no second full-size copy of a
// held picture is made.
#pragma once

#include "compare/thumbnail_references.h"
#include "graphics/core/graphic.h"

namespace velmora::compare {

// A PNG as its decoded pixels with its alpha channel or its transparent colour's mask, a GIF's
// first frame on its logical screen (transparent where the frame is transparent or does not
// reach), a JPEG or a bitmap opaque. Throws what the picture's conversion throws.
void FeedPictureRows(const graphics::TGraphic& picture, ThumbnailReferences& references);

}  // namespace velmora::compare
