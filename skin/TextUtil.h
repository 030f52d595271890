#pragma once
// Small string helpers of the skin code: names in skins are compared without regard to case,
// and numbers are read strictly (a value with trailing garbage is not a number).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skin::text {

std::string_view Trim(std::string_view s);
std::string ToLower(std::string_view s);
bool EqualsNoCase(std::string_view a, std::string_view b);
// Decimal integer with an optional sign and surrounding blanks; nothing on any other text or on
// overflow of int.
std::optional<int> ParseInt(std::string_view s);
// Splits at every sep; keeps empty pieces.
std::vector<std::string_view> Split(std::string_view s, char sep);

}  // namespace skin::text
