#pragma once

#include "foundation/HashTable.h"
#include "platform/veltobj/UnicodeString.h"

// Sets of indices and ids as stored in the station's files: every member in
// decimal followed by ";", in the set's order ("0;2;5;").

// The empty set gives the empty text.
VObj::CUnicodeString IndexSetToString(const VObj::CHashTable<int>& set);
// Empties the set, then adds every ";"-terminated decimal piece except -1.
// Pieces that are no number are skipped; text after the last ";" is ignored.
void StringToIndexSet(const VObj::CUnicodeString& text, VObj::CHashTable<int>& set);
