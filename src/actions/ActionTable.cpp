/*
 * Holds the collected actions as rows in a typed row block, with their texts interned in a string
 * pool, and serves them as column texts, sort keys, timeline fields and HTML. loadRows clears the
 * pool and the name lists, then runs collect with the table itself as the sink. beginPass records
 * the current user and host indices; addItem applies the time filter, interns the texts and adds a
 * row carrying those indices. Columns 0 to 5 are fixed, and the optional user and host columns are
 * appended after them according to the collection plan. Sorting on columns 0 and 1 uses numeric
 * keys that sortValues precomputes.
 */
#include "actions/ActionTable.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

#include "export/ExportText.h"
#include "platform/Platform.h"
#include "support/Localisation.h"
#include "support/Paths.h"
#include "base/StringOps.h"
#include "base/Text.h"
#include "support/Time.h"
#include "base/TimeConvert.h"
#include "support/VersionInfo.h"

namespace korvane::actions {
namespace {

// The extension is the text after the last dot: "a.tar.gz" gives "gz", and a name without a dot
// gives empty text.
std::u16string_view extensionOf(std::u16string_view fileName) {
  const auto dot = fileName.rfind(u'.');
  return dot == std::u16string_view::npos ? std::u16string_view() : fileName.substr(dot + 1);
}

int compareTimes(FileTime a, FileTime b) { return a < b ? -1 : (a > b ? 1 : 0); }

// The titles of the plan's columns; like the XML names of the six, they are not translated.
constexpr std::u16string_view kUserTitle = u"User";
constexpr std::u16string_view kHostTitle = u"Host";

// "2024-03-01T12:34:56.123456Z": the instant in UTC to the microsecond, as timeline tools read it.
std::u16string isoUtcText(FileTime time) {
  const SystemTime t = fileTimeToCalendar(time);
  // Ticks within the second divided by 10 give microseconds: 1234567 ticks become 123456.
  const unsigned micro = static_cast<unsigned>(time % kTicksPerSecond / 10);
  char text[64];
  std::snprintf(text, sizeof text, "%04u-%02u-%02uT%02u:%02u:%02u.%06uZ", t.year, t.month, t.day, t.hour, t.minute,
                t.second, micro);
  return fromAscii(text);
}

}  // namespace

FileTime timeFilterLowerLimit(FileTime now, std::int32_t value, std::int32_t unit) {
  // Units 1 to 4 are seconds, minutes, hours and days. Any other unit leaves the span at zero, so
  // the limit is now itself.
  std::int64_t unitSeconds = 0;
  switch (unit) {
    case 1: unitSeconds = 1; break;
    case 2: unitSeconds = 60; break;
    case 3: unitSeconds = 3600; break;
    case 4: unitSeconds = 86400; break;
    default: break;
  }
  const std::int64_t spanSeconds = static_cast<std::int64_t>(value) * unitSeconds;  // at most 2^31 days
  constexpr FileTime kTicks = 10000000;
  if (spanSeconds >= 0) {
    const auto span = static_cast<FileTime>(spanSeconds);
    // A span reaching back past tick 0 gives 0 instead of wrapping. Otherwise 3 days, which is
    // 259200 seconds, gives now - 2592000000000.
    return span >= now / kTicks ? 0 : now - span * kTicks;
  }
  // A negative value puts the limit in the future, clamped to the largest FileTime when the
  // addition would overflow.
  const auto ahead = static_cast<FileTime>(-spanSeconds);
  const FileTime room = std::numeric_limits<FileTime>::max() - now;
  return ahead > room / kTicks ? std::numeric_limits<FileTime>::max() : now + ahead * kTicks;
}

ActionTable::ActionTable(config::Settings& settings)
    : ReportTable(makeRowBlock(), kDefaultSort),
      rows_(static_cast<listview::RowBlock<ActionRow>&>(rowStorage())),
      settings_(settings) {
  pool_.setCharacterStep(64 * 1024);
  resetColumns();
}

// This must create RowBlock<ActionRow>, because the constructor casts the base's storage to that
// type.
std::unique_ptr<listview::RowStore> ActionTable::makeRowBlock() {
  return std::make_unique<listview::RowBlock<ActionRow>>();
}

void ActionTable::setCollectionPlan(CollectionPlan plan) {
  plan_ = std::move(plan);
  // The user column, when present, is column 6. The host column follows it at 7, or takes 6 alone.
  // A value of -1 means the column is absent, and resetColumns rebuilds the table to match.
  userColumn_ = plan_.userColumn ? 6 : -1;
  hostColumn_ = plan_.hostColumn ? (plan_.userColumn ? 7 : 6) : -1;
  resetColumns();
}

std::vector<listview::ColumnDefinition> ActionTable::columnTable() const {
  struct Column {
    int width, textWidth;
  };
  // Widths and text widths of the six fixed columns, in order.
  static constexpr Column kColumns[] = {{120, 20}, {150, 50}, {150, 50}, {250, 50}, {150, 50}, {120, 50}};
  std::vector<listview::ColumnDefinition> table;
  for (int c = 0; c < 6; ++c) {
    const int id = string_id::firstColumnTitle + c;
    // Each column carries its translated title and the built-in string of the same id, which stays
    // untranslated.
    table.push_back({std::u16string(translatedString(id)), std::u16string(translatedString(id | kBuiltInStringFlag)),
                     kColumns[c].width, kColumns[c].textWidth, true});
  }
  if (userColumn_ >= 0) table.push_back({std::u16string(kUserTitle), std::u16string(kUserTitle), 100, 30, true});
  if (hostColumn_ >= 0) table.push_back({std::u16string(kHostTitle), std::u16string(kHostTitle), 120, 30, true});
  return table;
}

void ActionTable::addItem(const ActionItem& item) {
  // With the filter on, only times strictly between the lower limit and now are kept, so future
  // times are dropped as well.
  if (config::isOn(settings_.lastTimeFilter)) {
    const FileTime current = now();
    const FileTime lower = timeFilterLowerLimit(current, settings_.lastTimeFilterValue, settings_.lastTimeFilterUnit);
    if (!(item.time > lower && item.time < current)) return;
  }
  ActionRow row;
  row.type = static_cast<std::int32_t>(item.type);
  row.time = item.time;
  row.pathIndex = pool_.add(item.path);
  // Empty more information takes no pool entry and is recorded as -1.
  row.moreInfoIndex = item.moreInfo.empty() ? -1 : pool_.add(item.moreInfo);
  // The indices set by beginPass, which are -1 outside any pass.
  row.userIndex = currentUser_;
  row.hostIndex = currentHost_;
  // Rows for run executables may have their more information replaced by version information.
  if (item.type == ActionType::RunExecutable) addVersionInformation(row, item.path);
  addRow(row);
}

void ActionTable::addVersionInformation(ActionRow& row, std::u16string_view path) {
  // Only "X:" paths on fixed drives are read. Their text becomes company, product, description and
  // version joined with ", ", cut to 4094 characters. If reading fails, the row keeps its own
  // text.
  if (path.size() < 2 || path[1] != u':') return;
  const std::u16string root{path[0], u':', u'\\'};
  if (platform::current().volumes->driveType(root) != platform::drive_type::fixed) return;
  VersionInfo info;
  if (!readVersionInfo(info, path)) return;
  const std::u16string text = info.companyName + u", " + info.productName + u", " + info.fileDescription + u", " +
                              info.fileVersion;
  row.moreInfoIndex = pool_.add(bounded(text, ActionItem::kMoreInfoCapacity));
}

void ActionTable::loadRows() {
  pool_.release();
  users_.clear();
  hosts_.clear();
  collect(plan_, config::isOn(settings_.readArchiveFiles), *this);
  // Cleared after collecting, so rows added outside a pass carry no user or host.
  currentUser_ = currentHost_ = -1;
  // A quick filter in use is applied again to the fresh rows.
  if (quickFilterInUse()) filterRows(settings_.quickFilter);
}

// Rows name their profile and host by index; a name is kept once.
void ActionTable::beginPass(const CollectionPass& pass) {
  currentUser_ = -1;
  if (!pass.user.empty()) {
    const auto found = std::find(users_.begin(), users_.end(), pass.user);
    // The index is taken before any push_back: a missing name gets the old size, which is the slot
    // it is about to fill. With two users known, a new one gets index 2.
    currentUser_ = static_cast<std::int32_t>(found - users_.begin());
    if (found == users_.end()) users_.push_back(pass.user);
  }
  currentHost_ = -1;
  if (!pass.host.empty()) {
    const auto found =
        std::find_if(hosts_.begin(), hosts_.end(), [&](const Host& host) { return host.name == pass.host; });
    currentHost_ = static_cast<std::int32_t>(found - hosts_.begin());
    if (found == hosts_.end()) hosts_.push_back({pass.host, nullptr});
    // The host's time service is set again on every pass that names it, replacing any earlier one.
    hosts_[static_cast<std::size_t>(currentHost_)].time = platform::current().time;
  }
}

// Column 0 is formatted into scratch, so the returned view points at storage the caller owns.
std::u16string_view ActionTable::getText(const listview::ReportRow& base, int column, std::u16string& scratch) const {
  const auto& row = static_cast<const ActionRow&>(base);
  const std::u16string_view path = pool_.getOrEmpty(row.pathIndex);
  switch (column) {
    case 0:
      scratch = timeTextOf(row);
      return scratch;
    case 1: return actionDescription(row.type);
    case 2: return fileNamePart(path);
    case 3: return path;
    case 4: return pool_.getOrEmpty(row.moreInfoIndex);
    case 5: return extensionOf(fileNamePart(path));
    default: break;
  }
  // The optional columns are matched after the fixed ones. The column >= 0 test means an absent
  // column (-1) never matches.
  if (column >= 0 && column == userColumn_) return userOf(row);
  if (column >= 0 && column == hostColumn_) return hostOf(row);
  return {};
}

std::u16string_view ActionTable::userOf(const ActionRow& row) const {
  const auto index = static_cast<std::size_t>(row.userIndex);
  return row.userIndex >= 0 && index < users_.size() ? std::u16string_view(users_[index]) : std::u16string_view();
}

std::u16string_view ActionTable::hostOf(const ActionRow& row) const {
  const auto index = static_cast<std::size_t>(row.hostIndex);
  return row.hostIndex >= 0 && index < hosts_.size() ? std::u16string_view(hosts_[index].name) : std::u16string_view();
}

// Local time is the row's own installation's: each host of a plan keeps its time zone.
std::u16string ActionTable::timeTextOf(const ActionRow& row) const {
  const bool gmt = config::isOn(settings_.showTimeInGMT);
  // With GMT on, or for a row without a known host, the default conversion is used. Otherwise the
  // host's own time zone is used when it has one.
  if (gmt || row.hostIndex < 0 || static_cast<std::size_t>(row.hostIndex) >= hosts_.size()) return timeText(row.time, gmt);
  const auto& zone = hosts_[static_cast<std::size_t>(row.hostIndex)].time;
  return zone ? timeText(row.time, false, *zone) : timeText(row.time, false);
}

std::vector<exporting::TimelineField> ActionTable::timelineFields() const {
  std::vector<exporting::TimelineField> fields;
  for (const char16_t* name : {u"message", u"datetime", u"timestamp_desc", u"action", u"filename", u"path", u"info",
                               u"extension"})
    fields.push_back({name, false});
  bool hosts = false;
  // The host field is added only when some pass names a host, while the user field follows the
  // plan's flag.
  for (const CollectionPass& pass : plan_.passes) hosts = hosts || !pass.host.empty();
  if (plan_.userColumn) fields.push_back({u"user", true});
  if (hosts) fields.push_back({u"host", true});
  return fields;
}

void ActionTable::timelineValues(const listview::ReportRow& base, std::vector<std::u16string>& values) const {
  const auto& row = static_cast<const ActionRow&>(base);
  const std::u16string_view description = actionDescription(row.type);
  const std::u16string_view path = pool_.getOrEmpty(row.pathIndex);
  const std::u16string_view info = pool_.getOrEmpty(row.moreInfoIndex);
  // The description with what the row is about: its path, and its more information after it.
  std::u16string message(description);
  // "Run .EXE file: C:\a.exe (info)" has both parts. Without a path, the info follows the colon.
  // With neither, the description stands alone.
  if (!path.empty() || !info.empty()) message += u": ";
  message += path.empty() ? info : path;
  if (!path.empty() && !info.empty()) message += u" (" + std::u16string(info) + u")";

  values.clear();
  values.push_back(std::move(message));
  values.push_back(isoUtcText(row.time));
  values.emplace_back(timeMeaning(row.type));
  values.emplace_back(description);
  values.emplace_back(fileNamePart(path));
  values.emplace_back(path);
  values.emplace_back(info);
  values.emplace_back(extensionOf(fileNamePart(path)));
  if (plan_.userColumn) values.emplace_back(userOf(row));
  values.emplace_back(hostOf(row));  // dropped when no pass names a host
}

int ActionTable::compare(const listview::ReportRow& a, const listview::ReportRow& b, int column) const {
  const auto& x = static_cast<const ActionRow&>(a);
  const auto& y = static_cast<const ActionRow&>(b);
  // Column 0 orders by time, and column 1 orders rows of one type by time. Everything else returns
  // kCompareTexts instead of an order.
  if (column == 0 || (column == 1 && x.type == y.type)) return compareTimes(x.time, y.time);
  return kCompareTexts;
}

bool ActionTable::sortValues(int column, std::span<listview::SortValue> values) const {
  // Keys are filled only for as many rows as both the span and the block hold.
  const std::size_t count = std::min(values.size(), rows_.count());
  if (column == 0) {
    for (std::size_t i = 0; i < count; ++i) values[i] = {rows_.row(i).time, 0};
    return true;
  }
  // Columns other than 0 and 1 have no precomputed keys.
  if (column != 1) return false;
  // Rows of one type compare by time, rows of two types by their descriptions: each type
  // present gets its description's rank. (Two types whose descriptions are equal share a
  // rank and compare by time, where compare would call them equal whatever their times.)
  std::vector<std::int32_t> types;
  std::int32_t last = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::int32_t type = rows_.row(i).type;
    // Runs of equal types skip the linear search, which stays cheap because only the types present
    // are kept.
    if (i > 0 && type == last) continue;
    last = type;
    if (std::find(types.begin(), types.end(), type) == types.end()) types.push_back(type);
  }
  std::sort(types.begin(), types.end(), [](std::int32_t a, std::int32_t b) {
    return compareNoCase(actionDescription(a), actionDescription(b)) < 0;
  });
  std::vector<std::uint64_t> ranks(types.size(), 0);
  // Equal neighbours in the sorted list share a rank: the descriptions "A", "B", "B" get the ranks
  // 0, 1, 1.
  for (std::size_t t = 1; t < types.size(); ++t)
    ranks[t] = ranks[t - 1] + (compareNoCase(actionDescription(types[t - 1]), actionDescription(types[t])) != 0 ? 1 : 0);
  std::size_t at = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const ActionRow& row = rows_.row(i);
    // The position found for the previous row is reused while the type stays the same.
    if (types[at] != row.type) at = static_cast<std::size_t>(std::find(types.begin(), types.end(), row.type) - types.begin());
    // A key orders by rank first and by time within a rank.
    values[i] = {ranks[at], row.time};
  }
  return true;
}

