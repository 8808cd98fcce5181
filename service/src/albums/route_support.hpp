#pragma once
// What every album row does first: the booking's access for the flag, then the album of that
// booking (404 "Album not found" otherwise); and the list and number fields of album bodies.
#include <optional>
#include <string>
#include <vector>

#include "albums/album_store.hpp"
#include "bookings/booking_access.hpp"
#include "http/router.hpp"

namespace pelgo::service::albums {

class AlbumWork;

inline constexpr const char* kReadFlag = "canViewGallery";
inline constexpr const char* kChangeFlag = "canManageEvents";

struct AlbumCall {
  BookingAccess access;
  AlbumRow album;
};

AlbumCall require_album(AlbumWork& work, Call& call, const char* flag);

// A list of strings, or nothing when the field is absent; 400 naming the field otherwise.
std::optional<std::vector<std::string>> optional_string_list(const Json& body, const char* key);
// A whole number from `lo` to `hi` in the body or query; 400 naming the field otherwise.
std::optional<int> optional_int_in(const Json& body, const char* key, int lo, int hi);
std::optional<int> query_int_in(const Call& call, const char* key, int lo, int hi);

}  // namespace pelgo::service::albums
