// Turns the bytes a terminal sends into PC key codes and mouse presses.
//
// The terminal sends printable characters as UTF-8 and special keys as escape sequences
// (CSI "ESC [", SS3 "ESC O", with the xterm modifier form "ESC [1;5D"). The decoder keeps the
// bytes of an unfinished sequence until the rest arrives; a lone ESC becomes the Esc key only
// when the caller reports that nothing followed within a short wait (DecoderTimeout).
// Unknown sequences are swallowed whole; characters that CP437 lacks are dropped.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "platform/terminal.h"

struct KeyDecoder {
  std::string pending;            // bytes of an unfinished sequence or character
  std::deque<InputEvent> ready;   // decoded events, oldest first
};

// Adds bytes read from the terminal and decodes every complete event.
void DecoderFeed(KeyDecoder& d, std::string_view bytes);
// Takes the oldest decoded event; false when none is ready.
bool DecoderNext(KeyDecoder& d, InputEvent& ev);
// True when a key event is ready (mouse events do not count).
bool DecoderHasKey(const KeyDecoder& d);
// True when bytes of an unfinished sequence wait for more.
bool DecoderHasPartial(const KeyDecoder& d);
// Nothing more came after the pending bytes: a lone ESC is the Esc key, ESC followed by '[' or
// 'O' is Alt+'[' or Alt-O, any other unfinished sequence is dropped.
void DecoderTimeout(KeyDecoder& d);
// Forgets pending bytes and ready events.
void DecoderReset(KeyDecoder& d);

// How long a lone ESC waits for the rest of a sequence, in milliseconds (long enough for a
// sequence split over a slow remote connection).
constexpr int kEscSequenceWaitMs = 100;
