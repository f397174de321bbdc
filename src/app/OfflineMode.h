#pragma once
// Offline mode: "/source DIR" reads an installation on disk instead of the running system;
// "/user NAME" picks the profile that plays the current user, "/user *" (or "/all-users")
// reads every profile in turn; "/sources DIR" reads every installation in the subfolders of
// DIR into one list; "/cfg FILE" names the configuration file to use instead of the one beside
// the program.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "actions/Collect.h"
#include "base/Containers.h"

namespace korvane::app {

struct OfflineOptions {
  std::u16string source;   // empty: the running system
  std::u16string sources;  // a folder of installations, one per subfolder
  std::u16string user;
  bool allUsers = false;   // "/user *" or "/all-users"
  std::u16string configFile;
};

// The values after the last "/source", "/sources", "/user" and "/cfg" of the line.
OfflineOptions offlineOptionsOf(const CommandLine& line);

// Installs the platform over the installation under options.source. False with a message when
// it is not the root of a Windows installation or the user has no profile there. `notices`
// receives what the installation lacks and what is therefore skipped or guessed.
bool installImagePlatform(const OfflineOptions& options, std::u16string programPath, std::string& error,
                          std::vector<std::string>* notices = nullptr);

// Told once per installation of "/sources" as its reading starts: its number from 1, the
// count, and its name.
using HostAnnouncement = std::function<void(int number, int count, std::u16string_view host)>;

// The collection plan of an offline run, with the platform of its first installation
// installed. One installation and one profile: no passes, only the installation's name (its
// computer name, else its folder's) for the timeline records. "/user *": the machine's traces
// once, then each profile's, with the User column. "/sources": each installation (each profile
// of each with "/user *"), with the Host column. False with a message when an installation
// cannot be read, or "/sources" finds none. `notices` receives what each installation lacks
// and what is therefore skipped or guessed (prefixed with the host's name under "/sources").
bool planOfflineRun(const OfflineOptions& options, const std::u16string& programPath, actions::CollectionPlan& plan,
                    std::string& error, HostAnnouncement announce = {}, std::vector<std::string>* notices = nullptr);

// The computer name in the current platform's SYSTEM hive; empty when it has none.
std::u16string imagedComputerName();

// The configuration file of a run: its "/cfg" file, or the one beside the program.
std::u16string configurationFileOf(const OfflineOptions& options);

}  // namespace korvane::app
