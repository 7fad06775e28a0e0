#pragma once
// The four course records that carry rows through the whole back end, in their two JSON
// forms: read from a command's JSON argument and written as JSON for an answer (keys in
// declaration order, compact). Their rows are read in db/record_rows.h. Each record's
// fields are described once, in course/record_fields.h, and every form is made from that.
//
// JSON-text fields (metadata, h5pSettings, settings, props, progression, animation) hold
// the stored text; see course/json_text.h.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"
#include "util/json_writer.h"
#include "util/result.h"

namespace lumora {

struct Project {
  std::string id;
  std::string name;
  std::int64_t created_at = 0;  // whole seconds since the Unix epoch
  std::int64_t updated_at = 0;
  std::string metadata = "{}";
  std::string h5p_settings = "{}";
};

struct Page {
  std::string id;
  std::string project_id;
  std::string title;
  std::int64_t position = 0;
  std::optional<std::string> ref;
  std::optional<std::string> cover_image;
  std::string settings = "{}";
};

struct Subsection {
  std::string id;
  std::string page_id;
  std::string title;
  std::int64_t position = 0;
  std::optional<std::string> ref;
  std::string settings = "{}";
};

struct Block {
  std::string id;  // the empty text when the input had none
  std::string page_id;
  std::optional<std::string> subsection_id;
  std::optional<std::string> parent_id;
  std::optional<std::string> slot;
  std::string component_key;
  std::optional<std::string> ref;
  std::int64_t position = 0;
  std::string props = "{}";
  std::string progression = "{}";
  std::optional<std::string> xapi_override;
  std::string animation = "{}";
};

// JSON readers (object or array form); the error is the reader's text.
Result<Project> read_project(const json& value);
Result<Page> read_page(const json& value);
Result<Subsection> read_subsection(const json& value);
Result<Block> read_block(const json& value);

// JSON writers: append the record's object to `out` (record_json and records_json of
// util/json_writer.h write one or a list).
void write_record(std::string& out, const Project& project);
void write_record(std::string& out, const Page& page);
void write_record(std::string& out, const Subsection& subsection);
void write_record(std::string& out, const Block& block);

}  // namespace lumora
