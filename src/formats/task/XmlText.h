#pragma once
// The text of an XML document as UTF-16, from the encodings task files come in: UTF-16 with a
// byte-order mark (little or big endian), UTF-8 with or without one, and UTF-16LE without a mark
// (recognised by its first character '<').

#include <string>

#include "formats/common/ByteView.h"

namespace korvane::formats::task {

std::u16string decodeXmlText(ByteView bytes);

}  // namespace korvane::formats::task
