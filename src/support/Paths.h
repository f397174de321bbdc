#pragma once
// System folders, the program's location, path parts, and the files the program writes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/FileSystem.h"

namespace korvane {

// The Windows folder, the system folder as this process sees it, and the native system folder
// (the Windows folder with "Sysnative" for a 32-bit process on a 64-bit system, which would
// otherwise be redirected to SysWOW64).
std::u16string windowsFolder();
std::u16string systemFolder();
std::u16string nativeSystemFolder();

// The program file, and its folder (cut at the last backslash; a path without one stays whole).
std::u16string programPath();
std::u16string programFolder();

// The text after the last backslash or forward slash (the whole path when there is none).
std::u16string_view fileNamePart(std::u16string_view path);
// The path cut at its last backslash; empty when there is none.
std::u16string folderPart(std::u16string_view path);
// Every `character` becomes '_'.
void replaceWithUnderscore(std::u16string& text, char16_t character);

// True when the path exists in the system being read.
bool fileExists(std::u16string_view path);
// The file opened for reading a window at a time; null when it cannot be opened.
std::unique_ptr<platform::ReadableFile> openForReading(std::u16string_view path);
// A file created (or emptied) for writing; null with `error` set on failure.
std::unique_ptr<platform::OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error);
// The text's characters as UTF-16LE bytes, without a terminator.
bool writeWideText(platform::OutputFile& file, std::u16string_view text);
bool writeBytes(platform::OutputFile& file, const void* bytes, std::size_t count);

}  // namespace korvane
