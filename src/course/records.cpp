#include "course/records.h"

#include <optional>
#include <type_traits>

#include "course/compact_json.h"
#include "course/record_fields.h"
#include "course/record_reader.h"

namespace lumora {

namespace {

template <class Record>
Result<Record> read_fields(const json& value) {
  Record record;
  RecordReader reader(value, RecordFields<Record>::name, field_count<Record>);
  for_each_field<Record>([&](const auto& field) {
    auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      reader.int64(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      reader.optional_text(field.key, member);
    } else if (field.kind == FieldKind::json_text) {
      reader.json_text(field.key, member);
    } else if (field.kind == FieldKind::text_or_empty) {
      reader.text_or(field.key, member, "");
    } else {
      reader.text(field.key, member);
    }
  });
  LUMORA_CHECK(reader.finish());
  return record;
}

template <class Record>
void write_fields(std::string& out, const Record& record) {
  JsonObjectWriter writer(out);
  for_each_field<Record>([&](const auto& field) {
    const auto& member = record.*field.member;
    using Member = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Member, std::int64_t>) {
      writer.integer(field.key, member);
    } else if constexpr (std::is_same_v<Member, std::optional<std::string>>) {
      if (member) {
        append_json_string(writer.field(field.key), *member);
      } else if (field.kind != FieldKind::ref) {
        writer.field(field.key) += "null";
      }
    } else if (field.kind == FieldKind::json_text) {
      append_json_text_value(writer.field(field.key), member);
    } else {
      append_json_string(writer.field(field.key), member);
    }
  });
}

}  // namespace

Result<Project> read_project(const json& value) { return read_fields<Project>(value); }
Result<Page> read_page(const json& value) { return read_fields<Page>(value); }
Result<Subsection> read_subsection(const json& value) { return read_fields<Subsection>(value); }
Result<Block> read_block(const json& value) { return read_fields<Block>(value); }

void write_record(std::string& out, const Project& project) { write_fields(out, project); }
void write_record(std::string& out, const Page& page) { write_fields(out, page); }
void write_record(std::string& out, const Subsection& subsection) { write_fields(out, subsection); }
void write_record(std::string& out, const Block& block) { write_fields(out, block); }

}  // namespace lumora
