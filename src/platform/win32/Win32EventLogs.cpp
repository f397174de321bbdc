/*
 * Opens Windows event logs for reading through functions looked up at run time in advapi32 and
 * wevtapi. Classic logs, live or backup, are read through ClassicLogBatches, whose readBatch here
 * calls ReadEventLogW. Newer logs are read with EvtQuery, and each EvtNext result is rendered to
 * XML and parsed into a record. Each library is loaded once, on first use; a function that cannot
 * be found leaves its pointer null, which every caller checks before calling. Each handle is
 * closed by the destructor of the object that owns it.
 */
#include "platform/win32/Win32EventLogs.h"

#include <windows.h>

#include <vector>

#include "platform/win32/ClassicLogBatches.h"
#include "platform/win32/Win32Text.h"

namespace korvane::platform::win32 {
namespace {

template <typename Function>
Function bind(HMODULE library, const char* name) {
  // A null library gives a null pointer for every function, without calling GetProcAddress.
  return library ? reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name))) : nullptr;
}

// advapi32's classic event log functions, bound once; the library stays loaded.
struct EventLogApi {
  using Open = HANDLE(WINAPI*)(LPCWSTR, LPCWSTR);
  using Close = BOOL(WINAPI*)(HANDLE);
  using Read = BOOL(WINAPI*)(HANDLE, DWORD, DWORD, LPVOID, DWORD, DWORD*, DWORD*);
  Open openEventLog = nullptr;
  Open openBackupEventLog = nullptr;
  Close closeEventLog = nullptr;
  Read readEventLog = nullptr;

  static const EventLogApi& get() {
    // A function-local static set up by a lambda, so the library is loaded and bound once, on the
    // first get, even with several threads.
    static const EventLogApi api = [] {
      EventLogApi a;
      const HMODULE library = LoadLibraryW(L"advapi32.dll");
      a.openEventLog = bind<Open>(library, "OpenEventLogW");
      a.openBackupEventLog = bind<Open>(library, "OpenBackupEventLogW");
      a.closeEventLog = bind<Close>(library, "CloseEventLog");
      a.readEventLog = bind<Read>(library, "ReadEventLogW");
      return a;
    }();
    return api;
  }
};

class Win32ClassicLog final : public ClassicLogBatches {
 public:
  explicit Win32ClassicLog(HANDLE handle) : handle_(handle) {}
  ~Win32ClassicLog() override {
    // Closed only if CloseEventLog was found; this object owns the handle from construction.
    if (EventLogApi::get().closeEventLog) EventLogApi::get().closeEventLog(handle_);
  }

 protected:
  bool readBatch(std::uint8_t* buffer, std::uint32_t size, std::uint32_t& bytesRead, std::uint32_t& bytesNeeded,
                 std::uint32_t& error) override {
    const auto& api = EventLogApi::get();
    if (!api.readEventLog) {
      // Without ReadEventLogW this is reported as an error other than insufficient buffer, which
      // ends the log for ClassicLogBatches.
      error = ERROR_INVALID_FUNCTION;
      return false;
    }
    DWORD read = 0, needed = 0;
    if (!api.readEventLog(handle_, EVENTLOG_SEQUENTIAL_READ | EVENTLOG_FORWARDS_READ, 0, buffer, size, &read, &needed)) {
      error = GetLastError();
      bytesRead = 0;
      // needed is passed on even on failure, so that ClassicLogBatches can grow its buffer when
      // the error is insufficient buffer.
      bytesNeeded = needed;
      return false;
    }
    bytesRead = read;
    bytesNeeded = 0;
    return true;
  }

 private:
  HANDLE handle_;
};

// wevtapi's functions, bound once; the library stays loaded for the life of the process.
struct WevtApi {
  using Query = HANDLE(WINAPI*)(HANDLE, LPCWSTR, LPCWSTR, DWORD);
  using Next = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE*, DWORD, DWORD, DWORD*);
  using Render = BOOL(WINAPI*)(HANDLE, HANDLE, DWORD, DWORD, PVOID, DWORD*, DWORD*);
  using Close = BOOL(WINAPI*)(HANDLE);
  Query query = nullptr;
  Next next = nullptr;
  Render render = nullptr;
  Close close = nullptr;

  static const WevtApi& get() {
    static const WevtApi api = [] {
      WevtApi a;
      const HMODULE library = LoadLibraryW(L"wevtapi.dll");
      a.query = bind<Query>(library, "EvtQuery");
      a.next = bind<Next>(library, "EvtNext");
      a.render = bind<Render>(library, "EvtRender");
      a.close = bind<Close>(library, "EvtClose");
      return a;
    }();
    return api;
  }
};

