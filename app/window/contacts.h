// Where the maker is reached, as the About box gives it.
#pragma once

inline constexpr const char* kWebAddress = "https://www.velmora-castrel.example";
inline constexpr const char* kEmailAddress = "support@velmora-castrel.example";
