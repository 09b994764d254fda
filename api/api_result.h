// Result codes of the exported functions: the public ApiResult, known inside
// the library by the names api::Ok, api::InvalidArgument, ...
#ifndef ZEMBO_API_API_RESULT_H
#define ZEMBO_API_API_RESULT_H

#include "external/util/win32.h"

#include "ZemboUtilityLib.h"

namespace api {

using namespace ZemboUtilityLib;

}  // namespace api

#endif  // ZEMBO_API_API_RESULT_H
