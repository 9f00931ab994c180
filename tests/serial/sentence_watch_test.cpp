/*
 * Checks which blocks count as holding a known sentence, and how a run of blocks without one
 * raises a warning. Take gets a block and a time in seconds and returns true only on the call that
 * starts the warning; Warning then stays true until a known sentence ends it. Each result depends
 * on the blocks taken before, so the order of calls matters.
 */
#include "serial/sentence_watch.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using serial::HoldsKnownSentence;
using serial::SentenceWatch;

TEST(SentenceWatchTest, AKnownSentenceIsOneOfTheSevenKindsOrTheBoxStatus) {
  // A std::string, since the last case has a zero byte inside its 19 characters, where a plain C
  // string would end.
  struct Case {
    std::string block;
    bool known;
  };
  const Case cases[] = {
      {"$IIXDR,C,19.5,C,AIRTEMP*3", true},
      {"$SDMTW,18.2,C*", true},
      {"$SDDBT,12.0,f,3.6,M,2.0,F*", true},
      {"$SDVLW,100.0,N,2.5,N*", true},
      {"$SDVHW,,T,,M,5.0,N,9.3,K*", true},
      {"  $GPRMC,083005,A,4916.45,N*", true},
      {"$GPGLL,4916.45,N,12311.12,W,225444,A*", true},
      {"$PQRVS,PAGE 1,OK,9600,1*", true},
      {"$GPGGA,083005,4916.45,N*", false},  // a sentence the pages never show
      {"\x9f\x03\xfe noise at the wrong rate $IIXD", false},
      {"", false},
      {std::string("text\0$SDMTW,18.2,C*", 19), false},  // the text ends at its zero byte
  };
  for (const Case& c : cases) {
    EXPECT_EQ(HoldsKnownSentence(c.block), c.known) << c.block;
  }
}

TEST(SentenceWatchTest, TenSecondsOfUnknownBlocksWarnOnceUntilASentenceComes) {
  SentenceWatch watch;
  const std::string noise = "\x9f\x03 noise";
  EXPECT_FALSE(watch.Take(noise, 100));
  EXPECT_FALSE(watch.Take(noise, 109));
  EXPECT_FALSE(watch.Warning());
  EXPECT_TRUE(watch.Take(noise, 110));  // ten seconds after the first
  EXPECT_TRUE(watch.Warning());
  EXPECT_FALSE(watch.Take(noise, 111)) << "it begins once";
  EXPECT_TRUE(watch.Warning());
  EXPECT_FALSE(watch.AnyRecognised());

  EXPECT_FALSE(watch.Take("$SDMTW,18.2,C*", 112));
  EXPECT_FALSE(watch.Warning());
  EXPECT_TRUE(watch.AnyRecognised());
  // A new run counts from its own first block.
  EXPECT_FALSE(watch.Take(noise, 113));
  // Nine seconds after 113. Had the count gone on from 100, the warning would have come already.
  EXPECT_FALSE(watch.Take(noise, 122));
  EXPECT_TRUE(watch.Take(noise, 123));
  EXPECT_TRUE(watch.AnyRecognised());
}

}  // namespace
