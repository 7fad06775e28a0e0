/*
 * Checks that JsonObjectWriter appends fields to a caller's string in the order they are called.
 * An absent optional writes null, except omitted_when_absent, which drops the field. field opens a
 * nested value that a writer built on it closes.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/json_writer.h"

namespace lumora {
namespace {

TEST(JsonObjectWriter, KeepsTheOrderOfItsFieldsAndNestsObjects) {
  std::string out;
  {
    JsonObjectWriter w(out);
    // The invalid byte \xff comes out as the replacement character.
    w.text("z", "a \"quoted\"\n\xff")
        .optional_text("absent", std::nullopt)
        .omitted_when_absent("left_out", std::nullopt)
        .omitted_when_absent("kept", "k")
        .integer("n", -9007199254740993)
        .unsigned_integer("u", 18446744073709551615u)
        .optional_integer("none", std::nullopt)
        .optional_integer("some", 4294967295u)
        .boolean("b", false)
        .optional_boolean("maybe", std::nullopt);
    {
      JsonObjectWriter inner(w.field("inner"));
      inner.optional_boolean("yes", true);
      // A temporary writer on a field writes an empty object, {}.
      JsonObjectWriter(inner.field("empty"));
    }
    // field returns the target string, so raw JSON can be appended as the value.
    w.field("raw") += "[1,2]";
  }
  EXPECT_EQ(out,
            R"({"z":"a \"quoted\"\n�","absent":null,"kept":"k","n":-9007199254740993,"u":18446744073709551615,)"
            R"("none":null,"some":4294967295,"b":false,"maybe":null,"inner":{"yes":true,"empty":{}},"raw":[1,2]})");
}

}  // namespace
}  // namespace lumora
