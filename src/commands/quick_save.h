// Quick save and quick load: the quick slot without the save screen (`float` 7 and 8, the
// message window's quick buttons).
#pragma once

#include <cstdint>
#include <vector>

#include "screens/thumbnail.h"

namespace nem {

class CNemBase;

// The front screen reduced to the thumbnail's size (screens/thumbnail.h); empty when the picture
// cannot be made (with its message).
std::vector<uint32_t> MakeThumbnail(CNemBase& nem);

// Only while saving (loading) is allowed. Quick save writes the front screen's thumbnail beside
// the slot; quick load asks first. 1 on success.
int QuickSave(CNemBase& nem);
int QuickLoad(CNemBase& nem);

}  // namespace nem
