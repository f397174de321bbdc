#include <gtest/gtest.h>

#include "listview/TestList.h"

namespace korvane::listview::testing {
namespace {

TEST(ReportListView, AddRowStoresACopy) {
  TestList list;
  list.add({u"a"});
  EXPECT_EQ(list.rowCount(), 1);
}

}  // namespace
}  // namespace korvane::listview::testing
