// The control-file step: *.CTL files that an outside file-distribution system drops into
// KTXCONTROLDIR order changes of the local file base, one per line: DEL (delete a file), MOVE
// (move it to another area), DESC (give it a new description) and IDIZ (take its description
// from the FILE_ID.DIZ inside its archive). Control files are outside input: a file word is one
// bare DOS name, an area name is matched against the areas (through the translation file when
// one is configured), and nothing can reach a file outside the named area's directory, nor a
// file Tabulon keeps in an area (its list, the files named like it, work files). A MOVE with
// nowhere to go and no KTXERRORDIR leaves the file where it is, with its entry.
//
// Nothing is lost when a run stops at any point: files move at once, the list changes of one
// control file are written after its last line, target lists before the lists that give entries
// away (list_entry_edit.h), and the control file is erased only when every list was written.
// Otherwise (a kill, a list the BBS changed meanwhile) it stays, and the next run carries it out
// again: a command already done in part finds its file moved and moves only the entry, or finds
// the file unlisted at its target and gives it its line there.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "interchange/list_entry_edit.h"
#include "template/template_context.h"

struct AreaRec;
struct DivisionRec;
struct Settings;

enum KtxCommand : int { kKtxNone = 0, kKtxDel = 1, kKtxMove = 2, kKtxDesc = 3, kKtxIdiz = 4 };

// The translation file of a pass (KTXAREATRANSFILE), read at the first look-up that needs it:
// KTX name -> local full tag, the first line of a name deciding. None until it is read.
using KtxTranslation = std::optional<std::map<std::string, std::string>>;

// What one pass over the control files works with: the settings and the areas (division list)
// it is handed, the place it leaves (the area and division of the last command that named an
// existing area, none while no command did), its translation file once read, and the list
// edits of the control file at work (written after its last line).
struct KtxPass {
  const Settings& cfg;
  DivisionRec* divisions = nullptr;
  std::optional<AreaContext> place;
  KtxTranslation translation;
  ListEdits edits;
};

// The whole step: every *.CTL of KTXCONTROLDIR in file-name order, over the areas of the
// division list. Returns the place the pass leaves (KtxPass::place): the run goes on from
// there; none when no command named an existing area. Ends the run with 104, 208 or 236 for a
// control file that cannot be opened, is larger than 32767 bytes or cannot be read (after
// renaming it to the extension ".BAD"), with 252 for a translation file that cannot be opened
// or is empty.
std::optional<AreaContext> ProcessKtxControlDir(const Settings& cfg, DivisionRec* divisions);

// Carries out one control line. For DESC the argument is the description text, for MOVE the
// destination area name. True when the command was carried out.
bool ExecuteKtxCommand(KtxPass& pass, const std::string& area, const std::string& file,
                       const std::string& argument, KtxCommand command);

// The word at the position, upper-cased: up to the first blank or the end of its line. The
// position moves past it and the blanks that follow within the line.
std::string NextControlWord(std::string_view buffer, uint32_t& position, uint32_t size);

// One bare DOS file name: 1-8 characters, an optional extension of up to 3, no path, no
// wildcard, no control byte.
bool IsBareDosFileName(std::string_view word);

// Whether the KTX area name denotes the local full tag (directly, or through the first line for
// that name of the translation file, read into `translation` unless it is there; an empty file
// name: no translation).
bool KtxAreaNameMatches(KtxTranslation& translation, const std::string& translation_file,
                        const std::string& ktx_name, const std::string& full_tag);
// Division tag + "." + area tag; the area tag alone without a division tag; empty without area.
std::string AreaFullTagOf(const DivisionRec* division, const AreaRec* area);
// The first area of the pass's divisions, in list order, that the KTX name denotes; nullptr
// when none.
AreaRec* FindAreaByKtxName(KtxPass& pass, const std::string& name,
                           DivisionRec** division = nullptr);
// "A.B" gives "A\B\", "" gives "\"; a name that cannot be a directory (an empty piece, a
// separator, a drive colon, a wildcard or a control byte) gives an empty text.
std::string AreaNameToSubdir(const std::string& name);
// Wraps the text into lines of about `columns` characters (KTXDESCWIDTH); nothing for 0 or less.
void WrapDescriptionText(std::string& text, int32_t columns);
