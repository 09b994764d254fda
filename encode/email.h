// E-mail addresses: a plausibility check and the split of an address list.
#ifndef ZEMBO_ENCODE_EMAIL_H
#define ZEMBO_ENCODE_EMAIL_H

#include <string>
#include <vector>

// False for an empty text, a text beginning with '_' or '.', one holding
// ".@" or "..", and one of fewer than 7 characters; otherwise whether the
// whole text matches the address pattern: a local part of 0-9 A-Z a-z - _ .,
// '@', one or more labels of 0-9 A-Z a-z - _ each followed by '.', a final
// label of 2 to 8 ASCII letters, optionally '.' and two ASCII letters, and
// optionally trailing spaces. Safe to call from several threads at once.
bool isEmailEffectiveStr(std::wstring text);

// Appends to `vecEmail`, in order, the non-empty pieces of `list` between
// occurrences of `separator`, after dropping one trailing ';' whatever the
// separator is. The search for the next separator starts one character past
// the start of the last one found, so the rest of a longer separator begins
// the next piece. Pieces are not trimmed. An empty list or separator appends
// nothing.
void separateEmailStr(std::wstring list, std::wstring separator,
                      std::vector<std::wstring>& vecEmail);

#endif  // ZEMBO_ENCODE_EMAIL_H
