#include "course/records.h"

#include "course/compact_json.h"
#include "course/record_reader.h"

namespace lumora {

// ---- JSON readers ----

Result<Project> read_project(const json& value) {
  Project p;
  RecordReader r(value, "Project", 6);
  r.text("id", p.id);
  r.text("name", p.name);
  r.int64("createdAt", p.created_at);
  r.int64("updatedAt", p.updated_at);
  r.json_text("metadata", p.metadata);
  r.json_text("h5pSettings", p.h5p_settings);
  LUMORA_CHECK(r.finish());
  return p;
}

Result<Page> read_page(const json& value) {
  Page p;
  RecordReader r(value, "Page", 7);
  r.text("id", p.id);
  r.text("projectId", p.project_id);
  r.text("title", p.title);
  r.int64("position", p.position);
  r.optional_text("ref", p.ref);
  r.optional_text("coverImage", p.cover_image);
  r.json_text("settings", p.settings);
  LUMORA_CHECK(r.finish());
  return p;
}

Result<Subsection> read_subsection(const json& value) {
  Subsection s;
  RecordReader r(value, "Subsection", 6);
  r.text("id", s.id);
  r.text("pageId", s.page_id);
  r.text("title", s.title);
  r.int64("position", s.position);
  r.optional_text("ref", s.ref);
  r.json_text("settings", s.settings);
  LUMORA_CHECK(r.finish());
  return s;
}

Result<Block> read_block(const json& value) {
  Block b;
  RecordReader r(value, "Block", 12);
  r.text_or("id", b.id, "");
  r.text("pageId", b.page_id);
  r.optional_text("subsectionId", b.subsection_id);
  r.optional_text("parentId", b.parent_id);
  r.optional_text("slot", b.slot);
  r.text("componentKey", b.component_key);
  r.optional_text("ref", b.ref);
  r.int64("position", b.position);
  r.json_text("props", b.props);
  r.json_text("progression", b.progression);
  r.optional_text("xapiOverride", b.xapi_override);
  r.json_text("animation", b.animation);
  LUMORA_CHECK(r.finish());
  return b;
}

// ---- JSON writers ----

namespace {

// Writes `{"k":v,...}` one field at a time; a field's comma comes with the field.
class ObjectWriter {
 public:
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  ~ObjectWriter() { out_ += '}'; }
  ObjectWriter(const ObjectWriter&) = delete;
  ObjectWriter& operator=(const ObjectWriter&) = delete;

  void text(std::string_view key, std::string_view value) {
    name(key);
    append_json_string(out_, value);
  }
  void optional_text(std::string_view key, const std::optional<std::string>& value) {
    name(key);
    if (value) {
      append_json_string(out_, *value);
    } else {
      out_ += "null";
    }
  }
  // `ref`: left out entirely when absent.
  void omitted_when_absent(std::string_view key, const std::optional<std::string>& value) {
    if (value) text(key, *value);
  }
  void integer(std::string_view key, std::int64_t value) {
    name(key);
    out_ += std::to_string(value);
  }
  void json_text(std::string_view key, std::string_view stored) {
    name(key);
    append_json_text_value(out_, stored);
  }

 private:
  void name(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;  // keys are fixed ASCII names
    out_ += "\":";
  }
  std::string& out_;
  bool first_ = true;
};

}  // namespace

void write_record(std::string& out, const Project& p) {
  ObjectWriter w(out);
  w.text("id", p.id);
  w.text("name", p.name);
  w.integer("createdAt", p.created_at);
  w.integer("updatedAt", p.updated_at);
  w.json_text("metadata", p.metadata);
  w.json_text("h5pSettings", p.h5p_settings);
}

void write_record(std::string& out, const Page& p) {
  ObjectWriter w(out);
  w.text("id", p.id);
  w.text("projectId", p.project_id);
  w.text("title", p.title);
  w.integer("position", p.position);
  w.omitted_when_absent("ref", p.ref);
  w.optional_text("coverImage", p.cover_image);
  w.json_text("settings", p.settings);
}

void write_record(std::string& out, const Subsection& s) {
  ObjectWriter w(out);
  w.text("id", s.id);
  w.text("pageId", s.page_id);
  w.text("title", s.title);
  w.integer("position", s.position);
  w.omitted_when_absent("ref", s.ref);
  w.json_text("settings", s.settings);
}

void write_record(std::string& out, const Block& b) {
  ObjectWriter w(out);
  w.text("id", b.id);
  w.text("pageId", b.page_id);
  w.optional_text("subsectionId", b.subsection_id);
  w.optional_text("parentId", b.parent_id);
  w.optional_text("slot", b.slot);
  w.text("componentKey", b.component_key);
  w.omitted_when_absent("ref", b.ref);
  w.integer("position", b.position);
  w.json_text("props", b.props);
  w.json_text("progression", b.progression);
  w.optional_text("xapiOverride", b.xapi_override);
  w.json_text("animation", b.animation);
}

}  // namespace lumora
