// What each received block does to the screen, for every front-end alike.
#pragma once

#include <string>

#include "decode/decoder.h"
#include "decode/page_keys.h"

namespace serial {

// Takes the box's status text from `block` into `boxStatus`, then decodes the block with
// the keys of `page` into `out`.
void ShowReceivedBlock(const std::string& block, std::string& boxStatus, int page, const decode::PageKeyTable& pageKeys,
                       const decode::DecodeOutput& out);

}  // namespace serial
