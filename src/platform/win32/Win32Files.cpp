/*
 * Binds the file, volume, system, time and clock services to the Win32 calls of the running
 * machine, converting between Windows structures and the program's FileTime, SystemTime and
 * FindRecord types. A directory search starts with findFirst, which fills the first record itself
 * and returns a Win32Search that yields the rest through next. Reads go through Win32ReadableFile
 * at explicit offsets, and writes go through Win32Output. Each wrapper owns its handle and closes
 * it in its destructor, except the standard-output wrapper, which borrows the process's handle.
 * Failures come back as null pointers, false, empty strings or, for the time shifts, the unchanged
 * input.
 */
#include "platform/win32/Win32Files.h"

#include <windows.h>

#include <algorithm>
#include <vector>

#include "platform/win32/Win32Text.h"

namespace korvane::platform::win32 {
namespace {

// Joins the two 32-bit halves into one count of 100-nanosecond ticks: high 1 and low 2 give
// 0x100000002.
FileTime fileTimeOf(const FILETIME& t) { return (static_cast<FileTime>(t.dwHighDateTime) << 32) | t.dwLowDateTime; }

// Inverse of fileTimeOf, splitting the 64-bit value back into its low and high halves.
FILETIME toFiletime(FileTime t) {
  FILETIME f;
  f.dwLowDateTime = static_cast<DWORD>(t);
  f.dwHighDateTime = static_cast<DWORD>(t >> 32);
  return f;
}

// Field-by-field copies in both directions with no checking, so an out-of-range field reaches the
// Win32 call as it is.
SYSTEMTIME toSystemtime(const SystemTime& t) {
  SYSTEMTIME s{};
  s.wYear = t.year, s.wMonth = t.month, s.wDayOfWeek = t.dayOfWeek, s.wDay = t.day;
  s.wHour = t.hour, s.wMinute = t.minute, s.wSecond = t.second, s.wMilliseconds = t.milliseconds;
  return s;
}

SystemTime fromSystemtime(const SYSTEMTIME& s) {
  SystemTime t;
  t.year = s.wYear, t.month = s.wMonth, t.dayOfWeek = s.wDayOfWeek, t.day = s.wDay;
  t.hour = s.wHour, t.minute = s.wMinute, t.second = s.wSecond, t.milliseconds = s.wMilliseconds;
  return t;
}

// Shared by findFirst and Win32Search::next so every record is built the same way; the size is
// rebuilt from its two halves like the times.
void fill(const WIN32_FIND_DATAW& data, FindRecord& record) {
  record.attributes = data.dwFileAttributes;
  record.creationTime = fileTimeOf(data.ftCreationTime);
  record.lastAccessTime = fileTimeOf(data.ftLastAccessTime);
  record.lastWriteTime = fileTimeOf(data.ftLastWriteTime);
  record.size = (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  record.name = utf16(data.cFileName);
}

// Continues a search that findFirst began, so the first match never comes through next; the handle
// is closed with FindClose, not CloseHandle.
class Win32Search final : public FileSearch {
 public:
  explicit Win32Search(HANDLE handle) : handle_(handle) {}
  ~Win32Search() override { FindClose(handle_); }
  bool next(FindRecord& record) override {
    WIN32_FIND_DATAW data;
    // False both at the end of the listing and on an error; the two are not told apart.
    if (!FindNextFileW(handle_, &data)) return false;
    fill(data, record);
    return true;
  }

 private:
  HANDLE handle_;
};

class Win32ReadableFile final : public ReadableFile {
 public:
  Win32ReadableFile(HANDLE file, std::uint64_t size) : file_(file), size_(size) {}
  ~Win32ReadableFile() override { CloseHandle(file_); }
  std::uint64_t size() const override { return size_; }
  // Fills the whole buffer or fails. Each pass reads at offset plus what is already done, with the
  // position carried in OVERLAPPED rather than in the handle's file pointer.
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      OVERLAPPED at{};
      const std::uint64_t position = offset + done;
      at.Offset = static_cast<DWORD>(position);
      at.OffsetHigh = static_cast<DWORD>(position >> 32);
      // Caps each request at 1 GiB so it fits the DWORD count that ReadFile takes.
      const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(buffer.size() - done, 1u << 30));
      DWORD got = 0;
      // A zero-byte read means the end of the file came first: asking for 10 bytes at offset 100
      // of a 105-byte file gets 5, then 0, and the call returns false with the buffer only partly
      // filled.
      if (!ReadFile(file_, buffer.data() + done, ask, &got, &at) || got == 0) return false;
      done += got;
    }
    return true;
  }

 private:
  HANDLE file_;
  std::uint64_t size_;
};

