#pragma once
// The little JSON that `u830pack info --json` writes: strings quoted and escaped.
#include <string>
#include <string_view>

// Text as a JSON string, quotes included: '"', '\\' and the control characters escaped, the
// rest of valid UTF-8 as it is. A byte that is not part of valid UTF-8 (a Linux file name may
// hold any bytes) becomes U+FFFD, so that the document is always valid UTF-8.
std::string JsonString(std::string_view Text);
