#pragma once
// An album's stored itinerary: built from the selected photos' analysis, kept with the album
// (with the selection it was built from) and reused until the selection changes or a fresh
// one is asked for; an edited one is kept until a fresh one is asked for.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "albums/album_store.hpp"
#include "bookings/booking_access.hpp"

namespace pelgo::service::albums {

class AlbumWork;

inline constexpr const char* kItineraryKind = "itinerary";

// Throws HttpError 400 for ids that are not the album's photos, 409 "analysis_incomplete"
// for photos not analysed yet.
nlohmann::json album_itinerary(AlbumWork& work, const BookingAccess& access, const AlbumRow& album,
                               const std::vector<std::string>& photo_ids, bool refresh);

// {items, source} as the rows answer it.
nlohmann::json itinerary_answer(const nlohmann::json& stored);

}  // namespace pelgo::service::albums
