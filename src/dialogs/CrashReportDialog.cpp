/*
 * Builds and shows the crash report for a fault record. crashReportText dumps the bytes at the
 * stack and instruction pointers, but only when the record has registers. It finds the faulting
 * module's file name through psapi or, failing that, a toolhelp snapshot, and passes everything to
 * formatCrashReport. showCrashReport hands the finished text to a modal dialog whose plain
 * procedure shows it and copies it on request. The lookup functions are bound once per process
 * through function-local statics, and a global flag keeps a second report from opening while one
 * is showing.
 */
#include "dialogs/CrashReportDialog.h"

#include <psapi.h>
#include <tlhelp32.h>

#include <vector>

#include "resource.h"
#include "ui/WindowHelpers.h"

namespace korvane::dialogs {
namespace {

constexpr wchar_t kHexDigits[] = L"0123456789ABCDEF";

// `digits` upper-case hexadecimal digits of `value`, zero-padded.
std::wstring hex(std::uint64_t value, int digits) {
  std::wstring text(static_cast<std::size_t>(digits), L'0');
  // Fills from the right, one nibble per place, and stops once the value is used up, leaving the
  // padding zeros: hex(0x1A, 4) gives 001A. Digits beyond `digits` are dropped, so hex(0x12345, 4)
  // gives 2345.
  for (int i = digits - 1; i >= 0 && value != 0; --i, value >>= 4) text[static_cast<std::size_t>(i)] = kHexDigits[value & 15];
  return text;
}

// Addresses and registers are shown in the width of the processor's pointers.
constexpr int kPointerDigits = sizeof(void*) * 2;

// Sixteen digits on x86-64 and eight on x86, since kPointerDigits is twice the pointer size.
std::wstring pointerHex(std::uint64_t value) { return hex(value, kPointerDigits); }

// Everything after the last backslash or forward slash: C:\dir\lib.dll gives lib.dll, and a path
// with neither comes back whole.
std::wstring_view fileNamePart(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? path : path.substr(slash + 1);
}

template <typename Function>
bool bindFunction(HMODULE library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return function != nullptr;
}

// The module functions of psapi.dll, bound on first use; the set counts only when every
// function was found (the library is released again otherwise).
struct PsapiFunctions {
  bool bound = false;
  BOOL(WINAPI* enumProcessModules)(HANDLE, HMODULE*, DWORD, LPDWORD) = nullptr;
  DWORD(WINAPI* getModuleFileNameEx)(HANDLE, HMODULE, LPWSTR, DWORD) = nullptr;
  BOOL(WINAPI* getModuleInformation)(HANDLE, HMODULE, LPMODULEINFO, DWORD) = nullptr;

  PsapiFunctions() {
    const HMODULE library = LoadLibraryW(L"psapi.dll");
    if (library == nullptr) return;
    // The && chain stops at the first missing export and leaves the later pointers null. On
    // success the library is never freed, so the bound pointers stay valid for the life of the
    // process.
    bound = bindFunction(library, "EnumProcessModules", enumProcessModules) &&
            bindFunction(library, "GetModuleFileNameExW", getModuleFileNameEx) &&
            bindFunction(library, "GetModuleInformation", getModuleInformation);
    if (!bound) FreeLibrary(library);
  }
};

// The module snapshot functions of kernel32.dll, where psapi is missing.
struct ToolhelpFunctions {
  bool bound = false;
  HANDLE(WINAPI* createSnapshot)(DWORD, DWORD) = nullptr;
  BOOL(WINAPI* moduleFirst)(HANDLE, LPMODULEENTRY32W) = nullptr;
  BOOL(WINAPI* moduleNext)(HANDLE, LPMODULEENTRY32W) = nullptr;

