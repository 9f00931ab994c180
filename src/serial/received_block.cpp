/*
 * Holds no state of its own: the caller owns both the status text and the decoder's output target.
 */
#include "serial/received_block.h"

#include "serial/box_status.h"

namespace serial {

void ShowReceivedBlock(const std::string& block, std::string& boxStatus, int page, const decode::PageKeyTable& pageKeys,
                       const decode::DecodeOutput& out) {
  UpdateBoxStatus(block, boxStatus);
  decode::DecodeBlock(block, page, pageKeys, out);
}

}  // namespace serial
