#pragma once
// The media types the library takes, and the type a data URL of a library file carries.
//
// A stored type is written into data URLs ("data:{type};base64,{file}"), where the first
// comma ends the type and starts the body, and such URLs are placed in pages and sent to
// the compilation service. So a type must be unable to carry text of its own into the URL:
//
//   the empty text (what a file picker gives for a file it cannot name), or
//   type "/" subtype *( ";" name "=" value )
//
// where type, subtype, name and value are each one or more ASCII letters, digits or any of
// ! $ * + - . ^ _ | ~ (letters of either case). These are the token characters of HTTP
// media types without the ones that mean something in a URL or in HTML: % (an escape),
// # (a fragment), & (a character reference), ' and ` (quotes). Quoted values, blanks
// around ";" and empty parameters are refused: none of them is needed by a real file's
// type, and each either breaks a URL or lets a comma or a quote in.

#include <string_view>

namespace lumora {

// The refusals of a type the rule does not take, by the command that refused it. They do
// not repeat the type, which may be markup that a page would show.
inline constexpr std::string_view kMediaTypeNotStored =
    "The media type given for this file is not of the form type/subtype (such as image/png), with optional "
    ";name=value parameters written in letters, digits and ! $ * + - . ^ _ | ~ only; the file was not stored.";
inline constexpr std::string_view kMediaTypeUploadNotBegun =
    "The media type given for this file is not of the form type/subtype (such as image/png), with optional "
    ";name=value parameters written in letters, digits and ! $ * + - . ^ _ | ~ only; the upload was not started.";

// Whether the library takes `text` as an item's media type (the rule above).
bool is_library_media_type(std::string_view text);

// The type every data URL of a library file carries: the stored type when the rule takes
// it, else "application/octet-stream" (for a row stored before the rule held).
std::string_view data_url_media_type(std::string_view stored);

}  // namespace lumora
