#pragma once
// Whether this process's memory can be read through the system (ReadProcessMemory, and with it
// the module lists of psapi and another process's window texts). Under qemu-user, which runs the
// 32-bit Wine loader where the kernel cannot execute 32-bit code, the Wine server reads the
// process at its guest addresses, which qemu offsets: the bytes come back wrong. Tests that need
// such reads skip there with this message; the 64-bit build runs them.
#ifdef _WIN32

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

namespace korvane::testing {

inline bool processMemoryReadable() {
  static const bool readable = [] {
    const unsigned char probe[8] = {0x4B, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x65, 0x21};
    unsigned char copy[8] = {};
    SIZE_T read = 0;
    return ReadProcessMemory(GetCurrentProcess(), probe, copy, sizeof copy, &read) && read == sizeof copy &&
           std::memcmp(probe, copy, sizeof copy) == 0;
  }();
  return readable;
}

}  // namespace korvane::testing

#define KORVANE_REQUIRE_PROCESS_MEMORY()                                                                 \
  do {                                                                                                 \
    if (!::korvane::testing::processMemoryReadable())                                                  \
      GTEST_SKIP() << "process memory reads through the system come back wrong here (qemu-user offsets " \
                      "guest addresses); the 64-bit build runs this test";                             \
  } while (0)

#endif
