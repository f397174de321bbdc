#pragma once
// Files of an offline installation: Windows paths of the image are looked up under its root,
// ignoring case. Files the program writes (reports) go to this machine's own paths; nothing is
// ever written into the image.

#include <memory>

#include "platform/FileSystem.h"
#include "platform/image/ImageRoot.h"

namespace korvane::platform::image {

class ImageFileSystem final : public FileSystem {
 public:
  explicit ImageFileSystem(std::shared_ptr<const ImageRoot> root) : root_(std::move(root)) {}

  std::unique_ptr<FileSearch> findFirst(std::u16string_view pattern, FindRecord& first) override;
  bool attributes(std::u16string_view path, std::uint32_t& attributes) override;
  std::unique_ptr<MappedView> mapReadOnly(std::u16string_view path) override;
  std::unique_ptr<OutputFile> createForWriting(std::u16string_view path, std::uint32_t& error) override;
  std::unique_ptr<OutputFile> standardOutput() override;
  bool deleteFile(std::u16string_view path) override;

 private:
  std::shared_ptr<const ImageRoot> root_;
};

// A find record for a file of this machine (attributes, times, size, name).
bool findRecordOf(const std::filesystem::path& path, FindRecord& record);
// The whole file of this machine mapped (or read) into memory; null when missing or empty.
std::unique_ptr<MappedView> mapHostFile(const std::filesystem::path& path);
// Output files of this machine.
std::unique_ptr<OutputFile> createHostFile(const std::filesystem::path& path, std::uint32_t& error);
std::unique_ptr<OutputFile> hostStandardOutput();

}  // namespace korvane::platform::image