class Win32Output final : public OutputFile {
 public:
  // owned is false for the standard-output handle, which belongs to the process and must stay open
  // after this object goes.
  Win32Output(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
  ~Win32Output() override {
    if (owned_) CloseHandle(handle_);
  }
  bool write(const void* data, std::size_t count) override {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (count > 0) {
      // Same 1 GiB cap as reads; a short write advances by what was written, and the loop writes
      // the rest.
      const DWORD chunk = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
      DWORD written = 0;
      if (!WriteFile(handle_, bytes, chunk, &written, nullptr) || written == 0) return false;
      bytes += written;
      count -= written;
    }
    return true;
  }

 private:
  HANDLE handle_;
  bool owned_;
};

}  // namespace

// Returns null when nothing matches or the pattern is rejected; otherwise first holds the first
// match and the returned search gives the others.
std::unique_ptr<FileSearch> Win32FileSystem::findFirst(std::u16string_view pattern, FindRecord& first) {
  WIN32_FIND_DATAW data;
  const HANDLE handle = FindFirstFileW(wide(pattern).c_str(), &data);
  if (handle == INVALID_HANDLE_VALUE) return nullptr;
  fill(data, first);
  return std::make_unique<Win32Search>(handle);
}

bool Win32FileSystem::attributes(std::u16string_view path, std::uint32_t& attributes) {
  const DWORD value = GetFileAttributesW(wide(path).c_str());
  if (value == INVALID_FILE_ATTRIBUTES) return false;
  attributes = value;
  return true;
}

// The size is taken once at open and is not updated if the file grows afterwards.
std::unique_ptr<ReadableFile> openDiskFileForReading(std::u16string_view path, bool shareDelete) {
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | (shareDelete ? FILE_SHARE_DELETE : 0);
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  LARGE_INTEGER size{};
  // Rejects handles that open but are not disk files, such as pipes or devices, closing them first
  // so no handle leaks.
  if (!GetFileSizeEx(file, &size) || GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return nullptr;
  }
  return std::make_unique<Win32ReadableFile>(file, static_cast<std::uint64_t>(size.QuadPart));
}

std::unique_ptr<ReadableFile> Win32FileSystem::openForReading(std::u16string_view path) {
  return openDiskFileForReading(path);
}

// CREATE_ALWAYS truncates an existing file, and FILE_SHARE_READ lets others read it while it is
// written. error holds GetLastError on failure and 0 on success.
std::unique_ptr<OutputFile> Win32FileSystem::createForWriting(std::u16string_view path, std::uint32_t& error) {
  const HANDLE file = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = GetLastError();
    return nullptr;
  }
  error = 0;
  return std::make_unique<Win32Output>(file, true);
}

std::unique_ptr<OutputFile> Win32FileSystem::standardOutput() {
  const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
  // GetStdHandle can give null when the process has no standard output, or INVALID_HANDLE_VALUE on
  // failure; both mean no output.
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
  return std::make_unique<Win32Output>(handle, false);
}

bool Win32FileSystem::deleteFile(std::u16string_view path) { return DeleteFileW(wide(path).c_str()) != FALSE; }

// Bit mask of present drives, with bit 0 for A and bit 2 for C.
std::uint32_t Win32Volumes::logicalDrives() { return GetLogicalDrives(); }

bool Win32Volumes::dosDeviceTarget(char16_t letter, std::u16string& target) {
  const wchar_t name[3] = {static_cast<wchar_t>(letter), L':', 0};
  std::vector<wchar_t> buffer(1024);
  // Fails when the letter has no mapping or the 1024-character buffer is too small.
  if (QueryDosDeviceW(name, buffer.data(), static_cast<DWORD>(buffer.size())) == 0) return false;
  target = utf16(buffer.data());
  return true;
}

std::uint32_t Win32Volumes::driveType(std::u16string_view root) { return GetDriveTypeW(wide(root).c_str()); }

bool Win32Volumes::volumeSerial(std::u16string_view root, std::uint32_t& serial) {
  DWORD value = 0;
  if (!GetVolumeInformationW(wide(root).c_str(), nullptr, 0, &value, nullptr, nullptr, nullptr, 0)) return false;
  serial = value;
  return true;
}

bool Win32Volumes::longPathName(std::u16string_view path, std::u16string& longPath) {
  std::vector<wchar_t> buffer(511);
  const DWORD length = GetLongPathNameW(wide(path).c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
  // GetLongPathNameW returns the needed size when the 511-character buffer is too small, so any
  // length not below 511 counts as failure and is not retried.
  if (length == 0 || length >= buffer.size()) return false;
  longPath = utf16(buffer.data());
  return true;
}

std::u16string Win32SystemInfo::windowsFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetWindowsDirectoryW(buffer, MAX_PATH);
  return utf16(buffer);
}

std::u16string Win32SystemInfo::systemFolder() {
  wchar_t buffer[MAX_PATH] = {};
  GetSystemDirectoryW(buffer, MAX_PATH);
  return utf16(buffer);
}

