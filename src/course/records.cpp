/*
 * Instantiates the table-driven reader and writer for each of the four course records. Every read
 * and write of Project, Page, Subsection and Block therefore goes through read_record_fields and
 * write_record_members with that record's field table.
 */
#include "course/records.h"

#include "course/record_fields.h"
#include "course/record_reader.h"
#include "course/record_writer.h"

namespace lumora {

Result<Project> read_project(const json& value) { return read_record_fields<Project>(value); }
Result<Page> read_page(const json& value) { return read_record_fields<Page>(value); }
Result<Subsection> read_subsection(const json& value) { return read_record_fields<Subsection>(value); }
Result<Block> read_block(const json& value) { return read_record_fields<Block>(value); }

void write_record(std::string& out, const Project& project) { write_record_members(out, project); }
void write_record(std::string& out, const Page& page) { write_record_members(out, page); }
void write_record(std::string& out, const Subsection& subsection) { write_record_members(out, subsection); }
void write_record(std::string& out, const Block& block) { write_record_members(out, block); }

}  // namespace lumora
