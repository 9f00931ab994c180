/*
 * Sorts blocks into known and unknown and times the current run of unknown ones, so that the
 * warning is reported once per run.
 */
#include "serial/sentence_watch.h"

#include "decode/decoder.h"
#include "decode/sentence_text.h"
#include "serial/box_status.h"

namespace serial {

bool HoldsKnownSentence(const std::string& block) {
  return decode::HoldsSentenceKind(block) || decode::SentenceText(block).Find(kBoxStatusKey, 0) >= 0;
}

bool SentenceWatch::Take(const std::string& block, std::int64_t now) {
  if (HoldsKnownSentence(block)) {
    anyRecognised_ = true;
    unrecognisedSince_.reset();
    warning_ = false;
    return false;
  }
  if (!unrecognisedSince_) unrecognisedSince_ = now;
  const bool was = warning_;
  // A run begun at 100 warns at 110; at 111 `was` is already true.
  warning_ = now - *unrecognisedSince_ >= kUnrecognisedSeconds;
  return warning_ && !was;
}

}  // namespace serial
