/*
 * Fails the build unless each stored record's field table gives its columns in its table's order
 * in the schema batch, which is the order bind_row_columns binds INSERT values in.
 */
#include "db/record_binds.h"

#include "db/schema_batch.h"

namespace lumora::db {

static_assert(columns_follow_table<Project>(kSchemaBatch, "projects") &&
              columns_follow_table<Page>(kSchemaBatch, "pages") &&
              columns_follow_table<Subsection>(kSchemaBatch, "subsections") &&
              columns_follow_table<Block>(kSchemaBatch, "blocks") &&
              columns_follow_table<MediaItem>(kSchemaBatch, "media"),
              "each stored record's column places are its table's column order");

}  // namespace lumora::db
