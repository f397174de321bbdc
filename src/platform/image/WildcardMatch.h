#pragma once
// File-name patterns as FindFirstFileW reads them: '*' any run, '?' one character, letters
// compared ignoring case; "*.*" matches every name.

#include <string_view>

namespace korvane::platform::image {

bool matchesWildcard(std::u16string_view pattern, std::u16string_view name);

}  // namespace korvane::platform::image
