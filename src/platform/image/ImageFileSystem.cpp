/*
 * Implements the file system of an offline installation. Image paths are resolved through
 * ImageRoot, while created and deleted files use this machine's paths directly. A search lists and
 * sorts the whole folder at findFirst, then hands out the rest one record at a time. Find records
 * are built from the host's own metadata, converted to Windows attributes and FILETIME ticks. Host
 * files are read by offset, either whole up to a limit that reports why a read failed, or a window
 * at a time. Output streams flush after every write.
 */
#include "platform/image/ImageFileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "base/Text.h"
#include "base/TimeConvert.h"
#include "platform/image/HostPaths.h"
#include "platform/image/UnreadableFiles.h"
#include "platform/image/WildcardMatch.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <windows.h>

#include "platform/win32/Win32Files.h"
#endif

namespace fs = std::filesystem;

namespace korvane::platform::image {
namespace {

FileTime fileTimeOfUnix(std::int64_t seconds, std::int64_t nanoseconds) {
  // FILETIME counts 100 ns ticks from 1601, and 11644473600 s separate that epoch from 1970's. For
  // example, Unix 0 gives 116444736000000000 ticks; a time before 1601 becomes 0.
  const std::int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
  return ticks > 0 ? static_cast<FileTime>(ticks) : 0;
}

// Directory entries come back in NTFS's order: names compared after folding to upper case.
bool ntfsOrder(const FindRecord& a, const FindRecord& b) {
  const std::size_t n = std::min(a.name.size(), b.name.size());
  for (std::size_t i = 0; i < n; ++i) {
    // Only ASCII a–z are folded, so other letters compare by their raw code unit; "abc" sorts
    // before "ABD" because 'C' < 'D'.
    auto up = [](char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; };
    const char16_t x = up(a.name[i]), y = up(b.name[i]);
    if (x != y) return x < y;
  }
  // With equal folded prefixes, the shorter name comes first: "LOG" before "log1".
  return a.name.size() < b.name.size();
}

class ListedSearch final : public FileSearch {
 public:
  explicit ListedSearch(std::vector<FindRecord> records) : records_(std::move(records)) {}
  bool next(FindRecord& record) override {
    if (position_ >= records_.size()) return false;
    record = records_[position_++];
    return true;
  }

