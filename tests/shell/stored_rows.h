#pragma once
// What a program run left in its database, read back by the window tests.

#include <filesystem>
#include <string>
#include <vector>

namespace lumora::testing {

// Every row of `sql` over the database file `db`, each column as text ("NULL" for NULL); a
// database that cannot be opened or a statement that does not compile fails the test.
std::vector<std::vector<std::string>> rows(const std::filesystem::path& db, const char* sql);

}  // namespace lumora::testing
