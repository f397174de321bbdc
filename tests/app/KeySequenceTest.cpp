/*
 * Checks a key-sequence recognizer, the export-switch table and the /deleteregkey mode. One
 * KeySequence is fed keys with modifier flags, and step reports the key that completes the
 * sequence.
 */
#include "app/KeySequence.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/Program.h"

namespace korvane::app {
namespace {

// The defaults mean Ctrl and Shift held and Alt released, so a bare code such as {C} stands for
// Ctrl+Shift+C.
struct Key {
  std::uint32_t code;
  bool ctrl = true, shift = true, alt = false;
};

// One KeySequence sees every key, so its state carries across them; C,L,R,C,L,R gives 2.
int completions(const std::vector<Key>& keys) {
  KeySequence sequence;
  int count = 0;
  for (const auto& key : keys) count += sequence.step(key.code, key.ctrl, key.shift, key.alt) ? 1 : 0;
  return count;
}

TEST(KeySequence, OnlyCtrlShiftCLRCompletesIt) {
  constexpr std::uint32_t C = 0x43, L = 0x4C, R = 0x52, X = 0x58;
  EXPECT_EQ(completions({{C}, {L}, {R}}), 1);
  EXPECT_EQ(completions({{C}, {L}, {R}, {C}, {L}, {R}}), 2);
  EXPECT_EQ(completions({{C}, {L}, {R, true, true, true}}), 0);  // Alt+R
  EXPECT_EQ(completions({{C}, {X}, {L}, {R}}), 0);
  EXPECT_EQ(completions({{C}, {C}, {L}, {R}}), 0);  // a mismatch is not retried as the first key
  EXPECT_EQ(completions({{C}, {L, true, false}, {R}}), 0);
  EXPECT_EQ(toggledRowColourMode(0), 2000);
  EXPECT_EQ(toggledRowColourMode(2000), 0);
}

// Matching ignores case, and a switch that is not an export, such as /sort or /sjson, gives 0.
TEST(Program, ExportSwitchesAndTheirFormats) {
  EXPECT_EQ(exportFormatOfSwitch(u"/stext"), 1);
  EXPECT_EQ(exportFormatOfSwitch(u"/STAB"), 2);
  EXPECT_EQ(exportFormatOfSwitch(u"/stabular"), 3);
  EXPECT_EQ(exportFormatOfSwitch(u"/sxml"), 7);
  EXPECT_EQ(exportFormatOfSwitch(u"/SJsonL"), 8);
  EXPECT_EQ(exportFormatOfSwitch(u"/stimesketch"), 9);
  EXPECT_EQ(exportFormatOfSwitch(u"/sort"), 0);
  EXPECT_EQ(exportFormatOfSwitch(u"/sjson"), 0);
}

// The run ends with status 0 even though an export switch follows.
TEST(Program, DeleteRegKeyEndsTheRunBeforeAnyExport) {
  CommandLine line;
  line.parse(u"/deleteregkey /stext out.txt");
  EXPECT_EQ(runBeforeWindow(line), 0);
  line.parse(u"/stext");  // a lone export switch starts the window
  EXPECT_EQ(runBeforeWindow(line), std::nullopt);
}

}  // namespace
}  // namespace korvane::app
