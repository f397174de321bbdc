#pragma once
// Files of an offline installation: Windows paths of the image are looked up under its root,
// ignoring case. Files the program writes (reports) go to this machine's own paths; nothing is
// ever written into the image.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "platform/FileSystem.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageFileSystem final : public FileSystem {
 public:
  explicit ImageFileSystem(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {}

  std::unique_ptr<FileSearch> findFirst(std::u16string_view pattern, FindRecord& first) override;
  bool attributes(std::u16string_view path, std::uint32_t& attributes) override;
  std::unique_ptr<ReadableFile> openForReading(std::u16string_view path) override;
  std::unique_ptr<OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) override;
  std::unique_ptr<OutputFile> standardOutput() override;
  bool deleteFile(std::u16string_view path) override;

 private:
  std::shared_ptr<const ImageRoot> root_;
};

// A find record for a file of this machine (attributes, times, size, name).
bool findRecordOf(const std::filesystem::path& path, FindRecord& record);
// A file of this machine opened for reading a window at a time; null when it is missing or not
// a regular file.
std::unique_ptr<ReadableFile> openHostFile(const std::filesystem::path& path);

// Why a file could not be read whole.
enum class ReadProblem { cannotOpen, tooLarge, outOfMemory, readError };
// A whole file of this machine, for formats that are read at random (hives) or are small (PE
// version resources, prefetch files): nothing, with the reason, when it is missing, larger than
// `limit`, does not fit in memory or cannot be read.
std::optional<std::vector<std::uint8_t>> readHostFile(const std::filesystem::path& path, std::uint64_t limit,
                                                      ReadProblem* problem = nullptr);
// readHostFile for evidence: a file that exists but cannot be read whole is noted as unreadable
// (UnreadableFiles.h).
std::optional<std::vector<std::uint8_t>> readEvidenceFile(const std::filesystem::path& path, std::uint64_t limit);
// Output files of this machine.
std::unique_ptr<OutputFile> createHostFile(const std::filesystem::path& path, std::uint32_t& error);
std::unique_ptr<OutputFile> hostStandardOutput();

}  // namespace korvane::platform::image
