// korvane-inspect task FILE: a Task Scheduler 2.0 task file (as in Windows\System32\Tasks): one
// line for the task, then one per action in the definition's order.

#include <cstdio>
#include <string>
#include <vector>

#include "Inspect.h"
#include "base/Text.h"
#include "formats/task/TaskDefinition.h"

namespace korvane::inspect {
namespace {

using namespace korvane::formats;

// Maps an action's numeric type to its type_name label. Any value outside the four known types
// becomes "other", and the raw number is still printed beside it.
const char* typeName(std::uint32_t type) {
  switch (type) {
    case task::action_type::exec: return "exec";
    case task::action_type::comHandler: return "com_handler";
    case task::action_type::sendEmail: return "send_email";
    case task::action_type::showMessage: return "show_message";
  }
  return "other";
}

// Takes exactly one path. Each failure (wrong argument count, unreadable file or unparsable
// definition) is reported on stderr and returns 1, so stdout carries only JSON lines.
int run(const std::vector<std::string>& args) {
  if (args.size() != 1) {
    std::fputs("usage: korvane-inspect task FILE\n", stderr);
    return 1;
  }
  const auto file = readFile(args[0]);
  if (!file) {
    std::fprintf(stderr, "korvane-inspect task: cannot open %s\n", args[0].c_str());
    return 1;
  }
  const std::vector<std::uint8_t>& bytes = *file;
  std::string error;
  const auto definition = task::readTaskDefinition(ByteView(bytes.data(), bytes.size()), &error);
  if (!definition) {
    std::fprintf(stderr, "korvane-inspect task: %s: %s\n", args[0].c_str(), error.c_str());
    return 1;
  }
  // The task record comes first, and its actions count matches the number of action lines printed
  // after it.
  std::printf("{\"record\":\"task\",\"file\":%s,\"actions\":%zu,\"hidden\":%s,\"complete\":%s}\n",
              jsonQuoted(args[0]).c_str(), definition->actions.size(), definition->hidden ? "true" : "false",
              definition->complete ? "true" : "false");
  // Indexes start at 0 and follow the definition's order.
  int index = 0;
  for (const auto& action : definition->actions) {
    std::string line = "{\"record\":\"action\",\"index\":" + std::to_string(index++) +
                       ",\"type\":" + std::to_string(action.type) + ",\"type_name\":\"" + typeName(action.type) + "\"";
    // Only exec actions carry a command, and only COM handler actions carry a class_id. Every
    // other type prints just type and type_name.
    if (action.type == task::action_type::exec) line += ",\"command\":" + jsonQuoted(toUtf8(action.command));
    if (action.type == task::action_type::comHandler) line += ",\"class_id\":" + jsonQuoted(toUtf8(action.classId));
    std::puts((line + "}").c_str());
  }
  return 0;
}

// Registers run under the name "task", with "task FILE" as its usage.
const Registration registration{Command{"task", "task FILE", run}};

}  // namespace
}  // namespace korvane::inspect
