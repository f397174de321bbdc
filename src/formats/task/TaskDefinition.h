#pragma once
// A Task Scheduler 2.0 task as the scheduler stores it in Windows\System32\Tasks: an XML document
// whose root is <Task>. What the program needs of it are its actions, in document order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "formats/common/ByteView.h"

namespace korvane::formats::task {

// TASK_ACTION_TYPE.
namespace action_type {
inline constexpr std::uint32_t exec = 0;
inline constexpr std::uint32_t comHandler = 5;
inline constexpr std::uint32_t sendEmail = 6;
inline constexpr std::uint32_t showMessage = 7;
}  // namespace action_type

struct TaskAction {
  std::uint32_t type = action_type::exec;
  // <Exec><Command> and <ComHandler><ClassId> ("{...}"), entities decoded, the white space
  // around them dropped; environment variables are not expanded.
  std::u16string command;
  std::u16string classId;
};

struct TaskDefinition {
  std::vector<TaskAction> actions;
  bool hidden = false;  // <Settings><Hidden>true</Hidden>
  bool complete = true;  // false when the document ends inside markup
};

// Reads a task file (UTF-16 with a byte-order mark, or UTF-8). Nothing, with `error` set, when
// the document has no <Task> root element.
std::optional<TaskDefinition> readTaskDefinition(ByteView bytes, std::string* error = nullptr);

}  // namespace korvane::formats::task