constexpr DWORD kRenderEventXml = 1;  // EvtRenderEventXml

class Win32XmlQuery final : public XmlEventQuery {
 public:
  explicit Win32XmlQuery(HANDLE query) : query_(query) {}
  ~Win32XmlQuery() override {
    if (WevtApi::get().close) WevtApi::get().close(query_);
  }
  bool next(EventXmlRecord& record, std::uint32_t timeoutMs) override {
    const auto& api = WevtApi::get();
    // All three functions are required before fetching, because a fetched event must be rendered
    // and then closed.
    if (!api.next || !api.render || !api.close) return false;
    HANDLE event = nullptr;
    DWORD returned = 0;
    do {
      if (!api.next(query_, 1, &event, timeoutMs, 0, &returned)) return false;
    } while (returned == 0 || event == nullptr);
    // Cleared before rendering, so an event that fails to render is still returned, with an empty
    // record.
    record.clear();
    DWORD used = 0, properties = 0;
    // This first call passes no buffer and only fills used with the size needed; its failure is
    // expected.
    api.render(nullptr, event, kRenderEventXml, 0, nullptr, &used, &properties);  // asks the size
    if (used > 0) {
      // Grown in whole 5000-byte steps beyond the size asked for, as the reading loop always has.
      std::vector<std::uint8_t> buffer(((used / 5000) + 1) * 5000);
      if (api.render(nullptr, event, kRenderEventXml, static_cast<DWORD>(buffer.size()), buffer.data(), &used,
                     &properties)) {
        const auto* text = reinterpret_cast<const wchar_t*>(buffer.data());
        // The length is found with wcsnlen, bounded by the buffer's wchar_t count, so a missing
        // terminator cannot carry the read past the buffer.
        formats::eventxml::parseEventXml(utf16(std::wstring_view(text, wcsnlen(text, buffer.size() / 2))), record);
      }
    }
    api.close(event);
    return true;
  }

 private:
  HANDLE query_;
};

}  // namespace

std::unique_ptr<ClassicLog> Win32ClassicEventLog::openLive(std::u16string_view logName) {
  const auto& api = EventLogApi::get();
  if (!api.openEventLog) return nullptr;
  const HANDLE handle = api.openEventLog(nullptr, wide(logName).c_str());
  // A null handle from OpenEventLogW gives nothing; otherwise the new object takes ownership of
  // the handle.
  return handle ? std::make_unique<Win32ClassicLog>(handle) : nullptr;
}

std::unique_ptr<ClassicLog> Win32ClassicEventLog::openBackup(std::u16string_view path) {
  const auto& api = EventLogApi::get();
  if (!api.openBackupEventLog) return nullptr;
  const HANDLE handle = api.openBackupEventLog(nullptr, wide(path).c_str());
  return handle ? std::make_unique<Win32ClassicLog>(handle) : nullptr;
}

std::unique_ptr<XmlEventQuery> Win32XmlEventLog::query(std::u16string_view path, std::uint32_t flags,
                                                       std::uint32_t& error) {
  const auto& api = WevtApi::get();
  if (!api.query) {
    // A missing EvtQuery is reported as ERROR_PROC_NOT_FOUND, so callers still see a Windows error
    // code.
    error = ERROR_PROC_NOT_FOUND;
    return nullptr;
  }
  const HANDLE query = api.query(nullptr, wide(path).c_str(), nullptr, flags);
  if (query == nullptr) {
    error = GetLastError();
    return nullptr;
  }
  // error is reset on success, so no earlier value is left behind.
  error = 0;
  return std::make_unique<Win32XmlQuery>(query);
}

}  // namespace korvane::platform::win32
