#pragma once
// A library file as a data URL, as the front end and the compile request use it.

#include <string>
#include <string_view>

namespace lumora {

// "data:{type};base64,{bytes}" in standard padded base64 on one line, where {type} is
// data_url_media_type(mime_type) (media_type.h): the stored type, or
// "application/octet-stream" for one that could carry text into the URL.
std::string data_url(std::string_view mime_type, std::string_view bytes);

}  // namespace lumora
