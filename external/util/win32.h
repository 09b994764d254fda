// The one place that includes <windows.h>; every source includes this header
// instead, so the target version and the lean defines are set once.
#ifndef ZEMBO_UTIL_WIN32_H
#define ZEMBO_UTIL_WIN32_H

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0601
#endif
#ifndef WINVER
#define WINVER _WIN32_WINNT
#endif
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#endif  // ZEMBO_UTIL_WIN32_H
