/*
 * Tests how built packages and exports are named. slugify keeps letters, digits and underscores of
 * any script and turns every other character into one hyphen. package_file_name joins the slug, a
 * UTC build stamp and an extension chosen by format. export_extension and export_filter_label pick
 * the save dialog's extension and filter from a suggested name.
 */
#include <gtest/gtest.h>

#include "build/export_name.h"
#include "build/package_file.h"
#include "build/slug.h"

namespace lumora {
namespace {

// Each replaced character gives exactly one hyphen, with no trimming or collapsing. "../../etc"
// replaces six characters and yields six hyphens, and a flag made of two code points yields two.
TEST(Slug, KeepsLettersAndDigitsOfEveryScriptAndHyphensTheRest) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"My Course: Intro", "My-Course--Intro"},
      {"Café_Über_2024", "Café_Über_2024"},
      {"a/b\\c", "a-b-c"},
      {"../../etc", "------etc"},
      {"", ""},
      {"  trim? no ", "--trim--no-"},
      {"Ελληνικά Μάθημα", "Ελληνικά-Μάθημα"},
      {"日本語のコース", "日本語のコース"},
      {"курс №1", "курс--1"},
      {"دورة ١٢", "دورة-١٢"},
      {"Ⅻ ½ x²", "Ⅻ-½-x²"},           // letter number, other numbers
      {"Fun 😀 course", "Fun---course"},  // an emoji is one character
      {"🇩🇪", "--"},                      // a flag is two
      {"a\xff" "b", "a-b"},               // undecodable bytes are not letters
      {"tab\there\nnew", "tab-here-new"},
  };
  for (const auto& [name, slug] : cases) EXPECT_EQ(slugify(name), slug) << name;
}

TEST(PackageFileName, IsSlugStampAndFormatExtension) {
  // 2024-03-05 07:08:09 UTC
  const auto built_at = std::chrono::system_clock::time_point(std::chrono::seconds(1709622489));
  // The stamp is YYYYMMDD-HHMMSS in UTC, placed after a hyphen. "scorm" gives .zip, while anything
  // else, including "SCORM", gives .h5p. An empty name leaves the stamp's hyphen leading.
  EXPECT_EQ(package_file_name("My Course: Intro", "h5p", built_at), "My-Course--Intro-20240305-070809.h5p");
  EXPECT_EQ(package_file_name("My Course: Intro", "scorm", built_at), "My-Course--Intro-20240305-070809.zip");
  EXPECT_EQ(package_file_name("x", "SCORM", built_at), "x-20240305-070809.h5p");
  EXPECT_EQ(package_file_name("", "h5p", built_at), "-20240305-070809.h5p");
}

TEST(ExportName, ExtensionAndFilterLabelOfTheSuggestedName) {
  struct Case {
    std::string name, extension, label;
  };
  const std::vector<Case> cases = {
      {"course.h5p", "h5p", "H5P package"},      {"course.H5P", "H5P", "Course archive"},
      {"course.zip", "zip", "Course archive"},   {"course", "zip", "Course archive"},
      {".h5p", "zip", "Course archive"},         {"course.", "", "Course archive"},
      {"a.b.h5p", "h5p", "H5P package"},         {"dir.x/course", "zip", "Course archive"},
      {"dir/course.h5p/", "h5p", "H5P package"}, {"dir/course.h5p/.", "h5p", "H5P package"},
      {"..", "zip", "Course archive"},           {"", "zip", "Course archive"},
      {"/", "zip", "Course archive"},
  };
  // The extension comes from the last path part, after trailing slashes and "." parts are dropped.
  // No extension, or only a leading dot as in ".h5p", gives "zip", and a name ending in a dot
  // gives "". Only a lower-case "h5p" labels the filter as an H5P package.
  for (const auto& c : cases) {
    EXPECT_EQ(export_extension(c.name), c.extension) << c.name;
    EXPECT_EQ(export_filter_label(export_extension(c.name)), c.label) << c.name;
  }
}

}  // namespace
}  // namespace lumora
