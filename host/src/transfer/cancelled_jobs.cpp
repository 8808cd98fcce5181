/*
 * Holds the ids of jobs to stop in one process-wide set. Each function takes the same mutex, so
 * one thread can insert an id while others poll for it.
 */
#include "transfer/cancelled_jobs.hpp"

#include <mutex>
#include <set>

namespace pelgo::transfer::cancelled_jobs {
namespace {

std::mutex g_mutex;
std::set<std::string, std::less<>> g_ids;

}  // namespace

void insert(const std::string& job_id) {
  std::lock_guard lock(g_mutex);
  g_ids.insert(job_id);
}

bool contains(const std::string& job_id) {
  std::lock_guard lock(g_mutex);
  return g_ids.count(job_id) > 0;
}

bool remove(const std::string& job_id) {
  std::lock_guard lock(g_mutex);
  return g_ids.erase(job_id) > 0;
}

}  // namespace pelgo::transfer::cancelled_jobs
