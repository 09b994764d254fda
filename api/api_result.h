// Result codes of the exported functions.
#ifndef ZEMBO_API_API_RESULT_H
#define ZEMBO_API_API_RESULT_H

namespace api {

enum ApiResult : int {
    Ok = 0,
    Failed = 1,            // an archive or file operation failed
    InvalidArgument = 2,   // a required pointer is null
    BufferTooSmall = 3,    // output buffer or array too small
    BadKeyLength = 5,      // AES key length not 16, 24 or 32
    NullKeyOrIv = 6,       // AES key or IV missing
    BadInput = 7,          // AES input missing
    BadMode = 8,           // AES mode not 0, 1 or 2
    EmptyList = 11,        // empty file list
    RequestFailed = 101,   // an HTTP request could not be posted
};

}  // namespace api

#endif  // ZEMBO_API_API_RESULT_H
