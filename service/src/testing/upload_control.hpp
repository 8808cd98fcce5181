#pragma once
// Test control (only with --test-control) of the upload rows' settings:
//   POST /__test/upload-settings {addressSeconds?, multipartThresholdBytes?, partSizeBytes?,
//        tusThresholdBytes?} → the settings now in force
// so tests can make presigned addresses expire in seconds or send small files multipart.
#include "uploads/upload_settings.hpp"
#include "http/router.hpp"

namespace pelgo::service {

void register_upload_control_routes(Router& router, UploadSettings& settings);

}  // namespace pelgo::service