// Looks IsWow64Process up by name. Returns false when the function is absent, when the call fails,
// or when the process runs natively.
bool Win32SystemInfo::isWow64Process() {
  using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
  const HMODULE kernel = GetModuleHandleW(L"kernel32");
  if (kernel == nullptr) return false;
  const auto function = reinterpret_cast<IsWow64ProcessFn>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")));
  BOOL wow64 = FALSE;
  return function != nullptr && function(GetCurrentProcess(), &wow64) && wow64;
}

std::u16string Win32SystemInfo::programPath() {
  wchar_t buffer[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, buffer, MAX_PATH);
  return utf16(buffer);
}

std::u16string Win32SystemInfo::tempFolder() {
  wchar_t buffer[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, buffer);
  return utf16(buffer);
}

OsVersion Win32SystemInfo::osVersion() {
  // RtlGetVersion answers the true version whatever the program's manifest says.
  using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOW*);
  OsVersion version;
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto function =
      ntdll ? reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")))
            : nullptr;
  // On failure every field keeps the value OsVersion was constructed with.
  if (function != nullptr && function(&info) == 0) {
    version.major = info.dwMajorVersion;
    version.minor = info.dwMinorVersion;
    version.build = info.dwBuildNumber;
    version.platformId = info.dwPlatformId;
  }
  return version;
}

// Grows the buffer until the expansion fits. needed counts the terminator, so a 1500-character
// result first returns 1501 against 1024; the buffer then grows to 1501, and the second call fits.
// A result of 0 is a failure and hands back the input unexpanded.
std::u16string Win32SystemInfo::expandEnvironmentStrings(std::u16string_view text) {
  const std::wstring source = wide(text);
  std::vector<wchar_t> buffer(1024);
  for (;;) {
    const DWORD needed = ExpandEnvironmentStringsW(source.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (needed == 0) return std::u16string(text);
    if (needed <= buffer.size()) return utf16(buffer.data());
    buffer.resize(needed);
  }
}

// Makes two passes in the system's ANSI code page: the first call only measures, and the second
// converts into a buffer of that size. Empty input, or input the first call cannot convert, gives
// an empty string.
std::u16string Win32SystemInfo::ansiToWide(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  const auto* source = reinterpret_cast<const char*>(bytes.data());
  const int length = static_cast<int>(bytes.size());
  const int needed = MultiByteToWideChar(CP_ACP, 0, source, length, nullptr, 0);
  if (needed <= 0) return {};
  std::wstring text(static_cast<std::size_t>(needed), L'\0');
  MultiByteToWideChar(CP_ACP, 0, source, length, text.data(), needed);
  return utf16(text);
}

// Uses the current time zone's rules for the date given, so daylight saving is applied as of that
// date.
bool Win32TimeService::utcToLocal(const SystemTime& utc, SystemTime& local) {
  const SYSTEMTIME in = toSystemtime(utc);
  SYSTEMTIME out{};
  if (!SystemTimeToTzSpecificLocalTime(nullptr, &in, &out)) return false;
  local = fromSystemtime(out);
  return true;
}

bool Win32TimeService::localToUtc(const SystemTime& local, SystemTime& utc) {
  const SYSTEMTIME in = toSystemtime(local);
  SYSTEMTIME out{};
  if (!TzSpecificLocalTimeToSystemTime(nullptr, &in, &out)) return false;
  utc = fromSystemtime(out);
  return true;
}

// Shifts by the bias in force now, whatever the date of utc. On failure the value comes back
// unchanged.
FileTime Win32TimeService::utcToLocalNowOffset(FileTime utc) {
  const FILETIME in = toFiletime(utc);
  FILETIME out{};
  return FileTimeToLocalFileTime(&in, &out) ? fileTimeOf(out) : utc;
}

FileTime Win32TimeService::localToUtcNowOffset(FileTime local) {
  const FILETIME in = toFiletime(local);
  FILETIME out{};
  return LocalFileTimeToFileTime(&in, &out) ? fileTimeOf(out) : local;
}

// Formats in the user's locale; any failure, such as a text longer than the 128-character buffer,
// gives an empty string.
std::u16string Win32TimeService::formatShortDate(const SystemTime& time) {
  const SYSTEMTIME t = toSystemtime(time);
  wchar_t buffer[128] = {};
  if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &t, nullptr, buffer, 128) == 0) return {};
  return utf16(buffer);
}

std::u16string Win32TimeService::formatTime(const SystemTime& time) {
  const SYSTEMTIME t = toSystemtime(time);
  wchar_t buffer[128] = {};
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &t, nullptr, buffer, 128) == 0) return {};
  return utf16(buffer);
}

FileTime Win32Clock::now() {
  FILETIME t;
  GetSystemTimeAsFileTime(&t);
  return fileTimeOf(t);
}

}  // namespace korvane::platform::win32