std::u16string ActionTable::progressFormat() const { return std::u16string(translatedString(string_id::loadingProgress)); }

std::u16string ActionTable::title() const { return std::u16string(translatedString(kTitleStringId)); }

std::u16string ActionTable::xmlRootName() const {
  return std::u16string(translatedString(kTitleStringId | kBuiltInStringFlag));
}

bool ActionTable::writeHtmlHeader(exporting::ExportOutput& out, exporting::ExportFormat format) const {
  const Localisation& language = localisation();
  std::u16string meta;
  // The meta tag is written only when the language names a character set.
  if (!language.charset().empty())
    meta = u"<meta http-equiv='content-type' content='text/html;charset=" + language.charset() + u"'>";
  const std::u16string_view rightToLeft = language.rightToLeft() ? u"<table dir=\"rtl\"><tr><td>\r\n" : u"";
  out.writeText(u"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 3.2 Final//EN\">\r\n");
  const std::u16string heading = title();
  exporting::writeHtmlPageHead(out, heading, meta, rightToLeft);
  out.writeText(u"<br><h4>" + std::u16string(translatedString(string_id::createdBy)) + u" <a href=\"" +
                std::u16string(kProductWebAddress) + u"\" target=\"newwin\">Korvane</a></h4><p>");
  // The horizontal format opens its table here, and writeHtmlFooter closes it.
  if (format == exporting::ExportFormat::HtmlHorizontal) writeHtmlTableHead(out);
  // Returns false if any write to the output failed.
  return !out.failed();
}

bool ActionTable::writeHtmlFooter(exporting::ExportOutput& out, exporting::ExportFormat format) const {
  std::u16string end;
  if (format == exporting::ExportFormat::HtmlHorizontal) end += u"</table>\r\n";
  // This closes the right-to-left wrapper table that the header opened.
  if (localisation().rightToLeft()) end += u"</table>";
  end += u"\r\n</body></html>";
  return out.writeText(end);
}

}  // namespace korvane::actions
