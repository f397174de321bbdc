#include "formats/task/TaskDefinition.h"

#include <string_view>
#include <unordered_map>
#include <vector>

#include "formats/task/XmlScanner.h"
#include "formats/task/XmlText.h"

namespace korvane::formats::task {
namespace {

// Follows the open elements and collects the actions under /Task/Actions.
class TaskHandler final : public XmlHandler {
 public:
  explicit TaskHandler(TaskDefinition& task) : task_(task) {}

  bool sawTaskRoot() const { return sawTaskRoot_; }

  void startElement(std::u16string_view name) override {
    if (open_.empty() && name == u"Task") sawTaskRoot_ = true;
    open_.emplace_back(name);
    ++openCount_[open_.back()];
    if (!inTask() || open_.size() != 3 || open_[1] != u"Actions") return;
    if (name == u"Exec") task_.actions.push_back({action_type::exec, {}, {}});
    else if (name == u"ComHandler") task_.actions.push_back({action_type::comHandler, {}, {}});
    else if (name == u"SendEmail") task_.actions.push_back({action_type::sendEmail, {}, {}});
    else if (name == u"ShowMessage") task_.actions.push_back({action_type::showMessage, {}, {}});
  }

  void endElement(std::u16string_view name) override {
    // Close the innermost open element of that name and whatever was left open inside it; an end
    // tag of no open element is ignored. The counts keep stray end tags from costing a search
    // of the whole stack each.
    const auto count = openCount_.find(std::u16string(name));
    if (count == openCount_.end() || count->second == 0) return;
    while (!open_.empty()) {
      const bool match = open_.back() == name;
      --openCount_[open_.back()];
      open_.pop_back();
      if (match) return;
    }
  }

  void text(std::u16string_view text) override {
    if (!inTask()) return;
    if (std::u16string* field = currentField()) field->append(text);
    if (open_.size() == 3 && open_[1] == u"Settings" && open_[2] == u"Hidden") hiddenText_.append(text);
  }

  // The fields lose the white space around them (indentation of hand-written files).
  void finish() {
    for (auto& action : task_.actions) {
      action.command = std::u16string(trimmed(action.command));
      action.classId = std::u16string(trimmed(action.classId));
    }
    task_.hidden = trimmed(hiddenText_) == u"true";
  }

 private:
  bool inTask() const { return sawTaskRoot_ && !open_.empty() && open_[0] == u"Task"; }

  // The field of the last action that the innermost element fills: Task/Actions/Exec/Command or
  // Task/Actions/ComHandler/ClassId.
  std::u16string* currentField() {
    if (open_.size() != 4 || open_[1] != u"Actions" || task_.actions.empty()) return nullptr;
    TaskAction& action = task_.actions.back();
    if (action.type == action_type::exec && open_[2] == u"Exec" && open_[3] == u"Command") return &action.command;
    if (action.type == action_type::comHandler && open_[2] == u"ComHandler" && open_[3] == u"ClassId")
      return &action.classId;
    return nullptr;
  }

  static std::u16string_view trimmed(std::u16string_view text) {
    constexpr std::u16string_view spaces = u" \t\r\n";
    const auto first = text.find_first_not_of(spaces);
    if (first == std::u16string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(spaces) - first + 1);
  }

  TaskDefinition& task_;
  std::vector<std::u16string> open_;
  std::unordered_map<std::u16string, std::size_t> openCount_;
  std::u16string hiddenText_;
  bool sawTaskRoot_ = false;
};

}  // namespace

std::optional<TaskDefinition> readTaskDefinition(ByteView bytes, std::string* error) {
  const std::u16string document = decodeXmlText(bytes);
  TaskDefinition task;
  TaskHandler handler(task);
  task.complete = scanXml(document, handler);
  if (!handler.sawTaskRoot()) {
    if (error) *error = "not a task definition (no <Task> root element)";
    return std::nullopt;
  }
  handler.finish();
  return task;
}

}  // namespace korvane::formats::task