 private:
  std::vector<FindRecord> records_;
  // The listing holds every record, including the one findFirst already returned, so next() starts
  // at index 1.
  std::size_t position_ = 1;  // the first one went out with findFirst
};

#ifndef _WIN32
class HostFile final : public ReadableFile {
 public:
  HostFile(int fd, std::uint64_t size) : fd_(fd), size_(size) {}
  ~HostFile() override { ::close(fd_); }
  std::uint64_t size() const override { return size_; }
  bool readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) override {
    std::size_t done = 0;
    while (done < buffer.size()) {
      // pread may return fewer bytes than asked, so the loop resumes at offset + done until the
      // span is full.
      const ssize_t got = ::pread(fd_, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
      if (got < 0 && errno == EINTR) continue;
      // A result of 0 means the file ended before the span filled, so a read past size() fails
      // rather than leaving bytes unset.
      if (got <= 0) return false;
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  int fd_;
  std::uint64_t size_;
};
#endif

class StreamOutput final : public OutputFile {
 public:
  explicit StreamOutput(std::FILE* file, bool owned) : file_(file), owned_(owned) {}
  ~StreamOutput() override {
    // A stream it does not own (stdout) is only flushed, never closed.
    if (owned_) std::fclose(file_);
    else std::fflush(file_);
  }
  // Each write reaches the file before it counts as done: the writers buffer already, and a full
  // disk must fail the export, not vanish at close.
  bool write(const void* data, std::size_t count) override {
    // A zero-length write skips fwrite but still flushes, so it reports earlier buffered failures.
    if (count != 0 && std::fwrite(data, 1, count, file_) != count) return false;
    return std::fflush(file_) == 0;
  }

 private:
  std::FILE* file_;
  bool owned_;
};

}  // namespace

bool findRecordOf(const fs::path& path, FindRecord& record) {
  std::error_code ec;
  const auto status = fs::status(path, ec);
  // fs::status follows links, so a dangling link counts as missing.
  if (ec || !fs::exists(status)) return false;
  record = FindRecord{};
  record.name = hostName(path.filename());
  const bool folder = fs::is_directory(status);
  // Every non-folder is given the archive attribute. Read-only depends only on the owner's write
  // bit.
  record.attributes = folder ? file_attribute::directory : file_attribute::archive;
  if ((status.permissions() & fs::perms::owner_write) == fs::perms::none) record.attributes |= file_attribute::readOnly;
  if (!folder) record.size = fs::file_size(path, ec);
#ifndef _WIN32
  struct stat st {};
  // The times are converted by fileTimeOfUnix. If stat fails, all three times stay 0 from the
  // reset record.
  if (::stat(path.c_str(), &st) == 0) {
    record.lastWriteTime = fileTimeOfUnix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    record.lastAccessTime = fileTimeOfUnix(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    // Linux keeps no settable creation time: the earlier of the change and modification times
    // stands in for it (copies that keep times keep the modification time).
    record.creationTime = std::min(fileTimeOfUnix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec), record.lastWriteTime);
  }
#else
  // The system's own times of the host file (the standard library's file clock does not count
  // from 1601 here).
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
    const auto fileTime = [](const FILETIME& time) {
      // FILETIME splits its 64-bit tick count into two 32-bit halves, high and low.
      return (static_cast<FileTime>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    record.lastWriteTime = fileTime(data.ftLastWriteTime);
    record.lastAccessTime = fileTime(data.ftLastAccessTime);
    record.creationTime = fileTime(data.ftCreationTime);
  }
#endif
  return true;
}

std::unique_ptr<ReadableFile> openHostFile(const fs::path& path) {
#ifndef _WIN32
  // O_CLOEXEC keeps the descriptor from passing to child processes.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st {};
  // Folders, devices and pipes are refused. The size is taken once here, so later growth of the
  // file is not seen.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::make_unique<HostFile>(fd, static_cast<std::uint64_t>(st.st_size));
#else
  return win32::openDiskFileForReading(hostText(path), true);
#endif
}

std::optional<std::vector<std::uint8_t>> readHostFile(const fs::path& path, std::uint64_t limit, ReadProblem* problem) {
  const auto fail = [&](ReadProblem why) -> std::optional<std::vector<std::uint8_t>> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  const auto file = openHostFile(path);
  if (!file) return fail(ReadProblem::cannotOpen);
  // The limit is checked before any allocation, so an oversized file costs no memory.
  if (file->size() > limit) return fail(ReadProblem::tooLarge);
  std::vector<std::uint8_t> bytes;
  try {
    // A failed allocation becomes outOfMemory instead of an exception escaping to the caller.
    bytes.resize(static_cast<std::size_t>(file->size()));
  } catch (const std::bad_alloc&) {
    return fail(ReadProblem::outOfMemory);
  }
  if (!file->readAt(0, bytes)) return fail(ReadProblem::readError);
  return bytes;
}

std::optional<std::vector<std::uint8_t>> readEvidenceFile(const fs::path& path, std::uint64_t limit) {
  ReadProblem problem = ReadProblem::cannotOpen;
  auto bytes = readHostFile(path, limit, &problem);
  // A file that cannot be opened returns nothing without a note; only files that exist but fail
  // later are recorded as unreadable.
  if (bytes || problem == ReadProblem::cannotOpen) return bytes;
  std::error_code ec;
  const std::string size = std::to_string(fs::file_size(path, ec)) + " bytes";
  switch (problem) {
    case ReadProblem::tooLarge: noteUnreadable(path, "too large to read (" + size + ")"); break;
    case ReadProblem::outOfMemory: noteUnreadable(path, "not enough memory to read it (" + size + ")"); break;
    default: noteUnreadable(path, "read error"); break;
  }
  return std::nullopt;
}

std::unique_ptr<OutputFile> createHostFile(const fs::path& path, std::uint32_t& error) {
#ifdef _WIN32
  std::FILE* file = _wfopen(path.c_str(), L"wb");
#else
  std::FILE* file = std::fopen(path.c_str(), "wb");
#endif
  if (file == nullptr) {
    // ENOENT maps to path-not-found; every other open failure is reported as access denied.
    error = errno == ENOENT ? win_error::pathNotFound : win_error::accessDenied;
    return nullptr;
  }
  error = win_error::success;
  return std::make_unique<StreamOutput>(file, true);
}

// stdout is not owned, so destroying this output flushes it and leaves it open.
std::unique_ptr<OutputFile> hostStandardOutput() { return std::make_unique<StreamOutput>(stdout, false); }

std::unique_ptr<FileSearch> ImageFileSystem::findFirst(std::u16string_view pattern, FindRecord& first) {
  // The pattern splits at its last separator: "C:\Windows\*.log" gives folder "C:\Windows" and
  // wildcard "*.log". Without a separator, the folder is the empty path as resolved by the root.
  const auto slash = pattern.find_last_of(u"\\/");
  const std::u16string_view folderPath = slash == std::u16string_view::npos ? u"" : pattern.substr(0, slash);
  const std::u16string_view wildcard = slash == std::u16string_view::npos ? pattern : pattern.substr(slash + 1);
  const auto folder = root_->resolve(folderPath);
  std::error_code ec;
  // A pattern ending in a separator leaves an empty wildcard and finds nothing.
  if (!folder || !fs::is_directory(*folder, ec) || wildcard.empty()) return nullptr;

  std::vector<FindRecord> records;
  // A directory error ends the loop quietly, keeping whatever matched before it.
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u16string name = hostName(it->path().filename());
    if (!matchesWildcard(wildcard, name)) continue;
    FindRecord record;
    if (findRecordOf(it->path(), record)) records.push_back(std::move(record));
  }
  // Sorting before taking the front makes the first record the first in NTFS order, as findFirst
  // promises.
  std::sort(records.begin(), records.end(), ntfsOrder);
  if (records.empty()) return nullptr;
  first = records.front();
  return std::make_unique<ListedSearch>(std::move(records));
}

bool ImageFileSystem::attributes(std::u16string_view path, std::uint32_t& attributes) {
  const auto host = root_->resolve(path);
  FindRecord record;
  if (!host || !findRecordOf(*host, record)) return false;
  attributes = record.attributes;
  return true;
}

std::unique_ptr<ReadableFile> ImageFileSystem::openForReading(std::u16string_view path) {
  const auto host = root_->resolve(path);
  return host ? openHostFile(*host) : nullptr;
}

std::unique_ptr<OutputFile> ImageFileSystem::createForWriting(std::u16string_view path, std::uint32_t& error) {
  // Output goes to this machine's path as given, not through the image root, so nothing is written
  // into the image.
  return createHostFile(hostPath(path), error);
}

std::unique_ptr<OutputFile> ImageFileSystem::standardOutput() { return hostStandardOutput(); }

bool ImageFileSystem::deleteFile(std::u16string_view path) {
  std::error_code ec;
  // fs::remove returns false both when the file did not exist and on error.
  return fs::remove(hostPath(path), ec);
}

}  // namespace korvane::platform::image
