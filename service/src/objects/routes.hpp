#pragma once
// The storage endpoints behind presigned addresses: PUT and GET "/storage/<key>".
// Errors answer S3-style XML bodies, as storage clients expect.
#include "http/router.hpp"
#include "objects/object_store.hpp"

namespace pelgo::service {

struct Context;

void register_object_routes(Router& router, Context& ctx);

// Streams a stored object as the response, with Content-Length and ETag; a request with a
// satisfiable Range gets 206 with those bytes, an unsatisfiable one 416.
void stream_object(const httplib::Request& req, httplib::Response& res, const ObjectInfo& info);

}  // namespace pelgo::service
