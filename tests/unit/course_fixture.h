#pragma once
// A real application on a temporary folder with helpers for building courses through the
// commands and for looking at the rows behind them with plain SQL.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "support/test_env.h"

namespace lumora::testing {

class CourseTest : public ::testing::Test {
 protected:
  std::string new_project(std::string_view name = "Course") {
    return app.ok("create_project", json{{"name", name}}.dump())["id"].get<std::string>();
  }
  std::string new_page(std::string_view project_id, std::string_view title = "Page") {
    return app.ok("create_page", json{{"projectId", project_id}, {"title", title}}.dump())["id"].get<std::string>();
  }
  std::string new_subsection(std::string_view page_id, std::string_view title = "Part") {
    return app.ok("create_subsection", json{{"pageId", page_id}, {"title", title}}.dump())["id"].get<std::string>();
  }
  // create_block with the given fields over a minimal block of `page_id`; answers the record.
  json new_block(std::string_view page_id, json fields = json::object()) {
    json block{{"pageId", page_id}, {"componentKey", "callout"}, {"position", 0}};
    if (fields.is_object()) block.update(fields);  // `{}` in a call reads as null
    return app.ok("create_block", json{{"block", block}}.dump());
  }

  // Runs statements straight on the database file.
  void sql(std::string_view statements) {
    auto connection = app.state().db->acquire();
    ASSERT_TRUE(connection.has_value()) << connection.error();
    auto done = (*connection)->execute(statements);
    ASSERT_TRUE(done.has_value()) << done.error() << " in " << statements;
  }
  // The first column of the first row of `query` as an integer.
  std::int64_t scalar(std::string_view query) {
    auto connection = app.state().db->acquire();
    EXPECT_TRUE(connection.has_value());
    auto statement = (*connection)->prepare(query);
    EXPECT_TRUE(statement.has_value()) << statement.error();
    auto row = statement->step();
    EXPECT_TRUE(row.has_value() && *row) << query;
    return statement->integer_at(0);
  }
  // Every column of every row of `query`, one line a row: for comparing database states.
  std::string rows(std::string_view query) {
    auto connection = app.state().db->acquire();
    EXPECT_TRUE(connection.has_value());
    auto statement = (*connection)->prepare(query);
    EXPECT_TRUE(statement.has_value()) << statement.error();
    std::string out;
    while (statement->step().value_or(false)) {
      for (int i = 0; i < statement->column_count(); ++i)
        out += (statement->is_null_at(i) ? std::string("NULL") : statement->text_at(i)) + "|";
      out += '\n';
    }
    return out;
  }
  // The whole course content of the database.
  std::string course_rows() {
    return rows("SELECT * FROM projects ORDER BY id") + rows("SELECT * FROM pages ORDER BY id") +
           rows("SELECT * FROM subsections ORDER BY id") + rows("SELECT * FROM blocks ORDER BY id") +
           rows("SELECT * FROM project_media ORDER BY project_id, media_id") +
           rows("SELECT * FROM build_cache ORDER BY project_id");
  }

  TestApp app;
};

}  // namespace lumora::testing
