/*
 * Reads memory, processor time, local time and date settings from the system and converts them to
 * the platform's own structures. Each reading asks the system afresh and nothing is cached. A
 * failed memory or processor query gives a default structure, while the date settings fall back
 * one by one.
 */
#include "win32/System.h"

#include <string>

#include "win32/Text.h"
#include "win32/Win32.h"

namespace plat::win32 {

namespace {

// Joins the two halves into one count of 100 ns units: a high half of 1 and a low half of 5 give
// 4294967301.
uint64_t Ticks(const FILETIME& time) { return (uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime; }

// A failed call reports length 0 and an empty setting length 1; both come back as an empty string.
std::string LocaleText(LCTYPE type) {
  wchar_t buffer[128] = {};
  const int length = GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, static_cast<int>(std::size(buffer)));
  // The length counts the terminating null.
  if (length <= 1) return {};
  return WideToUtf8(std::wstring_view(buffer, static_cast<size_t>(length - 1)));
}

}  // namespace

TMemoryStatus ReadMemoryStatus() {
  MEMORYSTATUSEX status{};
  // The call fails unless the size is filled in first.
  status.dwLength = sizeof status;
  if (!GlobalMemoryStatusEx(&status)) return {};
  return {status.ullTotalPhys, status.ullAvailPhys};
}

TProcessorTimes ReadProcessorTimes() {
  FILETIME idle{}, kernel{}, user{};
  if (!GetSystemTimes(&idle, &kernel, &user)) return {};
  // Kernel time includes the idle time.
  const uint64_t total = Ticks(kernel) + Ticks(user);
  const uint64_t idleTicks = Ticks(idle);
  // Busy time, then total. With kernel 70 (60 of it idle) and user 20, the total is 90 and the
  // busy part 30. The comparison keeps the unsigned subtraction from wrapping.
  return {total > idleTicks ? total - idleTicks : 0, total};
}

TLocalDateTime ReadLocalTime() {
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond, now.wMilliseconds};
}

TDateSettings ReadDateSettings() {
  TDateSettings settings;
  // A separator the program's one-character field cannot hold keeps the default.
  const std::string separator = LocaleText(LOCALE_SDATE);
  // The size counts UTF-8 bytes: "." passes, while an empty, longer or non-ASCII separator becomes
  // '/'.
  settings.DateSeparator = separator.size() == 1 ? separator[0] : '/';
  const std::string format = LocaleText(LOCALE_SSHORTDATE);
  if (!format.empty()) settings.ShortDateFormat = format;
  return settings;
}

}  // namespace plat::win32
