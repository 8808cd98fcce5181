#pragma once
// Query parameters of paged lists: `limit` with a default and a ceiling, `skip` from 0.
// Values that are not whole numbers in range are a 400 naming the parameter.
#include <cstdint>

#include "http/router.hpp"

namespace pelgo::service {

struct PageRequest {
  std::int64_t limit;
  std::int64_t skip;
};

std::int64_t read_limit(const Call& call, std::int64_t fallback, std::int64_t ceiling);
PageRequest read_page(const Call& call, std::int64_t fallback_limit, std::int64_t ceiling);

}  // namespace pelgo::service
