/*
 * Checks confine_path, which maps a target to a path inside a root folder or returns an error
 * text. The test builds a temporary tree: a media root with a subfolder and a file, a sibling
 * folder whose name shares the root's prefix, a link from the root to that sibling, a dangling
 * link, and a file in the working folder. Each case gives a root and a target with the expected
 * path, kPathNotUsable, kPathOutside or an operating system error. The working folder is switched
 * to the temporary base for the cases and restored afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>

#include "media/confine_path.h"
#include "support/test_env.h"
#include "util/os_error.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

TEST(ConfinePath, AnswersEachTarget) {
  testing::TempDir dir;
  // Expected paths are built from the canonical base, so they compare equal to results with any
  // links in the temporary folder resolved.
  const fs::path base = fs::canonical(dir.path());
  const fs::path root = base / "media";
  fs::create_directories(root / "sub");
  fs::create_directories(base / "media2");
  std::ofstream(root / "item") << "x";
  std::ofstream(base / "media2" / "other") << "y";
  fs::create_symlink(base / "media2", root / "link-out");
  fs::create_symlink(base / "nowhere", root / "dangling");
  std::ofstream(base / "cwd-file") << "z";
  const fs::path old_cwd = fs::current_path();
  // Relative targets in the cases are met with the base as the working folder, which holds
  // cwd-file.
  fs::current_path(base);

  const std::string outside(kPathOutside);
  struct Case {
    std::string_view name;
    fs::path root;
    fs::path target;
    std::string expected;  // a path, or an error text
  } cases[] = {
      {"empty target", root, "", std::string(kPathNotUsable)},
      {"empty target, missing root", base / "missing", "", std::string(kPathNotUsable)},
      {"missing root", base / "missing", "media-1", os_error_text(ENOENT)},
      {"media id, no file yet", root, "media-1", (root / "media-1").string()},
      {"media id under the root, file exists", root, root / "item", (root / "item").string()},
      {"the root itself", root, root, root.string()},
      {"new file in a subfolder", root, root / "sub" / "new", (root / "sub" / "new").string()},
      {"new file in a missing folder", root, root / "nope" / "new", outside},
      {"new name with a trailing separator", root, root / "sub" / "new/", (root / "sub" / "new").string()},
      {"new name with a trailing dot", root, root / "new" / ".", (root / "new").string()},
      {"dangling link with a trailing separator", root, root / "dangling/", outside},
      {"dot-dot", root, "..", outside},
      {"dot-dot inside the root", root, root / "sub" / ".." / ".." / "media2" / "other", outside},
      {"sibling sharing the prefix", root, base / "media2" / "other", outside},
      {"new file in the sibling", root, base / "media2" / "new", outside},
      {"link out of the root", root, root / "link-out", outside},
      {"file under a linked folder", root, root / "link-out" / "other", outside},
      {"dangling link", root, root / "dangling", outside},
      {"single component naming a file in the working folder", root, "cwd-file", outside},
  };
  for (const auto& c : cases) {
    const auto result = confine_path(c.root, c.target);
    EXPECT_EQ(result ? result->string() : result.error(), c.expected) << c.name;
  }
  // Restores the working folder for other tests. The last check confirms that the dangling link's
  // target was never created.
  fs::current_path(old_cwd);
  EXPECT_FALSE(fs::exists(base / "nowhere"));
}

}  // namespace
}  // namespace lumora
