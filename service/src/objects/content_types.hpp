#pragma once
// Which content types the storage keeps and how stored bytes are answered. Only the photo,
// video, audio and document types the program works with are kept as declared; anything
// else (HTML, SVG, scripts…) becomes an opaque download, so a file uploaded as a photo can
// never run script on this origin.
#include <httplib.h>

#include <string>

namespace pelgo::service {

inline constexpr const char* kOpaqueType = "application/octet-stream";

// The type to record for an upload: the declared type (lower-case, without parameters) when
// it is on the allow-list, the type the key's extension suggests when nothing was declared,
// and kOpaqueType otherwise.
std::string stored_content_type(const std::string& declared, const std::string& key);

// Headers every object and image answer gets, errors included: no type sniffing, and a
// sandboxed document should a browser render it anyway.
void set_sandbox_headers(httplib::Response& res);

// The type to answer stored bytes with: the stored type when it is on the allow-list,
// otherwise kOpaqueType with "Content-Disposition: attachment" (also for opaque bytes).
std::string answer_type(httplib::Response& res, const std::string& stored_type);

}  // namespace pelgo::service