  ToolhelpFunctions() {
    const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (kernel == nullptr) return;
    bound = bindFunction(kernel, "CreateToolhelp32Snapshot", createSnapshot) &&
            bindFunction(kernel, "Module32FirstW", moduleFirst) && bindFunction(kernel, "Module32NextW", moduleNext);
  }
};

const PsapiFunctions& psapi() {
  // Built on the first call only, and the language makes that construction happen once even with
  // concurrent callers; later calls answer the same object.
  static const PsapiFunctions functions;
  return functions;
}

const ToolhelpFunctions& toolhelp() {
  static const ToolhelpFunctions functions;
  return functions;
}

// Compares the offset from the base instead of adding size to base, so a module near the top of
// the address space cannot overflow. With base 0x1000 and size 0x100, 0x10FF is inside and 0x1100
// is not.
bool contains(std::uintptr_t base, std::uintptr_t size, std::uintptr_t address) {
  return address >= base && address - base < size;
}

// The path of the module holding `address` through psapi; empty when none does.
std::wstring modulePathByPsapi(std::uintptr_t address) {
  const PsapiFunctions& functions = psapi();
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, GetCurrentProcessId());
  if (process == nullptr) return {};
  std::wstring found;
  // Room for 4096 handles. When the process has more, `needed` reports the full size and the count
  // below is clamped, so only the first 4096 modules are searched.
  std::vector<HMODULE> modules(4096);
  DWORD needed = 0;
  if (functions.enumProcessModules(process, modules.data(), static_cast<DWORD>(modules.size() * sizeof(HMODULE)),
                                   &needed)) {
    const std::size_t count = std::min<std::size_t>(needed / sizeof(HMODULE), modules.size());
    for (std::size_t i = 0; i < count; ++i) {
      MODULEINFO info{};
      if (!functions.getModuleInformation(process, modules[i], &info, sizeof(info))) continue;
      if (!contains(reinterpret_cast<std::uintptr_t>(info.lpBaseOfDll), info.SizeOfImage, address)) continue;
      wchar_t path[MAX_PATH + 1] = {};
      // Reads at most MAX_PATH characters into a buffer one longer, so its zero-initialised last
      // slot always terminates it. A return of 0 leaves `found` empty, which moduleNameOf turns
      // into the unknown module.
      const DWORD length = functions.getModuleFileNameEx(process, modules[i], path, MAX_PATH);
      found.assign(path, std::min<DWORD>(length, MAX_PATH));
      break;
    }
  }
  CloseHandle(process);
  return found;
}

// The same through a module snapshot of this process.
std::wstring modulePathByToolhelp(std::uintptr_t address) {
  const ToolhelpFunctions& functions = toolhelp();
  const HANDLE snapshot = functions.createSnapshot(TH32CS_SNAPMODULE, 0);
  if (snapshot == INVALID_HANDLE_VALUE || snapshot == nullptr) return {};
  std::wstring found;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  for (BOOL more = functions.moduleFirst(snapshot, &entry); more; more = functions.moduleNext(snapshot, &entry)) {
    if (contains(reinterpret_cast<std::uintptr_t>(entry.modBaseAddr), entry.modBaseSize, address)) {
      entry.szExePath[MAX_PATH - 1] = L'\0';
      found = entry.szExePath;
      break;
    }
  }
  CloseHandle(snapshot);
  return found;
}

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  // When measuring fails, each byte is widened on its own instead, so the message still appears.
  if (length <= 0) return std::wstring(text.begin(), text.end());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

// The registers the report lists, in its order, with their names.
struct Register {
  const wchar_t* name;
  std::uint64_t value;
};

#if defined(__x86_64__)
std::vector<Register> reportRegisters(const CONTEXT& c) {
  return {{L"RAX", c.Rax}, {L"RBX", c.Rbx}, {L"RCX", c.Rcx}, {L"RDX", c.Rdx}, {L"RSI", c.Rsi},
          {L"RDI", c.Rdi}, {L"RBP", c.Rbp}, {L"RSP", c.Rsp}, {L"RIP", c.Rip}};
}
std::uintptr_t stackPointer(const CONTEXT& c) { return c.Rsp; }
std::uintptr_t instructionPointer(const CONTEXT& c) { return c.Rip; }
#elif defined(__i386__)
std::vector<Register> reportRegisters(const CONTEXT& c) {
  return {{L"EAX", c.Eax}, {L"EBX", c.Ebx}, {L"ECX", c.Ecx}, {L"EDX", c.Edx}, {L"ESI", c.Esi},
          {L"EDI", c.Edi}, {L"EBP", c.Ebp}, {L"ESP", c.Esp}, {L"EIP", c.Eip}};
}
std::uintptr_t stackPointer(const CONTEXT& c) { return c.Esp; }
std::uintptr_t instructionPointer(const CONTEXT& c) { return c.Eip; }
#else
#error "the crash report knows the x86 and x86-64 registers only"
#endif

// Whether every byte of the range lies in committed memory that may be read. Some systems'
// ReadProcessMemory on the own process reads pages that allow no access, and a guard page
// must not be touched.
bool isReadable(std::uintptr_t address, std::size_t size) {
  // A range that wraps past the end of the address space is refused before `end` is computed.
  if (address + size < address) return false;
  const std::uintptr_t end = address + size;
  // Walks region by region: each VirtualQuery describes the run of pages from `address` on that
  // share the same attributes, so a 128-byte range inside one region takes a single step.
  while (address < end) {
    MEMORY_BASIC_INFORMATION region{};
    if (VirtualQuery(reinterpret_cast<const void*>(address), &region, sizeof(region)) == 0) return false;
    const DWORD protect = region.Protect;
    if (region.State != MEM_COMMIT || (protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0 || protect == 0) return false;
    const auto regionEnd = reinterpret_cast<std::uintptr_t>(region.BaseAddress) + region.RegionSize;
    // A region ending at or before `address` would make no progress, so the loop stops instead of
    // spinning.
    if (regionEnd <= address) return false;
    address = regionEnd;
  }
  return true;
}

// Set while a report is open, so a fault raised during the first report does not stack a second
// dialog.
bool gShowing = false;
int gLastAnswer = 0;

INT_PTR CALLBACK crashReportProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      ui::centreWindow(dialog);
      // lParam points at the report text owned by showCrashReport, which stays on its stack until
      // DialogBoxParamW returns.
      const auto* text = reinterpret_cast<const std::wstring*>(lParam);
      const HWND report = GetDlgItem(dialog, IDC_CRASH_REPORT);
      SetWindowTextW(report, text->c_str());
      SetFocus(report);
      // Answering FALSE keeps the system from moving the focus to a control of its own choosing.
      return FALSE;  // the focus is set
    }
    case WM_COMMAND:
      // Only code 0, from button clicks and menu commands, is handled; notifications from the
      // report box fall through.
      if (HIWORD(wParam) != 0) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
          EndDialog(dialog, LOWORD(wParam));
          return TRUE;
        case IDC_CRASH_COPY: {
          const HWND report = GetDlgItem(dialog, IDC_CRASH_REPORT);
          SendMessageW(report, EM_SETSEL, 0, -1);
          SendMessageW(report, WM_COPY, 0, 0);
          SendMessageW(report, EM_SETSEL, 0, 0);
          return TRUE;
        }
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

}  // namespace

