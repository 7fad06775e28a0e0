/*
 * Tests chunked media uploads run through a TestApp. begin_media_upload creates a spool file under
 * the returned id, append_media_chunk adds bytes and answers the running total,
 * finish_media_upload stores the content in the media folder under an id derived from its hash,
 * and abort_media_upload drops the session. After finish or abort, further calls treat the id as
 * unknown. The tests also cover SVG cleaning and refusal, the spool file's mode and link handling,
 * cutting back a failed write, descriptor use and concurrent calls.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <latch>
#include <thread>

#include "media/content_hash.h"
#include "media/media_store.h"
#include "media/svg_cleaning.h"
#include "media/svg_text_pass.h"
#include "media/upload_sessions.h"
#include "support/test_env.h"

namespace lumora {
namespace {

namespace fs = std::filesystem;

using testing::byte_array;
using testing::read_test_file;

// Counts a folder's entries and answers 0 when the folder doesn't exist, so checks made before
// first use don't throw.
std::size_t entries(const fs::path& folder) {
  return fs::exists(folder) ? static_cast<std::size_t>(std::distance(fs::directory_iterator(folder), {})) : 0;
}

class Uploads : public ::testing::Test {
 protected:
  testing::TestApp app;

  std::string begin(std::string_view filename = "clip.mp4", std::string_view mime = "video/mp4") {
    return app.ok("begin_media_upload", json{{"kind", "video"}, {"filename", filename}, {"mimeType", mime}}.dump());
  }
  Answer append(const std::string& id, std::string_view bytes) {
    return app.call("append_media_chunk", "{\"uploadId\":\"" + id + "\",\"bytes\":" + byte_array(bytes) + "}");
  }
  Answer finish(const std::string& id) { return app.call("finish_media_upload", json{{"uploadId", id}}.dump()); }
  // Records a failed finish as a test failure and answers an empty json, so the caller's field
  // checks fail instead of the parse throwing.
  json finished(const std::string& id) {
    const Answer answer = finish(id);
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.ok ? json::parse(answer.reply.body) : json();
  }
  fs::path spool() { return spool_dir(app.state().data_dir); }
  fs::path media() { return media_dir(app.state().data_dir); }
};

TEST_F(Uploads, ChunksAreCountedHashedAndStored) {
  const std::string id = begin();
  // Each append answers the total bytes so far: 5, still 5 after the empty chunk, then 12.
  EXPECT_EQ(append(id, "hello").reply.body, "5");
  EXPECT_EQ(append(id, "").reply.body, "5");
  EXPECT_EQ(append(id, " world!").reply.body, "12");
  const json item = finished(id);
  EXPECT_EQ(item["sizeBytes"], 12);
  EXPECT_EQ(item["contentHash"], content_hash(std::string_view("hello world!")));
  EXPECT_EQ(item["kind"], "video");
  EXPECT_EQ(read_test_file(media() / item["id"].get<std::string>()), "hello world!");
  EXPECT_EQ(entries(spool()), 0u);
}

TEST_F(Uploads, EmptyUploadIsAValidItem) {
  // An empty binary and an empty SVG get the same id, so the id depends on the content alone and
  // not on the filename or type; empty SVG text is not refused.
  for (auto [filename, mime] : {std::pair{"a.bin", "application/octet-stream"}, std::pair{"a.svg", "image/svg+xml"}}) {
    const json item = finished(begin(filename, mime));
    EXPECT_EQ(item["id"], "media-e3b0c44298fc1c14") << filename;
    EXPECT_EQ(item["sizeBytes"], 0);
  }
}

TEST_F(Uploads, SessionEndsWithFinishOrAbort) {
  const std::string id = begin();
  finished(id);
  // Once finished, the id is unknown to finish and append, yet aborting it still answers null
  // rather than an error.
  EXPECT_EQ(finish(id).error, kUnknownUpload);
  EXPECT_EQ(append(id, "x").error, kUnknownUpload);
  EXPECT_EQ(app.ok_text("abort_media_upload", "{\"uploadId\":\"" + id + "\"}"), "null");

  const std::string aborted = begin();
  append(aborted, "abc");
  EXPECT_EQ(app.ok_text("abort_media_upload", "{\"uploadId\":\"" + aborted + "\"}"), "null");
  EXPECT_FALSE(fs::exists(spool() / aborted));
  EXPECT_EQ(append(aborted, "x").error, kUnknownUpload);
}

TEST_F(Uploads, BeginsInTheSameMillisecondGetDistinctIds) {
  const std::string a = begin(), b = begin(), c = begin();
  EXPECT_NE(a, b);
  EXPECT_NE(b, c);
  // Ids start with "up-" and end with this process's id, and three begins in a row still differ.
  // Finishing b before a shows that each session keeps its own bytes.
  EXPECT_TRUE(a.starts_with("up-") && a.ends_with("-" + std::to_string(::getpid())));
  append(a, "first");
  append(b, "second");
  EXPECT_EQ(finished(b)["contentHash"], content_hash(std::string_view("second")));
  EXPECT_EQ(finished(a)["contentHash"], content_hash(std::string_view("first")));
  app.ok("abort_media_upload", "{\"uploadId\":\"" + c + "\"}");
}

TEST_F(Uploads, SvgIsCleanedDeduplicatedByTheBytesSentOrRefused) {
  const std::string svg = "<svg><script>x</script><rect/></svg>";
  // The .SVG extension marks the upload as SVG in any letter case, even with a generic MIME type.
  std::string id = begin("pic.SVG", "application/octet-stream");
  append(id, svg);
  const json item = finished(id);
  EXPECT_EQ(read_test_file(media() / item["id"].get<std::string>()), "<svg><rect/></svg>");
  // The hash and size describe the bytes sent while the stored file holds the cleaned text, so a
  // second upload of the same bytes answers the identical item and leaves one media file.
  EXPECT_EQ(item["contentHash"], content_hash(svg));
  EXPECT_EQ(item["sizeBytes"], svg.size());

  id = begin("again.svg");
  append(id, svg);
  EXPECT_EQ(finished(id), item);
  EXPECT_EQ(entries(media()), 1u);
  EXPECT_EQ(entries(spool()), 0u);

  id = begin("utf16.svg", "image/svg+xml");
  // Text starting with a UTF-16 byte-order mark is refused as unreadable, and the refusal also
  // deletes the spool file.
  append(id, std::string_view("\xFF\xFE<\0s\0", 6));
  EXPECT_EQ(finish(id).error, kSvgNotReadable);
  EXPECT_EQ(entries(spool()), 0u);

  id = begin("bom.svg");
  append(id, "\xEF\xBB\xBF<svg/>");
  // The UTF-8 byte-order mark counts in the size: 3 bytes plus 6 for <svg/> make 9.
  EXPECT_EQ(finished(id)["sizeBytes"], 9);
}

TEST_F(Uploads, RefusedSvgLeavesNoSpoolFile) {
  std::string nested = "<script></script>";
  // Each pass of the text cleaning unwraps one layer; the text is no XML either.
  for (int i = 0; i < kMaxCleaningPasses; ++i) nested = "<scr" + nested + "ipt></script>";
  const std::string id = begin("deep.svg", "image/svg+xml");
  append(id, nested);
  EXPECT_EQ(finish(id).error, kSvgNotXml);
  EXPECT_EQ(entries(spool()), 0u);
  EXPECT_EQ(entries(media()), 0u);
  EXPECT_EQ(app.ok_text("list_media", "{}"), "[]");
}

TEST_F(Uploads, SpoolFileIsPrivateAndNeverFollowedThroughALink) {
  const std::string id = begin();
  struct stat info {};
  ASSERT_EQ(::stat((spool() / id).c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  testing::TempDir outside;
  std::ofstream(outside.path() / "victim") << "keep";
  fs::remove(spool() / id);
  // The spool file is swapped for a link to a file elsewhere. The append fails with the link-loop
  // error (errno 40) instead of writing through the link, and the other file keeps its text.
  fs::create_symlink(outside.path() / "victim", spool() / id);
  EXPECT_EQ(append(id, "evil").error, "Too many levels of symbolic links (os error 40)");
  EXPECT_EQ(read_test_file(outside.path() / "victim"), "keep");
}

TEST_F(Uploads, ChunkThatFailsPartWayIsCutBack) {
  const std::string id = begin();
  append(id, "0123456789");
  // Let the next write stop after 4 bytes: the file-size limit applies to this process only.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit limited = saved;
  // 10 bytes are already on disk, so a limit of 14 lets 4 of the 8 new bytes through before the
  // write fails.
  limited.rlim_cur = 14;
  ::setrlimit(RLIMIT_FSIZE, &limited);
  const Answer failed = append(id, "abcdefgh");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(failed.error, "File too large (os error 27)");
  // The 4 partial bytes are removed, so repeating the same chunk gives 18 and the hash of exactly
  // 0123456789abcdefgh.
  EXPECT_EQ(fs::file_size(spool() / id), 10u);

  EXPECT_EQ(append(id, "abcdefgh").reply.body, "18");
  EXPECT_EQ(finished(id)["contentHash"], content_hash(std::string_view("0123456789abcdefgh")));
}

TEST_F(Uploads, OpenUploadsHoldNoFileDescriptors) {
  const auto open_fds = [] { return std::distance(fs::directory_iterator("/proc/self/fd"), {}); };
  const auto before = open_fds();
  std::vector<std::string> ids;
  for (int i = 0; i < 200; ++i) {
    ids.push_back(begin());
    append(ids.back(), "x" + std::to_string(i));
  }
  // 200 open sessions leave the count of /proc/self/fd entries unchanged, so no spool file stays
  // open between calls.
  EXPECT_EQ(open_fds(), before);
  for (const auto& id : ids) app.ok("abort_media_upload", "{\"uploadId\":\"" + id + "\"}");
}

TEST_F(Uploads, ParallelUploadsEachHashTheirOwnBytes) {
  constexpr int kUploads = 8;
  std::vector<std::thread> threads;
  std::vector<std::string> errors(kUploads);
  for (int u = 0; u < kUploads; ++u) {
    threads.emplace_back([&, u] {
      const Answer begun = app.call("begin_media_upload", R"({"kind":"k","filename":"f","mimeType":"text/plain"})");
      const std::string id = json::parse(begun.reply.body);
      std::string all;
      for (int chunk = 0; chunk < 20; ++chunk) {
        // Each thread sends 20 chunks of 100 to 119 copies of its own letter, 2190 bytes in all,
        // so the 8 contents differ and list_media ends with 8 items.
        const std::string bytes(100 + chunk, static_cast<char>('a' + u));
        all += bytes;
        if (!append(id, bytes).ok) errors[u] = "append failed";
      }
      const Answer done = finish(id);
      if (!done.ok || json::parse(done.reply.body)["contentHash"] != content_hash(all)) errors[u] = "wrong item: " + done.error + done.reply.body;
    });
  }
  for (auto& thread : threads) thread.join();
  for (int u = 0; u < kUploads; ++u) EXPECT_EQ(errors[u], "") << u;
  EXPECT_EQ(app.ok("list_media", "{}").size(), static_cast<std::size_t>(kUploads));
}

// Finishes, imports and deletes of one content, all at once: whatever the order, each store
// answers the item and the round ends with the row and its file both there or both gone.
TEST_F(Uploads, RacingStoresAndDeletesOfOneContentKeepRowAndFileTogether) {
  constexpr int kRounds = 40;
  constexpr int kEach = 3;
  const std::string bytes = "racing content";
  const std::string id = media_id_for_hash(content_hash(bytes));
  const std::string import_args =
      R"({"kind":"image","filename":"r.png","mimeType":"image/png","bytes":)" + byte_array(bytes) + "}";
  const std::string id_args = json{{"id", id}}.dump();
  // Each round prepares 3 uploads of the same bytes, then releases 3 finishes, 3 imports and 3
  // deletes at once; calls at index 6 and above are the deletes.
  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::string> uploads;
    for (int i = 0; i < kEach; ++i) {
      uploads.push_back(begin());
      ASSERT_TRUE(append(uploads.back(), bytes).ok);
    }
    std::vector<std::function<Answer()>> calls;
    for (const auto& upload : uploads) calls.emplace_back([&, upload] { return finish(upload); });
    for (int i = 0; i < kEach; ++i) calls.emplace_back([&] { return app.call("import_media", import_args); });
    for (int i = 0; i < kEach; ++i) calls.emplace_back([&] { return app.call("delete_media", id_args); });

    std::vector<Answer> answers(calls.size());
    // The latch counts all 9 calls, so no thread starts its call until every thread has reached
    // it.
    std::latch start(static_cast<std::ptrdiff_t>(calls.size()));
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < calls.size(); ++c) {
      threads.emplace_back([&, c] {
        start.arrive_and_wait();
        answers[c] = calls[c]();
      });
    }
    for (auto& thread : threads) thread.join();

    for (std::size_t c = 0; c < answers.size(); ++c) {
      const bool is_delete = c >= 2 * kEach;
      // A delete may find no item at its moment and fail with this message. Every store must
      // succeed and answer the id from media_id_for_hash.
      if (is_delete && !answers[c].ok) {
        EXPECT_EQ(answers[c].error, "No such media item.") << "round " << round;
      } else {
        ASSERT_TRUE(answers[c].ok) << "round " << round << ", call " << c << ": " << answers[c].error;
        if (!is_delete) EXPECT_EQ(json::parse(answers[c].reply.body)["id"], id) << "round " << round;
      }
    }
    // After the round, the row and the file agree: either the item is listed, with a file of the
    // sent bytes and a data URL, or none of these exist. No spool file remains either way.
    const bool listed = app.ok("list_media", "{}").size() == 1;
    const bool has_file = fs::exists(media() / id);
    ASSERT_EQ(listed, has_file) << "round " << round;
    if (listed) EXPECT_EQ(read_test_file(media() / id), bytes) << "round " << round;
    EXPECT_EQ(app.ok_text("get_media_data_url", id_args) != "null", listed) << "round " << round;
    EXPECT_EQ(entries(spool()), 0u) << "round " << round;
    EXPECT_EQ(entries(media()), has_file ? 1u : 0u) << "round " << round;
  }
}

}  // namespace
}  // namespace lumora
