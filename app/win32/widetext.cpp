/*
 * Converts between the ANSI code page and UTF-16 in two calls each way: the first, without a
 * buffer, measures the result, and the second fills a string of exactly that length.
 */
#include "app/win32/widetext.h"

#include <windows.h>

std::wstring SystemToWide(const std::string& Text) {
  // The system call treats a source length of 0 as an error, so empty text returns before it.
  if (Text.empty()) return {};
  const int size = static_cast<int>(Text.size());
  const int length = MultiByteToWideChar(CP_ACP, 0, Text.data(), size, nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, Text.data(), size, wide.data(), length);
  return wide;
}

std::string WideToSystem(const std::wstring& Text) {
  if (Text.empty()) return {};
  const int size = static_cast<int>(Text.size());
  const int length = WideCharToMultiByte(CP_ACP, 0, Text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, Text.data(), size, narrow.data(), length, nullptr, nullptr);
  return narrow;
}
