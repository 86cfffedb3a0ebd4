/*
 * Feeds raw terminal bytes to the key decoder and checks the events that come out. Bytes go in
 * through DecoderFeed, finished events are taken with DecoderNext until it returns false, and
 * DecoderTimeout settles a sequence whose end has not come. The table loops make a new KeyDecoder
 * for each case, so bytes left over from one cannot disturb the next.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Empties the decoder. An event that is not a key is recorded as 0xFFFF, so a stray mouse report
// fails the comparison instead of passing unnoticed.
std::vector<uint16_t> Keys(KeyDecoder& d) {
  std::vector<uint16_t> out;
  InputEvent ev;
  while (DecoderNext(d, ev)) out.push_back(ev.kind == InputEvent::kKey ? ev.key : 0xFFFF);
  return out;
}

struct KeyCase {
  const char* name;
  std::string bytes;
  // A character stands in the low byte; a special key has a zero low byte and its code in the high
  // byte, so ESC [ A gives 0x4800.
  std::vector<uint16_t> keys;
};

TEST(KeyDecoder, SequencesGiveThePcKeyCodes) {
  // Some literals are split, as in "\x1b" "A", because a hex escape swallows every hex digit after
  // it.
  const std::vector<KeyCase> cases = {
      {"plain text", "aZ~", {'a', 'Z', '~'}},
      {"enter tab", "\r\t", {0x000D, 0x0009}},
      {"backspace 7Fh", "\x7f", {0x0008}},
      {"ctrl-h stays backspace", "\x08", {0x0008}},
      {"ctrl letters", "\x14\x17\x19", {0x0014, 0x0017, 0x0019}},
      {"arrows csi", "\x1b[A\x1b[B\x1b[C\x1b[D", {0x4800, 0x5000, 0x4D00, 0x4B00}},
      {"arrows ss3", "\x1bOA\x1bOD", {0x4800, 0x4B00}},
      {"home end forms", "\x1b[H\x1b[F\x1bOH\x1b[1~\x1b[4~\x1b[7~\x1b[8~",
       {0x4700, 0x4F00, 0x4700, 0x4700, 0x4F00, 0x4700, 0x4F00}},
      {"ins del pgup pgdn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
      {"f1-f4 ss3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
      {"f5-f10 tilde", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
       {0x3F00, 0x4000, 0x4100, 0x4200, 0x4300, 0x4400}},
      {"linux console f1", "\x1b[[A\x1b[[E", {0x3B00, 0x3F00}},
      {"modified f1", "\x1b[1;2P\x1b[1;5P\x1b[1;3P", {0x5400, 0x5E00, 0x6800}},
      {"ctrl cursor block", "\x1b[1;5D\x1b[1;5C\x1b[1;5H\x1b[1;5F\x1b[5;5~\x1b[6;5~",
       {0x7300, 0x7400, 0x7700, 0x7500, 0x8400, 0x7600}},
      {"shift arrow is arrow", "\x1b[1;2A", {0x4800}},
      {"shift tab", "\x1b[Z", {0x0F00}},
      {"alt letters either case", "\x1bq\x1b" "A\x1bm", {0x1000, 0x1E00, 0x3200}},
      {"alt digit", "\x1b" "1\x1b" "0", {0x7800, 0x8100}},
      {"esc esc", "\x1b\x1b[A", {0x001B, 0x4800}},
      {"utf8 to cp437", "\xc3\xa9\xe2\x96\x91\xce\xb1", {0x0082, 0x00B0, 0x00E0}},
      {"outside cp437 dropped", "\xe2\x82\xac" "x", {'x'}},
      {"broken utf8 dropped", "\xc3x\x80y", {'x', 'y'}},
      {"unknown sequences swallowed", "\x1b[99~\x1b[?1;2c\x1b[200~a", {'a'}},
      {"focus reports swallowed", "\x1b[I\x1b[Ob", {'b'}},
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    DecoderFeed(d, c.bytes);
    EXPECT_EQ(Keys(d), c.keys) << c.name;
    // Dropped sequences must be consumed whole too; a leftover would garble the next key.
    EXPECT_FALSE(DecoderHasPartial(d)) << c.name;
  }
}

TEST(KeyDecoder, SequenceSplitAcrossReadsWaitsForItsEnd) {
  for (const std::string seq : {"\x1b[1;5C", "\xe2\x96\x93"}) {
    KeyDecoder d;
    for (char c : seq) {
      // Runs before each byte goes in, so the last check sees all but the final byte fed and still
      // no key.
      EXPECT_FALSE(DecoderHasKey(d));
      DecoderFeed(d, std::string(1, c));
    }
    EXPECT_EQ(Keys(d).size(), 1u);
    EXPECT_FALSE(DecoderHasPartial(d));
  }
}

TEST(KeyDecoder, TimeoutDecidesWhatAnUnfinishedSequenceWas) {
  struct Case {
    std::string bytes;
    std::vector<uint16_t> keys;
  };
  const std::vector<Case> cases = {
      {"\x1b", {0x001B}},       // Esc alone
      {"\x1bO", {0x1800}},      // Alt-O
      {"\x1b[1;", {}},          // a cut sequence is dropped
      {"\xe2\x96", {}},         // half a character is dropped
  };
  for (const auto& c : cases) {
    KeyDecoder d;
    DecoderFeed(d, c.bytes);
    EXPECT_TRUE(DecoderHasPartial(d));
    EXPECT_FALSE(DecoderHasKey(d));
    DecoderTimeout(d);
    EXPECT_EQ(Keys(d), c.keys);
    // The timeout must leave no state behind: this is a plain k, not Alt-K or the tail of the
    // dropped sequence.
    DecoderFeed(d, "k");
    EXPECT_EQ(Keys(d), std::vector<uint16_t>{'k'});
  }
}

TEST(KeyDecoder, MouseReportsGiveButtonOnePressesAtZeroBasedCells) {
  KeyDecoder d;
  // press at column 10 row 5; release; button 3; motion; wheel; ctrl+press; X10 press at 1,1
  DecoderFeed(d, "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<2;3;3M\x1b[<32;4;4M\x1b[<64;1;1M"
                 "\x1b[<16;80;25M\x1b[M !!x");
  std::vector<InputEvent> got;
  InputEvent ev;
  while (DecoderNext(d, ev)) got.push_back(ev);
  // Seven reports and an x go in. The release, button 3, the motion and the wheel give no event,
  // which leaves three presses and the key.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0].kind, InputEvent::kMouse);
  EXPECT_EQ(got[0].col, 9);
  EXPECT_EQ(got[0].row, 4);
  EXPECT_EQ(got[1].kind, InputEvent::kMouse);
  EXPECT_EQ(got[1].col, 79);
  EXPECT_EQ(got[1].row, 24);
  EXPECT_EQ(got[2].kind, InputEvent::kMouse);
  // The X10 form sends a 1-based coordinate plus 32 as one byte: '!' is 33, and 33 - 32 - 1 = 0.
  EXPECT_EQ(got[2].col, 0);
  EXPECT_EQ(got[2].row, 0);
  EXPECT_EQ(got[3].kind, InputEvent::kKey);
  EXPECT_EQ(got[3].key, 'x');
  EXPECT_FALSE(DecoderHasKey(d));
}

}  // namespace
