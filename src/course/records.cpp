#include "course/records.h"

#include <optional>
#include <type_traits>

#include "course/record_fields.h"
#include "course/record_reader.h"
#include "course/record_writer.h"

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

// The record as the writer's source of field values.
template <class Record>
struct MemberSource {
  const Record& record;
  template <class Field>
  std::int64_t integer(const Field& field) const {
    return record.*field.member;
  }
  template <class Field>
  std::string_view text(const Field& field) const {
    return record.*field.member;
  }
  template <class Field>
  std::optional<std::string_view> optional_text(const Field& field) const {
    const std::optional<std::string>& value = record.*field.member;
    if (!value) return std::nullopt;
    return std::string_view(*value);
  }
};

template <class Record>
void write_fields(std::string& out, const Record& record) {
  write_record_fields<Record>(out, MemberSource<Record>{record});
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
