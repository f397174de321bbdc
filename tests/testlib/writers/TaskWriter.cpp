/*
 * Produces a scheduled task in two forms. taskXmlText builds the task XML through XmlLines, whose
 * depth adds two spaces of indentation per open element and whose lines end in CRLF. writeTaskXml
 * prefixes that text with a byte-order mark. dynamicInfo packs a cache entry's times and status,
 * and addTaskCache stores it with the Tree and Tasks keys below TaskCache.
 */
#include "testlib/writers/TaskWriter.h"

#include "base/Text.h"

namespace korvane::testing {
namespace {

constexpr std::u16string_view kTaskCache = u"Microsoft\\Windows NT\\CurrentVersion\\Schedule\\TaskCache";

// Replaces &, <, > and " with entities; apostrophes pass unchanged.
std::u16string escaped(std::u16string_view text) {
  std::u16string out;
  for (const char16_t c : text) {
    switch (c) {
      case u'&': out += u"&amp;"; break;
      case u'<': out += u"&lt;"; break;
      case u'>': out += u"&gt;"; break;
      case u'"': out += u"&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

class XmlLines {
 public:
  void open(std::u16string_view tag) { openLine(u"<" + std::u16string(tag) + u">"); }
  void close(std::u16string_view tag) { closeLine(u"</" + std::u16string(tag) + u">"); }
  // openLine writes at the current depth and then indents what follows; closeLine drops the indent
  // first, so a closing tag lines up with its opening one.
  void openLine(std::u16string_view text) {
    line(text);
    ++depth_;
  }
  void closeLine(std::u16string_view text) {
    --depth_;
    line(text);
  }
  // Only the text is escaped; tag names go in as given.
  void element(std::u16string_view tag, std::u16string_view text) {
    line(u"<" + std::u16string(tag) + u">" + escaped(text) + u"</" + std::u16string(tag) + u">");
  }
  void line(std::u16string_view text) {
    text_.append(2 * depth_, u' ');
    text_ += text;
    text_ += u"\r\n";
  }
  std::u16string take() { return std::move(text_); }

 private:
  std::u16string text_;
  std::size_t depth_ = 0;
};

}  // namespace

// Kind stays Exec, the default; the working directory is left empty.
TaskAction TaskAction::exec(std::u16string command, std::u16string arguments) {
  TaskAction a;
  a.command = std::move(command);
  a.arguments = std::move(arguments);
  return a;
}

TaskAction TaskAction::comHandler(std::u16string classId, std::u16string data) {
  TaskAction a;
  a.kind = Kind::ComHandler;
  a.classId = std::move(classId);
  a.data = std::move(data);
  return a;
}

std::u16string taskXmlText(const ScheduledTask& task) {
  XmlLines x;
  x.line(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>");
  x.openLine(u"<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">");
  x.open(u"RegistrationInfo");
  x.element(u"Date", task.date);
  x.element(u"Author", task.author);
  // Description is written only when non-empty; Date, Author and URI always, even when empty.
  if (!task.description.empty()) x.element(u"Description", task.description);
  x.element(u"URI", task.uri);
  x.close(u"RegistrationInfo");
  // Triggers is always written, empty when neither trigger is set.
  x.open(u"Triggers");
  // A non-empty start boundary yields a calendar trigger repeating every 1 day.
  if (!task.startBoundary.empty()) {
    x.open(u"CalendarTrigger");
    x.element(u"StartBoundary", task.startBoundary);
    x.element(u"Enabled", u"true");
    x.open(u"ScheduleByDay");
    x.element(u"DaysInterval", u"1");
    x.close(u"ScheduleByDay");
    x.close(u"CalendarTrigger");
  }
  if (task.logonTrigger) {
    x.open(u"LogonTrigger");
    x.element(u"Enabled", u"true");
    x.close(u"LogonTrigger");
  }
  x.close(u"Triggers");
  x.open(u"Principals");
  x.openLine(u"<Principal id=\"Author\">");
  x.element(u"UserId", task.userId);
  x.element(u"RunLevel", u"LeastPrivilege");
  x.closeLine(u"</Principal>");
  x.close(u"Principals");
  x.open(u"Settings");
  // Apart from Enabled and Hidden, every setting is fixed.
  x.element(u"MultipleInstancesPolicy", u"IgnoreNew");
  x.element(u"DisallowStartIfOnBatteries", u"true");
  x.element(u"StopIfGoingOnBatteries", u"true");
  x.element(u"AllowHardTerminate", u"true");
  x.element(u"StartWhenAvailable", u"false");
  x.element(u"AllowStartOnDemand", u"true");
  x.element(u"Enabled", task.enabled ? u"true" : u"false");
  x.element(u"Hidden", task.hidden ? u"true" : u"false");
  x.element(u"ExecutionTimeLimit", u"PT72H");
  x.element(u"Priority", u"7");
  x.close(u"Settings");
  x.openLine(u"<Actions Context=\"Author\">");
  for (const TaskAction& action : task.actions) {
    if (action.kind == TaskAction::Kind::Exec) {
      x.open(u"Exec");
      x.element(u"Command", action.command);
      if (!action.arguments.empty()) x.element(u"Arguments", action.arguments);
      if (!action.workingDirectory.empty()) x.element(u"WorkingDirectory", action.workingDirectory);
      x.close(u"Exec");
    } else {
      x.open(u"ComHandler");
      x.element(u"ClassId", action.classId);
      // Data goes raw inside CDATA, without escaping.
      if (!action.data.empty()) x.line(u"<Data><![CDATA[" + action.data + u"]]></Data>");
      x.close(u"ComHandler");
    }
  }
  x.closeLine(u"</Actions>");
  x.closeLine(u"</Task>");
  return x.take();
}

Bytes writeTaskXml(const ScheduledTask& task) {
  ByteWriter out;
  // 0xFEFF goes first as a 16-bit value, the byte-order mark.
  out.u16(0xFEFF).utf16(taskXmlText(task));
  return out.take();
}

Bytes dynamicInfo(const TaskCacheEntry& entry) {
  ByteWriter out;
  // Version 3, registration time at 4, last run at 12, state at 20, result at 24: 28 bytes, or 36
  // with the last success time at 28 unless windows7Form.
  out.u32(3).u64(entry.registrationTime).u64(entry.lastRunTime).u32(entry.taskState).u32(entry.lastResult);
  if (!entry.windows7Form) out.u64(entry.lastSuccessTime);
  return out.take();
}

void addTaskCache(HiveWriter::Key& softwareRoot, const TaskCacheEntry& entry) {
  HiveWriter::Key& cache = softwareRoot.key(kTaskCache);
  const std::u16string id = fromUtf8(entry.id);
  std::u16string_view path = entry.path;
  // One leading backslash is dropped for the Tree key, so "\A\B\T" becomes "Tree\A\B\T" below
  // TaskCache; the Path and URI values keep the path as given.
  if (!path.empty() && path.front() == u'\\') path.remove_prefix(1);
  // Index is 3 in every entry; the Tree key names the task's identifier, which also names its
  // Tasks key.
  cache.key(u"Tree\\" + std::u16string(path)).string(u"Id", id).dword(u"Index", 3);
  cache.key(u"Tasks\\" + id)
      .string(u"Path", entry.path)
      .string(u"URI", entry.path)
      .value(u"DynamicInfo", 3 /* REG_BINARY */, dynamicInfo(entry));
}

}  // namespace korvane::testing
