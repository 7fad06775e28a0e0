/*
 * Sets up the test environment. A mkdtemp folder is removed on destruction, and the home and XDG
 * variables point inside it. TestApp builds its state with the start-up initialiser and sends
 * calls through run_command with the scripted host and a two-thread pool. Its helpers return the
 * body, the parsed JSON or the error, and record a gtest failure when the call ended the other
 * way.
 */
#include "support/test_env.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>

#include "app/init_app_state.h"
#include "util/read_file.h"

namespace lumora::testing {

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "lumora-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in the buffer in place, so pattern then names the created
  // folder.
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void write_test_file(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string read_test_file(const std::filesystem::path& path) {
  auto bytes = read_file_bytes(path);
  return bytes ? std::move(*bytes) : std::string();
}

std::string byte_array(std::string_view bytes) {
  std::string out = "[";
  for (const char c : bytes) {
    // A comma goes before every value but the first; "ab" gives [97,98].
    if (out.size() > 1) out += ',';
    out += std::to_string(static_cast<unsigned char>(c));
  }
  return out + "]";
}

std::string random_bytes(std::size_t size) {
  // The fixed seed makes every call with the same size give the same bytes.
  std::mt19937_64 random(42);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random() & 0xff);
  return bytes;
}

void use_folders_under(const std::filesystem::path& root, bool with_documents) {
  const auto home = root / "home";
  std::filesystem::create_directories(home / ".config");
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home / ".local" / "share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  std::ofstream dirs(home / ".config" / "user-dirs.dirs");
  // The file is made or emptied either way; without Documents it stays empty.
  if (with_documents) dirs << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";
}

TestApp::TestApp(bool with_documents) {
  use_folders_under(dir_.path(), with_documents);
  // Runs after use_folders_under, so the state's folders resolve under the temporary root.
  auto state = try_init_app_state();
  if (!state) throw std::runtime_error("state failed: " + state.error());
  state_ = std::move(*state);
}

Answer TestApp::call(std::string_view name, std::string_view args_json) {
  return run_command(env(), name, CallBody::json(std::string(args_json)));
}

std::string TestApp::ok_text(std::string_view name, std::string_view args_json) {
  Answer answer = call(name, args_json);
  EXPECT_TRUE(answer.ok) << name << " " << args_json << " failed: " << answer.error;
  return answer.reply.body;
}

json TestApp::ok(std::string_view name, std::string_view args_json) {
  const std::string text = ok_text(name, args_json);
  // An empty body gives a null json instead of a parse error.
  return text.empty() ? json() : json::parse(text);
}

std::string TestApp::error(std::string_view name, std::string_view args_json) {
  Answer answer = call(name, args_json);
  EXPECT_FALSE(answer.ok) << name << " " << args_json << " unexpectedly answered " << answer.reply.body;
  return answer.error;
}

}  // namespace lumora::testing
