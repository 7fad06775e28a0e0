/*
 * Inserts course rows and library items straight through the state's database pool. Each add
 * builds one INSERT with its fields and hands it to insert, which acquires a connection, prepares,
 * binds and runs the statement. Any failed step becomes a std::runtime_error carrying the
 * database's text. add_media stores its row through db::insert_media and then writes the bytes to
 * a file under the data folder.
 */
#include "support/course_rows.h"

#include <fstream>
#include <stdexcept>

#include "db/media_queries.h"

namespace lumora::testing {

namespace {

void check(const Status& status) {
  if (!status) throw std::runtime_error(status.error());
}

// Texts bind as views: a std::string fits both the view and the optional overload.
std::string_view bindable(const std::string& text) { return text; }
// Every other value, optionals included, is bound as it is.
template <class Value>
const Value& bindable(const Value& value) {
  return value;
}

}  // namespace

// Each call acquires its own connection from the pool and binds the values, in order, to the
// placeholders of sql.
template <class... Values>
void CourseRows::insert(std::string_view sql, const Values&... values) {
  auto connection = state_.db->acquire();
  if (!connection) throw std::runtime_error(connection.error());
  auto statement = (*connection)->prepare(sql);
  if (!statement) throw std::runtime_error(statement.error());
  statement->bind_all(bindable(values)...);
  check(statement->run());
}

void CourseRows::add(const Project& p) {
  insert("INSERT INTO projects (id, name, created_at, updated_at, metadata, h5p_settings) VALUES (?,?,?,?,?,?)", p.id,
         p.name, p.created_at, p.updated_at, p.metadata, p.h5p_settings);
}

void CourseRows::add(const Page& p) {
  insert("INSERT INTO pages (id, project_id, title, position, ref, cover_image, settings) VALUES (?,?,?,?,?,?,?)",
         p.id, p.project_id, p.title, p.position, p.ref, p.cover_image, p.settings);
}

void CourseRows::add(const Subsection& s) {
  insert("INSERT INTO subsections (id, page_id, title, position, ref, settings) VALUES (?,?,?,?,?,?)", s.id,
         s.page_id, s.title, s.position, s.ref, s.settings);
}

void CourseRows::add(const Block& b) {
  insert(
      "INSERT INTO blocks (id, page_id, subsection_id, parent_id, slot, component_key, position, ref, props, "
      "progression, xapi_override, animation) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)",
      b.id, b.page_id, b.subsection_id, b.parent_id, b.slot, b.component_key, b.position, b.ref, b.props,
      b.progression, b.xapi_override, b.animation);
}

void CourseRows::add_media(const std::string& id, const std::string& kind, const std::string& mime_type,
                           const std::optional<std::string>& bytes, const std::string& filename) {
  MediaItem item;
  item.id = id;
  item.kind = kind;
  item.filename = filename;
  item.mime_type = mime_type;
  // Without bytes the row records size 0; the hash is a fixed text derived from the id, not
  // computed from the bytes.
  item.size_bytes = bytes ? static_cast<std::int64_t>(bytes->size()) : 0;
  item.content_hash = "hash-of-" + id;
  check(db::insert_media(*state_.db, item));
  // The row is stored first, so a failed insert throws before any file exists; for example, id
  // "m1" is written to <data_dir>/media/m1.
  if (!bytes) return;
  const auto media_dir = state_.data_dir / "media";
  std::filesystem::create_directories(media_dir);
  std::ofstream(media_dir / id, std::ios::binary) << *bytes;
}

}  // namespace lumora::testing
