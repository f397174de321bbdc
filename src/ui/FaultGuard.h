#pragma once
// The fault guard around every message handler of the program's windows and dialogs. A hard
// fault (access violation, illegal instruction, division by zero, ...) inside a guarded handler
// is caught by a vectored exception handler, which copies the exception record and registers
// and lands the thread back in the guarded call; a C++ exception is caught inside the call.
// Either way the failure is reported (the crash report, once it is installed) and, unless the
// user chooses to end the program, the handler's result is 0 and the program goes on.

#include <windows.h>

#include <functional>
#include <string>

namespace korvane::ui {

// Exception code used in a report of a C++ exception (it has no processor context).
inline constexpr DWORD kCppExceptionCode = 0xE0434B56;

struct FaultRecord {
  DWORD code = 0;                 // the exception code
  const void* address = nullptr;  // where it happened (null for a C++ exception)
  bool hasContext = false;        // registers were captured
  CONTEXT context{};              // the registers at the fault
  std::string message;            // what() of a C++ exception
};

// Shows a fault to the user; answers the identifier that ended the report: IDCANCEL ends the
// process with exit code 1, anything else continues.
using FaultReporter = std::function<int(HWND owner, const FaultRecord& fault)>;

// Installs the report (the crash report dialog); without one every fault is continued silently.
void setFaultReporter(FaultReporter reporter);

// Runs `handler` under the guard; its result, or 0 when it failed. `owner` owns the report.
LRESULT runGuarded(HWND owner, const std::function<LRESULT()>& handler);

// The last fault caught, and how many have been caught in this process (for diagnostics).
const FaultRecord& lastFault();
unsigned faultCount();

}  // namespace korvane::ui