std::wstring hexDump(std::span<const std::uint8_t> bytes, int groupSize) {
  std::wstring text;
  text.reserve(bytes.size() * 4);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) text += L' ';
    // Grouping puts two spaces before every group start, the first byte included. Bytes 12 AB 34
    // CD 56 with group size 4 give "  12 AB 34 CD   56"; with 0 they give "12 AB 34 CD 56".
    if (groupSize > 0 && i % static_cast<std::size_t>(groupSize) == 0) text += L"  ";
    text += kHexDigits[bytes[i] >> 4];
    text += kHexDigits[bytes[i] & 15];
  }
  return text;
}

std::wstring dumpMemoryAt(std::uintptr_t address, int groupSize) {
  // Checks the whole range first so the read cannot touch a guard page. Any unreadable byte, or a
  // short read below, yields an empty dump, never a partial one.
  if (!isReadable(address, kDumpBytes)) return {};
  std::uint8_t bytes[kDumpBytes] = {};
  SIZE_T read = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), bytes, sizeof(bytes), &read) ||
      read != sizeof(bytes))
    return {};
  return hexDump(bytes, groupSize);
}

std::wstring moduleNameOf(const void* address) {
  const auto where = reinterpret_cast<std::uintptr_t>(address);
  std::wstring path;
  if (psapi().bound)
    path = modulePathByPsapi(where);
  else if (toolhelp().bound)
    path = modulePathByToolhelp(where);
  if (path.empty()) return std::wstring(kUnknownModule);
  return std::wstring(fileNamePart(path));
}

std::wstring formatCrashReport(const ui::FaultRecord& fault, std::wstring_view module, std::wstring_view stackText,
                               std::wstring_view codeText) {
  std::wstring text = L"Exception " + hex(fault.code, 8) + L" at address " +
                      pointerHex(reinterpret_cast<std::uintptr_t>(fault.address)) + L" in module ";
  text += module;
  text += L"\r\nRegisters: \r\n";
  const std::vector<Register> registers = reportRegisters(fault.context);
  for (std::size_t i = 0; i < registers.size(); ++i) {
    text += registers[i].name;
    text += L'=';
    text += pointerHex(fault.hasContext ? registers[i].value : 0);
    // With nine registers the breaks fall after the 4th, 8th and 9th: two full lines, then the
    // instruction pointer alone.
    text += (i % 4 == 3 || i + 1 == registers.size()) ? L"\r\n" : L" ";
  }
  text += L"Stack Data: ";
  text += stackText;
  text += L"\r\nCode Data: ";
  text += codeText;
  text += L"\r\n";
  if (!fault.message.empty()) text += L"Message: " + widen(fault.message) + L"\r\n";
  // Cut only after everything is appended, so the message, which comes last, is what gets lost
  // first.
  if (text.size() > kReportCapacity) text.resize(kReportCapacity);
  return text;
}

std::wstring crashReportText(const ui::FaultRecord& fault) {
  // A C++ exception has no registers: nothing to dump, and no address to look up.
  std::wstring stackText, codeText;
  if (fault.hasContext) {
    stackText = dumpMemoryAt(stackPointer(fault.context), 4);
    codeText = dumpMemoryAt(instructionPointer(fault.context), 0);
  }
  const std::wstring module = fault.address != nullptr ? moduleNameOf(fault.address) : std::wstring(kUnknownModule);
  return formatCrashReport(fault, module, stackText, codeText);
}

int showCrashReport(HWND owner, const ui::FaultRecord& fault) {
  // Reentry answers Continue at once and leaves gLastAnswer untouched.
  if (gShowing) return IDOK;
  gShowing = true;
  const std::wstring text = crashReportText(fault);
  const INT_PTR ended = DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_CRASH_REPORT), owner,
                                        &crashReportProc, reinterpret_cast<LPARAM>(&text));
  gShowing = false;
  // Any result but IDCANCEL counts as Continue, including the -1 DialogBoxParamW returns when the
  // dialog cannot be created.
  gLastAnswer = ended == IDCANCEL ? IDCANCEL : IDOK;
  return gLastAnswer;
}

int lastCrashReportAnswer() { return gLastAnswer; }

void installCrashReporter() { ui::setFaultReporter(&showCrashReport); }

}  // namespace korvane::dialogs
