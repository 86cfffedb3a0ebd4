// Which flavour of the programs this library is built for.
//
// The native flavour (the default) takes the OS/2 build's place. The DOS flavour (built with
// TABULON_DOS_FLAVOUR defined, as tabulon-dos, kordex-dos and glyphed-dos) takes the DOS
// protected-mode build's: its console runs through the emulated BIOS (src/dosplatform), and it
// takes the DOS branches of the units above (no extended attributes, no monitor pipe, the DOS
// start-up and log header).
#pragma once

#ifdef TABULON_DOS_FLAVOUR
inline constexpr bool kDosFlavour = true;
#else
inline constexpr bool kDosFlavour = false;
#endif
