#pragma once
// Download jobs the interface asked to stop. Shared by all jobs and `cancel_download`; an id
// stays until a job with that id ends.
#include <string>

namespace pelgo::transfer::cancelled_jobs {

void insert(const std::string& job_id);
bool contains(const std::string& job_id);
// Removes the id; true when it was there.
bool remove(const std::string& job_id);

}  // namespace pelgo::transfer::cancelled_jobs
