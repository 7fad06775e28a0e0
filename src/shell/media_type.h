#pragma once
// The media type of a served file: recognised from its leading bytes, else (and always for
// ".svg") from the path's extension. JavaScript is "text/javascript".

#include <optional>
#include <string_view>

namespace lumora::shell {

// The type that the leading bytes show, for the binary formats that carry a signature.
std::optional<std::string_view> media_type_from_bytes(std::string_view bytes);

// The type of the path's extension (ASCII letters compared without case);
// "application/octet-stream" for an unknown or missing extension.
std::string_view media_type_from_extension(std::string_view path);

std::string_view media_type_for(std::string_view path, std::string_view bytes);

}  // namespace lumora::shell
