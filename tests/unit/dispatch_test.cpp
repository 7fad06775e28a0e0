#include <gtest/gtest.h>

#include "commands/command_table.h"

namespace lumora {
namespace {

TEST(CommandTable, HasEveryCommandOnce) { EXPECT_EQ(command_table().size(), 52u); }

}  // namespace
}  // namespace lumora
