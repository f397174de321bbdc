#pragma once
// Programs that were run: one Prefetch file per program, with its executable's device path and
// up to eight run times. The files are read by the prefetch reader of src/formats (the same one
// the fuzzer and the libscca comparison check); this source keeps only the rules over its fields:
// which referenced file is the executable, which run times count, and how device paths become
// drive letters.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Types.h"
#include "platform/FileSystem.h"

namespace korvane {

struct PrefetchRunRecord {
  FileTime lastRunTime = 0;
  std::uint32_t runTimeCount = 0;  // 0 to 8; 0 for versions below 25
  std::array<FileTime, 8> runTimes{};
};

struct ReferencedFileRecord {
  std::u16string storedPath;  // as stored, at most 511 characters
  std::u16string longPath;    // the drive-letter path in its long form; empty when not mapped
  std::int32_t index = 0;     // names examined before this one
};

class PrefetchSink {
 public:
  virtual ~PrefetchSink() = default;
  virtual void onPrefetchFile(const platform::FindRecord& entry, const ReferencedFileRecord& executable,
                              const PrefetchRunRecord& runs) {}
};

// Device and volume names of the drives A to Z, filled lazily once per collection.
class DriveTable {
 public:
  // Forgets what was filled, so the next use asks the system again.
  void startCollection() { devicesFilled_ = serialsFilled_ = false; }
  // \DEVICE\HARDDISKVOLUME2\WINDOWS\X.EXE or \VOLUME{...-serial}\WINDOWS\X.EXE as a drive-letter
  // path; empty when no drive matches or the result would not fit 259 characters.
  std::u16string mapDevicePath(std::u16string_view storedPath);
  void fillDevices();

 private:
  void fillSerials();
  struct Drive {
    std::u16string deviceTarget;
    std::uint32_t serial = 0;
    std::u16string serialText;
  };
  std::array<Drive, 26> drives_;
  bool devicesFilled_ = false;
  bool serialsFilled_ = false;
};

// Every "*.pf" file of `folder` (the Windows folder's Prefetch), one call of the sink per file.
void collectPrefetch(PrefetchSink& sink, std::u16string_view folder, DriveTable& drives);

// One file's executable record and run times; false when the file yields nothing.
bool parsePrefetchFile(std::u16string_view path, DriveTable& drives, ReferencedFileRecord& executable,
                       PrefetchRunRecord& runs);

}  // namespace korvane
