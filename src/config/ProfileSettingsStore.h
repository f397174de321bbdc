#pragma once
// The settings store over an initialisation file: one section, every key through the profile
// functions (support/ProfileFile.h).

#include <string>

#include "config/SettingsStore.h"

namespace korvane::config {

class ProfileSettingsStore final : public SettingsStore {
 public:
  enum class Mode { Read, Write };
  static constexpr std::size_t kBytesTextCapacity = 8192;

  ProfileSettingsStore(Mode mode, std::u16string filePath, std::u16string section = u"General")
      : mode_(mode), filePath_(std::move(filePath)), section_(std::move(section)) {}

  bool isWriting() const override { return mode_ == Mode::Write; }
  const std::u16string& filePath() const { return filePath_; }
  const std::u16string& section() const { return section_; }
  // False once a write has failed (a folder that cannot be written, for instance).
  bool allWritesSucceeded() const { return writesSucceeded_; }

  void exchangeInt(std::u16string_view key, std::int32_t& value, std::int32_t defaultValue) override;
  bool exchangeBytes(std::u16string_view key, std::uint8_t* bytes, std::size_t count) override;
  void exchangeText(std::u16string_view key, std::u16string& text, std::u16string_view defaultText,
                    std::size_t capacity) override;
  void removeKey(std::u16string_view key) override;
  void exchangeReal(std::u16string_view key, int decimals, double& value, double defaultValue) override;

 private:
  bool write(std::u16string_view key, std::u16string_view value);
  Mode mode_;
  std::u16string filePath_;
  std::u16string section_;
  bool writesSucceeded_ = true;
};

// The hexadecimal text of a byte value ("78 00 96 00"): two upper-case digits per byte, single
// spaces between, cut to whole bytes within capacity - 1 characters.
std::u16string bytesToText(const std::uint8_t* bytes, std::size_t count, std::size_t capacity);
// Fills at most `count` bytes from the pairs of characters of `text` (spaces between pairs are
// skipped; each pair is read as a base-16 number, as far as its digits go). Answers the bytes set.
std::size_t textToBytes(std::u16string_view text, std::uint8_t* bytes, std::size_t count);

}  // namespace korvane::config
