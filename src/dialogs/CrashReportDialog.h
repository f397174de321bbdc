#pragma once
// The crash report: what the user sees when a message handler of a window or dialog faults.
// A few lines of text (exception code, address, module, registers, the bytes at the stack
// pointer and at the instruction pointer) that "Copy Exception" puts on the clipboard, and the
// choice between "Continue" (the failed message answers 0) and "Terminate Application" (the
// process ends with exit code 1, nothing saved). Esc and the close box terminate too.
//
// The dialog is driven by its own plain procedure: never translated, never mirrored, so the
// report reads the same whatever language file is loaded.

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "ui/FaultGuard.h"

namespace korvane::dialogs {

// How many bytes the report shows at the stack pointer and at the instruction pointer.
inline constexpr std::size_t kDumpBytes = 128;
// The longest report text, in characters.
inline constexpr std::size_t kReportCapacity = 2047;
// The module name when the faulting address lies in no known module.
inline constexpr std::wstring_view kUnknownModule = L"{Unknown}";

// The bytes as upper-case hexadecimal pairs separated by one space; with a group size above 0
// two more spaces come before every group (so the text then starts with two spaces).
std::wstring hexDump(std::span<const std::uint8_t> bytes, int groupSize);

// The hex dump of kDumpBytes bytes of this process's memory at `address`; empty when they
// cannot all be read.
std::wstring dumpMemoryAt(std::uintptr_t address, int groupSize);

// The file name of the loaded module whose image contains `address`, or kUnknownModule. The
// module list comes from psapi, or from the toolhelp snapshot where psapi is missing; each is
// bound once per process.
std::wstring moduleNameOf(const void* address);

// The report text of a fault, at most kReportCapacity characters:
//   Exception <code> at address <address> in module <module>
//   Registers:
//   EAX=... EBX=... ECX=... EDX=...     (64-bit: RAX RBX RCX RDX)
//   ESI=... EDI=... EBP=... ESP=...     (64-bit: RSI RDI RBP RSP)
//   EIP=...                             (64-bit: RIP)
//   Stack Data: <stack>
//   Code Data: <code>
// and, for a C++ exception (which has no registers), "Message: <what>" after them.
std::wstring formatCrashReport(const ui::FaultRecord& fault, std::wstring_view module, std::wstring_view stackText,
                               std::wstring_view codeText);

// The report of `fault` with its module and memory dumps read from this process.
std::wstring crashReportText(const ui::FaultRecord& fault);

// Shows the report modally, owned by `owner`; answers the button that ended it: IDOK
// (Continue) or IDCANCEL (Terminate Application, Esc, the close box). While one report is open
// a second call answers IDOK at once without showing anything; a report that cannot be shown
// answers IDOK, so the program goes on.
int showCrashReport(HWND owner, const ui::FaultRecord& fault);

// The identifier that ended the last report; 0 before the first.
int lastCrashReportAnswer();

// Makes showCrashReport the report of every fault the window and dialog procedures catch.
void installCrashReporter();

#ifdef KORVANE_TEST_COMMANDS
// A hard fault in the caller's own code (a store into a page that allows no access), for the
// hidden test command of test builds. Never compiled into the release program.
inline void provokeFaultForTesting() {
  static void* const page = VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS);
  int* volatile target = static_cast<int*>(page);
  *target = 1;
}
#endif

}  // namespace korvane::dialogs
