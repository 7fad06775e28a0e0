#pragma once
// Turns the library items that block content refers to into data URLs for the compile
// request (media/data_url.h).
//
// Ids are handled one at a time in ascending order: each is looked up once and its file
// read once, whatever number of strings refer to it. A video cannot be inlined: it gets a
// warning line on standard error and no entry, so its references reach the service as
// they are. The first failure ends the work:
//   the query's error text;
//   "A referenced library image ({id}) is missing. Re-add it in the media library."
//   "Library image {id} is not where it should be."   (the id names no file in the media folder)
//   "Reading library image {id}: {os error}"

#include <filesystem>

#include "build/media_refs.h"
#include "db/pool.h"
#include "util/result.h"

namespace lumora {

Result<MediaMap> load_library_images(db::Pool& pool, const std::filesystem::path& data_dir, const MediaIdSet& ids);

}  // namespace lumora
