// Template expansion: the dispatcher that replaces every code pair of a compiled template part
// by the text its variable gives for the current state of the run.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "template/template_context.h"

// ExpansionContext: what is being written.
enum ExpansionContext : uint8_t {
  kCtxListEntry = 2,    // a file entry of an output list, through the list's entry line
  kCtxBbsEntry = 3,     // a file entry of a FILES.BBS-type per-area output
  kCtxReport = 4,       // report header and footer; the frame of a dupe list
  kCtxGroupTitle = 5,   // group titles, area headers and footers, index-list parts, per-area footers
  kCtxAreaHeader = 6,   // per-area headers; the maximum-lines parameter of FILEDESC
  kCtxGroupBody = 7,    // group header and footer bodies
  kCtxGroupEntry = 8,   // the entry line of a group header
  kCtxDupeFirst = 9,    // the first occurrence of a duplicate group
  kCtxDupeOther = 10,   // one duplicate of a duplicate group
  kCtxListTitle = 11,   // the list title written when a list is created
};

// Expansion mode: 0 written text, 1 the text parameters of VAR, ARGLEN, ADJUST and COPY, 2 the
// operands of IF.
constexpr uint8_t kExpandText = 0;
constexpr uint8_t kExpandParam = 1;
constexpr uint8_t kExpandIfOperand = 2;

// A variable routine: its code pair at `pos` is already removed; it removes its argument list,
// inserts its text at `pos` (values through InsertValueText) and returns. What it shows comes
// from `ctx`. Whatever a routine other than IF's inserts has every FFh turned into a blank by
// the dispatcher.
using TemplateVarHandler = void (*)(std::string& buf, std::size_t pos, const TemplateContext& ctx,
                                    uint8_t context, uint8_t mode);

// TemplateVarHandlers: the routine of each variable code. A code without a routine, and a
// variable in a context where it gives no text, only loses its argument list.
extern std::array<TemplateVarHandler, 43> TemplateVarHandlers;

// Whether the variable of `code` gives text in `context`.
bool VarGivesTextIn(int code, uint8_t context);

// Expands every code pair of the buffer: code by code from 0 (IF) to 42, the leftmost
// occurrence first; text that a routine inserts is searched again.
void ExpandTemplateCodes(std::string& buf, const TemplateContext& ctx, uint8_t context,
                         uint8_t mode);

// Expands the code pairs of one parameter; the result is at most 255 characters.
std::string ExpandArgString(std::string_view text, const TemplateContext& ctx, uint8_t context,
                            uint8_t mode);
