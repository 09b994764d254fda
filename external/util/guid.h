// util::createGuid: a new GUID as text.
#ifndef ZEMBO_UTIL_GUID_H
#define ZEMBO_UTIL_GUID_H

#include <string>

namespace util {

// A new GUID as 36 characters "XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX" (upper
// case, no braces); the empty text when none could be created. Initialises
// COM on the calling thread for the call and balances its own successful
// initialisation, so the thread's COM state is as it was.
std::string createGuid();

}  // namespace util

#endif  // ZEMBO_UTIL_GUID_H
