#pragma once
// Files: find records, attributes, files read a window at a time, files written by the program.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "base/Types.h"

namespace korvane::platform {

// What FindFirstFileW / FindNextFileW answer for one directory entry.
struct FindRecord {
  std::uint32_t attributes = 0;
  FileTime creationTime = 0;
  FileTime lastAccessTime = 0;
  FileTime lastWriteTime = 0;
  std::uint64_t size = 0;
  std::u16string name;  // the long name, without the folder
};

// An open directory search (FindFirstFileW's handle); closed when destroyed.
class FileSearch {
 public:
  virtual ~FileSearch() = default;
  // FindNextFileW: the next entry, false when there is none.
  virtual bool next(FindRecord& record) = 0;
};

// A file open for reading at any offset (CreateFileW sharing read and write, ReadFile at an
// offset); closed when destroyed. Evidence files (event logs of servers, full memory dumps) can
// be larger than a 32-bit process's address space, so they are read a window at a time and
// never mapped or copied whole.
class ReadableFile {
 public:
  virtual ~ReadableFile() = default;
  virtual std::uint64_t size() const = 0;
  // Fills `buffer` from `offset`: true only when every byte was read.
  virtual bool readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) = 0;
};

// A file opened for writing (CreateFileW, create-always); closed when destroyed.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  // WriteFile: true when all bytes were written.
  virtual bool write(const void* data, std::size_t count) = 0;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // FindFirstFileW on a pattern such as "C:\Windows\Prefetch\*.pf": the search and its first
  // entry, or null when nothing matches or the folder cannot be read.
  virtual std::unique_ptr<FileSearch> findFirst(std::u16string_view pattern, FindRecord& first) = 0;
  // GetFileAttributesW: the attributes, or false when the path does not exist.
  virtual bool attributes(std::u16string_view path, std::uint32_t& attributes) = 0;
  // The file opened for reading (sharing read and write); null when it cannot be opened or is
  // not a file.
  virtual std::unique_ptr<ReadableFile> openForReading(std::u16string_view path) = 0;
  // CreateFileW with write access, create-always; null with `error` set on failure.
  virtual std::unique_ptr<OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) = 0;
  // The process's standard output as a file to write to.
  virtual std::unique_ptr<OutputFile> standardOutput() = 0;
  // DeleteFileW: true when the file is gone.
  virtual bool deleteFile(std::u16string_view path) = 0;
};

}  // namespace korvane::platform
