// Compiled by the test compile_checks.swapped_insert_columns, as it is and with SWAPPED
// defined: a whole-row INSERT whose column list has two columns in each other's place must
// not compile, as the check beside every statement that writes rows promises.

#include <string_view>

#include "db/schema_batch.h"

namespace {

#ifdef SWAPPED
constexpr std::string_view kInsertPage =
    "INSERT INTO pages (id, project_id, position, title, ref, cover_image, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?)";
#else
constexpr std::string_view kInsertPage =
    "INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?, ?)";
#endif
static_assert(lumora::db::statement_fits_schema(kInsertPage), "the INSERT lists the columns in the table's order");

}  // namespace
