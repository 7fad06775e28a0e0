/*
 * Checks the shell's permission layer from three sides: the grant table's shape, is_granted's
 * decision for command, window and origin triples, and origin_of, which turns a page address into
 * the origin string that is_granted is asked about. Most refused cases change one part of a
 * granted triple, so each shows which exact match the decision needs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/permissions.h"
#include "shell/uri_text.h"

namespace lumora::shell {
namespace {

TEST(Grant, TableIsSortedAndComplete) {
  const auto table = grant_table();
  EXPECT_EQ(table.size(), 102u);
  // adjacent_find with >= stops at the first pair that is not strictly increasing; reaching end
  // means the table is sorted with no duplicate identifiers.
  EXPECT_TRUE(std::ranges::adjacent_find(table, [](const GrantEntry& a, const GrantEntry& b) {
                return a.identifier >= b.identifier;
              }) == table.end());
  for (const auto& entry : table) {
    // Only "plugin:dialog|message" carries two records; every other entry must carry exactly one.
    const std::size_t expected = entry.identifier == "plugin:dialog|message" ? 2 : 1;
    EXPECT_EQ(entry.records.size(), expected) << entry.identifier;
  }
}

TEST(Grant, DecidesByCommandWindowAndOrigin) {
  struct Case {
    const char* identifier;
    const char* window;
    const char* origin;
    bool granted;
  };
  // Matching is exact: a changed letter case, a trailing space, an unlisted window, an empty
  // window, another scheme or a host that only starts or ends like the granted one is refused,
  // while "plugin:app|version" is granted from the app.localhost host.
  const Case cases[] = {
      {"plugin:window|maximize", "main", "lumora://localhost", true},
      {"plugin:window|minimize", "main", "lumora://localhost", true},
      {"plugin:window|close", "main", "lumora://localhost", true},
      {"plugin:window|start_dragging", "main", "lumora://localhost", true},
      {"plugin:dialog|open", "main", "lumora://localhost", true},
      {"plugin:dialog|save", "main", "lumora://localhost", true},
      {"plugin:dialog|message", "main", "lumora://localhost", true},
      {"plugin:app|version", "main", "lumora://app.localhost", true},
      // not granted
      {"plugin:sql|execute", "main", "lumora://localhost", false},
      {"plugin:sql|select", "main", "lumora://localhost", false},
      {"plugin:window|unmaximize", "main", "lumora://localhost", false},
      {"plugin:window|set_fullscreen", "main", "lumora://localhost", false},
      {"plugin:dialog|confirm", "main", "lumora://localhost", false},
      {"plugin:window|Maximize", "main", "lumora://localhost", false},
      {"plugin:window|maximize ", "main", "lumora://localhost", false},
      {"list_projects", "main", "lumora://localhost", false},
      // wrong window
      {"plugin:window|maximize", "settings", "lumora://localhost", false},
      {"plugin:window|maximize", "Main", "lumora://localhost", false},
      {"plugin:window|maximize", "", "lumora://localhost", false},
      // wrong origin
      {"plugin:window|maximize", "main", "https://example.com", false},
      {"plugin:window|maximize", "main", "null", false},
      {"plugin:window|maximize", "main", "", false},
      {"plugin:window|maximize", "main", "http://localhost", false},
      {"plugin:window|maximize", "main", "lumora://localhost.example.com", false},
      {"plugin:window|maximize", "main", "lumora://.localhost", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(is_granted(c.identifier, c.window, c.origin), c.granted)
        << c.identifier << " from window `" << c.window << "` at " << c.origin;
  }
  // The refusal text embeds the identifier as given.
  EXPECT_EQ(acl_refusal("plugin:sql|execute"), "Command plugin:sql|execute not allowed by ACL");
}

TEST(Grant, CallerOriginOfAPageAddress) {
  // The scheme is lowered, a port is kept, and path, query and fragment are dropped; an address
  // with user info, a scheme with no host, or an empty string gives the literal "null".
  const std::pair<const char*, const char*> cases[] = {
      {"lumora://localhost/index.html", "lumora://localhost"},
      {"LUMORA://localhost", "lumora://localhost"},
      {"https://example.com:8443/a?b#c", "https://example.com:8443"},
      {"https://user@example.com/", "null"},
      {"about:blank", "null"},
      {"data:text/html,<p>", "null"},
      {"", "null"},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

}  // namespace
}  // namespace lumora::shell
