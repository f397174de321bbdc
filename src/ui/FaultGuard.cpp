// The fault guard. GCC has no structured exception handling: a guarded call marks its frame
// with __builtin_setjmp; the vectored exception handler, for a hard fault raised while that
// frame is active, copies the record and context and points the instruction pointer at a
// landing function that __builtin_longjmps back to the mark. Frames nest (a handler may run a
// modal loop whose handlers are guarded in turn). Windows and dialogs live on the one GUI
// thread; a fault on another thread is never taken, since each frame records its thread.

#include "ui/FaultGuard.h"

#include <exception>

namespace korvane::ui {
namespace {

struct GuardFrame {
  void* jump[5];  // __builtin_setjmp's buffer
  GuardFrame* outer = nullptr;
  DWORD thread = 0;
#if defined(__i386__)
  void* sehChain = nullptr;  // the thread's chain of exception registrations when the guard began
#endif
  FaultRecord fault;
};

GuardFrame* gInnermost = nullptr;

FaultReporter& reporter() {
  static FaultReporter instance;
  return instance;
}
FaultRecord gLastFault;
unsigned gFaultCount = 0;
bool gShowing = false;  // a report is open: further faults are swallowed without a report

bool isHardFault(DWORD code) {
  switch (code) {
    case EXCEPTION_ACCESS_VIOLATION:
    case EXCEPTION_ARRAY_BOUNDS_EXCEEDED:
    case EXCEPTION_DATATYPE_MISALIGNMENT:
    case EXCEPTION_FLT_DENORMAL_OPERAND:
    case EXCEPTION_FLT_DIVIDE_BY_ZERO:
    case EXCEPTION_FLT_INEXACT_RESULT:
    case EXCEPTION_FLT_INVALID_OPERATION:
    case EXCEPTION_FLT_OVERFLOW:
    case EXCEPTION_FLT_STACK_CHECK:
    case EXCEPTION_FLT_UNDERFLOW:
    case EXCEPTION_ILLEGAL_INSTRUCTION:
    case EXCEPTION_IN_PAGE_ERROR:
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
    case EXCEPTION_INT_OVERFLOW:
    case EXCEPTION_PRIV_INSTRUCTION:
      return true;
    default:
      return false;  // breakpoints, debugger notices, stack overflow, C++ exceptions in flight
  }
}

HMODULE moduleOf(const void* address) {
  HMODULE module = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(address), &module))
    return nullptr;
  return module;
}

// Faults are taken only where the program's own code runs: its module, the C runtime, and
// calls through a null or near-null pointer. System libraries probe memory under their own
// handlers (and expect to get those faults back), so theirs are left alone.
HMODULE gOwnModule = nullptr;  // the module of this code, found before any fault

bool isProgramAddress(const void* address) {
  if (reinterpret_cast<ULONG_PTR>(address) < 0x10000) return true;
  const HMODULE module = moduleOf(address);
  if (module == nullptr) return false;
  if (module == gOwnModule) return true;
  return module == GetModuleHandleW(L"msvcrt.dll") || module == GetModuleHandleW(L"ucrtbase.dll");
}

[[noreturn]] __attribute__((noinline)) void landAfterFault() { __builtin_longjmp(gInnermost->jump, 1); }

LONG CALLBACK catchFault(EXCEPTION_POINTERS* pointers) {
  GuardFrame* frame = gInnermost;
  const EXCEPTION_RECORD* record = pointers->ExceptionRecord;
  if (frame == nullptr || frame->thread != GetCurrentThreadId() || !isHardFault(record->ExceptionCode) || (record->ExceptionFlags & EXCEPTION_NONCONTINUABLE) ||
      !isProgramAddress(record->ExceptionAddress))
    return EXCEPTION_CONTINUE_SEARCH;
  frame->fault.code = record->ExceptionCode;
  frame->fault.address = record->ExceptionAddress;
  frame->fault.context = *pointers->ContextRecord;
  frame->fault.hasContext = true;
  CONTEXT* context = pointers->ContextRecord;
  // Continue in the landing function on a fresh, aligned piece of the faulting stack, as if it
  // had just been called; the long jump then restores the guarded frame's own stack.
#if defined(__x86_64__)
  context->Rsp = ((context->Rsp - 512) & ~static_cast<DWORD64>(15)) - 8;
  context->Rip = reinterpret_cast<DWORD64>(&landAfterFault);
#elif defined(__i386__)
  context->Esp = ((context->Esp - 512) & ~static_cast<DWORD>(15)) - 4;
  context->Eip = reinterpret_cast<DWORD>(&landAfterFault);
#else
#error "the fault guard knows the x86 and x86-64 registers only"
#endif
  return EXCEPTION_CONTINUE_EXECUTION;
}

void installHandler() {
  static const PVOID handle = [] {
    gOwnModule = moduleOf(reinterpret_cast<const void*>(&catchFault));
    return AddVectoredExceptionHandler(1, catchFault);
  }();
  (void)handle;
}

// The handler's call, with C++ exceptions caught here: on i686 they cannot unwind through the
// system's window-procedure frames.
__attribute__((noinline)) LRESULT callCatching(const std::function<LRESULT()>& handler, GuardFrame& frame,
                                               bool& failed) {
  try {
    return handler();
  } catch (const std::exception& error) {
    frame.fault = FaultRecord{};
    frame.fault.code = kCppExceptionCode;
    frame.fault.message = error.what();
  } catch (...) {
    frame.fault = FaultRecord{};
    frame.fault.code = kCppExceptionCode;
    frame.fault.message = "unknown exception";
  }
  failed = true;
  return 0;
}

void reportFault(HWND owner, const FaultRecord& fault) {
  gLastFault = fault;
  ++gFaultCount;
  if (gShowing || !reporter()) return;
  gShowing = true;
  const int answer = reporter()(owner, fault);
  gShowing = false;
  if (answer == IDCANCEL) ExitProcess(1);
}

}  // namespace

void setFaultReporter(FaultReporter newReporter) { reporter() = std::move(newReporter); }

const FaultRecord& lastFault() { return gLastFault; }
unsigned faultCount() { return gFaultCount; }

__attribute__((noinline)) LRESULT runGuarded(HWND owner, const std::function<LRESULT()>& handler) {
  installHandler();
  GuardFrame frame;
  frame.outer = gInnermost;
  frame.thread = GetCurrentThreadId();
#if defined(__i386__)
  asm volatile("movl %%fs:0, %0" : "=r"(frame.sehChain));
#endif
  volatile LRESULT result = 0;
  volatile bool failed = false;
  gInnermost = &frame;
  if (__builtin_setjmp(frame.jump) == 0) {
    bool threw = false;
    result = callCatching(handler, frame, threw);
    failed = threw;
  } else {
    // Landed from the vectored handler: the frames between here and the fault are gone. On
    // i686 any exception registrations they left in the thread's chain are dropped with them.
#if defined(__i386__)
    void* const chain = frame.sehChain;
    asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory");
#endif
    gInnermost = &frame;
    result = 0;
    failed = true;
  }
  gInnermost = frame.outer;
  if (failed) {
    reportFault(owner, frame.fault);
    return 0;
  }
  return result;
}

}  // namespace korvane::ui
