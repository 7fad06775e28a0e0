#include "db/project_import.h"

#include <string>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "db/block_tree.h"
#include "db/record_binds.h"
#include "db/schema_batch.h"

namespace lumora::db {

namespace {

constexpr std::string_view kInsertProject =
    "INSERT OR REPLACE INTO projects\n"
    "                (id, name, created_at, updated_at, metadata, h5p_settings)\n"
    "             VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertPage =
    "INSERT OR REPLACE INTO pages\n"
    "                    (id, project_id, title, position, ref, cover_image, settings)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertSubsection =
    "INSERT OR REPLACE INTO subsections\n"
    "                    (id, page_id, title, position, ref, settings)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?)";
constexpr std::string_view kInsertBlock =
    "INSERT OR REPLACE INTO blocks\n"
    "                    (id, page_id, subsection_id, parent_id, slot, component_key,\n"
    "                     position, ref, props, progression, xapi_override, animation)\n"
    "                 VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
static_assert(kInsertProject.size() == 145 && kInsertPage.size() == 156 && kInsertSubsection.size() == 143 &&
              kInsertBlock.size() == 253);
static_assert(statement_fits_schema(kInsertProject) && statement_fits_schema(kInsertPage) &&
              statement_fits_schema(kInsertSubsection) && statement_fits_schema(kInsertBlock));

struct RowKind {
  std::string_view noun;
  std::string_view replace_sql;
  std::string_view exists_sql;
};

constexpr RowKind kPages{"page", kInsertPage, "SELECT 1 FROM pages WHERE id = ?"};
constexpr RowKind kSubsections{"subsection", kInsertSubsection, "SELECT 1 FROM subsections WHERE id = ?"};
constexpr RowKind kBlocks{"block", kInsertBlock, "SELECT 1 FROM blocks WHERE id = ?"};

// The same statement without OR REPLACE: for an id's first row in this import, which must
// not exist yet. (SQLite runs a plain INSERT several times faster than INSERT OR REPLACE
// on these tables, and the unique key refuses a row of another project on the spot.)
std::string plain_insert(std::string_view replace_sql) {
  constexpr std::string_view kReplacing = "INSERT OR REPLACE";
  return "INSERT" + std::string(replace_sql.substr(kReplacing.size()));
}

// Writes the rows of one table. An id's first row goes in with a plain INSERT; when that
// fails because the id exists, the row belongs to another project and the import is
// refused. Later rows with the same id replace the earlier ones, as INSERT OR REPLACE does.
template <class Record>
class RowWriter {
 public:
  static Result<RowWriter> prepare(Connection& connection, const RowKind& kind) {
    LUMORA_TRY(auto first, connection.prepare(plain_insert(kind.replace_sql)));
    LUMORA_TRY(auto repeat, connection.prepare(kind.replace_sql));
    LUMORA_TRY(auto exists, connection.prepare(kind.exists_sql));
    return RowWriter(kind.noun, std::move(first), std::move(repeat), std::move(exists));
  }

  Status write(const Record& record) {
    if (written_.contains(record.id)) {
      bind_row_columns(repeat_, record);
      return repeat_.run();
    }
    bind_row_columns(first_, record);
    if (auto inserted = first_.run(); !inserted) {
      LUMORA_TRY(const bool taken, exists(record.id));
      if (taken)
        return fail(fmt::format("Cannot import this project: {} \"{}\" already belongs to another project.", noun_,
                                record.id));
      return inserted;
    }
    written_.insert(record.id);
    return {};
  }

 private:
  RowWriter(std::string_view noun, Statement first, Statement repeat, Statement exists)
      : noun_(noun), first_(std::move(first)), repeat_(std::move(repeat)), exists_(std::move(exists)) {}

  Result<bool> exists(std::string_view id) {
    exists_.bind(1, id);
    LUMORA_TRY(const bool found, exists_.step());
    exists_.reset();
    return found;
  }

  std::string_view noun_;
  Statement first_;
  Statement repeat_;
  Statement exists_;
  std::unordered_set<std::string> written_;
};

template <class Record>
Status write_all(Connection& connection, const RowKind& kind, const std::vector<Record>& records) {
  LUMORA_TRY(auto writer, RowWriter<Record>::prepare(connection, kind));
  for (const auto& record : records) LUMORA_CHECK(writer.write(record));
  return {};
}

Status write_blocks(Connection& connection, const std::vector<Block>& blocks) {
  LUMORA_TRY(auto writer, RowWriter<Block>::prepare(connection, kBlocks));
  for (const auto& block : blocks) {
    if (!block.parent_id) LUMORA_CHECK(writer.write(block));
  }
  for (const auto& block : blocks) {
    if (!block.parent_id) continue;
    LUMORA_CHECK(writer.write(block));
    LUMORA_CHECK(check_parent_keeps_tree(connection, block.id, block.parent_id));
  }
  return {};
}

}  // namespace

Status import_project_rows(Pool& pool, const ProjectImport& import) {
  LUMORA_TRY(auto connection, pool.acquire());
  LUMORA_TRY(auto transaction, Transaction::begin(*connection));
  LUMORA_TRY(auto project, connection->prepare(kInsertProject));
  bind_row_columns(project, import.project);
  LUMORA_CHECK(project.run());
  LUMORA_CHECK(write_all(*connection, kPages, import.pages));
  LUMORA_CHECK(write_all(*connection, kSubsections, import.subsections));
  LUMORA_CHECK(write_blocks(*connection, import.blocks));
  return transaction.commit();
}

}  // namespace lumora::db
