/*
 * Looks up texts by number, preferring the language file's translation and caching each result so
 * the returned views stay put; also derives the language file's name and fills that file key by
 * key through the profile reader and writer, keeping values a translator already filled in.
 */
#include "support/Localisation.h"

#include "base/StringOps.h"
#include "base/Text.h"
#include "support/ProfileFile.h"

namespace korvane {

std::u16string languageFilePath(std::u16string_view programPath) {
  const auto separator = programPath.find_last_of(u"\\/");
  const std::size_t nameStart = separator == std::u16string_view::npos ? 0 : separator + 1;
  const auto dot = programPath.rfind(u'.');
  std::u16string path(programPath);
  // Only a dot inside the file name counts: "C:\x.y\prog" becomes "C:\x.y\prog_lng.ini", and
  // "C:\x\prog.exe" becomes "C:\x\prog_lng.ini".
  if (dot != std::u16string_view::npos && dot >= nameStart) path.resize(dot);
  return path + u"_lng.ini";
}

std::u16string LanguageFileWriter::readKey(std::u16string_view key) const {
  return profile::readString(section_, key, u"", Localisation::kTextCapacity, file_);
}

bool LanguageFileWriter::writeKeyIfMissing(std::u16string_view key, std::u16string_view value, bool force) {
  // An existing non-empty value counts as success and is left alone.
  if (!force && !readKey(key).empty()) return true;
  const bool written = profile::writeString(section_, key, value, file_);
  // One failure keeps ok_ false for the rest of the writer's life.
  if (!written) ok_ = false;
  return written;
}

void Localisation::load(std::u16string_view file) {
  if (!profile::fileExists(file)) return;
  file_ = file;
  rightToLeft_ = profile::readInt(u"general", u"rtl", 0, file_) == 1;
  charset_ = profile::readString(u"general", u"charset", u"", 64, file_);
  translatorName_ = profile::readString(u"general", u"TranslatorName", u"", 64, file_);
  translatorUrl_ = profile::readString(u"general", u"TranslatorURL", u"", 256, file_);
}

void Localisation::reset() { *this = Localisation{}; }

std::u16string Localisation::readKey(std::u16string_view section, std::u16string_view key) const {
  if (!inUse()) return {};
  return profile::readString(section, key, u"", kTextCapacity, file_);
}

std::u16string_view Localisation::translatedString(int number) {
  // The cache is keyed by the full number, flag included, so 0x10000 + 1001 and 1001 are cached
  // apart.
  if (const auto found = cache_.find(number); found != cache_.end()) return found->second;
  // The low 16 bits pick the table entry: 0x10000 + 1001 gives base 1001.
  const int base = number & 0xFFFF;
  std::u16string text;
  if ((number & kBuiltInStringFlag) == 0 && inUse()) text = readKey(u"strings", fromAscii(std::to_string(base)));
  if (text.empty()) text = bounded(builtInString(base), kBuiltInCapacity);
  // An empty result is not cached, so a number found nowhere is looked up again on each call.
  if (text.empty()) return {};
  // unordered_map keeps its elements in place through rehashing, so the view returned here stays
  // valid as more texts are added.
  return cache_.emplace(number, std::move(text)).first->second;
}

Localisation& localisation() {
  static Localisation state;
  return state;
}

bool saveLanguageFile(std::u16string_view file, std::u16string_view version,
                      const std::function<void(LanguageFileWriter&)>& resources) {
  LanguageFileWriter writer{std::u16string(file)};
  writer.selectSection(u"general");
  writer.writeKeyIfMissing(u"TranslatorName", u"");
  writer.writeKeyIfMissing(u"TranslatorURL", u"");
  // Forced, so every run writes the version passed in even over an older one.
  writer.writeKeyIfMissing(u"Version", version, true);
  if (writer.readKey(u"rtl").empty()) writer.writeKeyIfMissing(u"RTL", u"0");
  if (resources) resources(writer);
  writer.selectSection(u"strings");
  for (const auto& entry : builtInStrings())
    if (!entry.text.empty()) writer.writeKeyIfMissing(fromAscii(std::to_string(entry.number)), entry.text);
  localisation().reset();
  return writer.allWritesSucceeded();
}

}  // namespace korvane
