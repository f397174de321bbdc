#pragma once
// Offline mode: "/source DIR" reads an installation on disk instead of the running system;
// "/user NAME" picks the profile that plays the current user; "/cfg FILE" names the
// configuration file to use instead of the one beside the program.

#include <string>
#include <vector>

#include "support/Containers.h"

namespace korvane::app {

struct OfflineOptions {
  std::u16string source;  // empty: the running system
  std::u16string user;
  std::u16string configFile;
};

// The values after the last "/source", "/user" and "/cfg" of the line.
OfflineOptions offlineOptionsOf(const CommandLine& line);

// Installs the platform over the installation under options.source. False with a message when
// it is not the root of a Windows installation or the user has no profile there. `notices`
// receives what the installation lacks and what is therefore skipped or guessed.
bool installImagePlatform(const OfflineOptions& options, std::u16string programPath, std::string& error,
                          std::vector<std::string>* notices = nullptr);

// The "/cfg" file of this run, or empty for the default beside the program.
const std::u16string& configFileOverride();

}  // namespace korvane::app
