#pragma once
// The column names in the program's statement texts, read while the program compiles: a
// statement's columns are checked against its table in the schema (db/schema_batch.h), and
// each "?" of an UPDATE can be bound to the field whose column the text names before it.
//
// The texts are the program's own: keywords in capitals, names of letters, digits and "_",
// each "?" of an UPDATE written as `name=?` or `name = ?`, a table's columns one to an item
// of its CREATE TABLE, table constraints after them.

#include <cstddef>
#include <string_view>

namespace lumora::db::sql {

constexpr bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

constexpr bool is_blank(char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; }

// The name that starts at `at`, after any blanks.
constexpr std::string_view name_at(std::string_view text, std::size_t at) {
  while (at < text.size() && is_blank(text[at])) ++at;
  std::size_t end = at;
  while (end < text.size() && is_name_char(text[end])) ++end;
  return text.substr(at, end - at);
}

// The text inside the first parentheses that open at or after `from`; empty when none close.
constexpr std::string_view parenthesized(std::string_view text, std::size_t from) {
  const std::size_t open = text.find('(', from);
  if (open == std::string_view::npos) return {};
  int depth = 0;
  for (std::size_t i = open; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')' && --depth == 0) {
      return text.substr(open + 1, i - open - 1);
    }
  }
  return {};
}

// The items of a comma-separated list; commas inside parentheses belong to their item.
constexpr std::size_t item_count(std::string_view list) {
  std::size_t count = 1;
  int depth = 0;
  for (const char c : list) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) ++count;
  }
  return count;
}

constexpr std::string_view item(std::string_view list, std::size_t index) {
  std::size_t start = 0;
  int depth = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    if (i == list.size() || (list[i] == ',' && depth == 0)) {
      if (index == 0) return list.substr(start, i - start);
      --index;
      start = i + 1;
    } else if (list[i] == '(') {
      ++depth;
    } else if (list[i] == ')') {
      --depth;
    }
  }
  return {};
}

// The column list of `table` in `schema`'s CREATE TABLE, constraints included; empty when
// the schema does not create the table.
constexpr std::string_view table_definition(std::string_view schema, std::string_view table) {
  constexpr std::string_view kCreate = "CREATE TABLE IF NOT EXISTS ";
  for (std::size_t at = schema.find(kCreate); at != std::string_view::npos; at = schema.find(kCreate, at + 1)) {
    const std::size_t name = at + kCreate.size();
    if (name_at(schema, name) == table) return parenthesized(schema, name + table.size());
  }
  return {};
}

constexpr bool is_table_constraint(std::string_view first_word) {
  return first_word == "PRIMARY" || first_word == "UNIQUE" || first_word == "CHECK" || first_word == "FOREIGN" ||
         first_word == "CONSTRAINT";
}

// The columns of a table definition, in the table's order.
constexpr std::size_t column_count(std::string_view definition) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < item_count(definition); ++i) {
    if (!is_table_constraint(name_at(item(definition, i), 0))) ++count;
  }
  return count;
}

constexpr std::string_view column(std::string_view definition, std::size_t index) {
  return name_at(item(definition, index), 0);
}

constexpr bool is_column_of(std::string_view definition, std::string_view name) {
  for (std::size_t i = 0; i < column_count(definition); ++i) {
    if (column(definition, i) == name) return true;
  }
  return false;
}

// "INSERT [OR …] INTO table (columns) VALUES (…)…": the column list names every column of
// the table in the table's order, and VALUES gives as many values.
constexpr bool insert_lists_table_columns(std::string_view sql, std::string_view schema) {
  constexpr std::string_view kInto = " INTO ";
  const std::size_t into = sql.find(kInto);
  if (!sql.starts_with("INSERT") || into == std::string_view::npos) return false;
  const std::string_view table = name_at(sql, into + kInto.size());
  const std::string_view definition = table_definition(schema, table);
  const std::string_view columns = parenthesized(sql, sql.find(table, into) + table.size());
  const std::size_t values = sql.find("VALUES");
  if (definition.empty() || columns.empty() || values == std::string_view::npos) return false;
  const std::size_t count = item_count(columns);
  if (count != column_count(definition) || item_count(parenthesized(sql, values)) != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (name_at(item(columns, i), 0) != column(definition, i)) return false;
  }
  return true;
}

constexpr std::size_t placeholder_count(std::string_view sql) {
  std::size_t count = 0;
  for (const char c : sql) count += c == '?' ? 1 : 0;
  return count;
}

// The column named before the "=" of the `index`th "?"; empty when the text names none.
constexpr std::string_view placeholder_column(std::string_view sql, std::size_t index) {
  std::size_t at = 0;
  for (std::size_t seen = 0; at < sql.size(); ++at) {
    if (sql[at] == '?' && seen++ == index) break;
  }
  if (at == sql.size()) return {};
  while (at > 0 && is_blank(sql[at - 1])) --at;
  if (at == 0 || sql[at - 1] != '=') return {};
  --at;
  while (at > 0 && is_blank(sql[at - 1])) --at;
  const std::size_t end = at;
  while (at > 0 && is_name_char(sql[at - 1])) --at;
  return sql.substr(at, end - at);
}

// "UPDATE table SET name=?, … WHERE name=? …": every "?" stands after a column of the table.
constexpr bool update_names_table_columns(std::string_view sql, std::string_view schema) {
  constexpr std::string_view kUpdate = "UPDATE ";
  if (!sql.starts_with(kUpdate)) return false;
  const std::string_view definition = table_definition(schema, name_at(sql, kUpdate.size()));
  const std::size_t count = placeholder_count(sql);
  if (definition.empty() || count == 0) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!is_column_of(definition, placeholder_column(sql, i))) return false;
  }
  return true;
}

// The check for a statement that writes rows: an INSERT or an UPDATE, as above.
constexpr bool names_table_columns(std::string_view sql, std::string_view schema) {
  return sql.starts_with("INSERT") ? insert_lists_table_columns(sql, schema) : update_names_table_columns(sql, schema);
}

}  // namespace lumora::db::sql
