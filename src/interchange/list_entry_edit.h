// Finding, cutting and moving the entries of FILES.BBS-type lists for the control-file step.
//
// A list that a routine here changes is read once into memory and edited there; every change
// of one batch (one control file) goes to that copy, and FlushListEdits writes each changed list
// whole under a temporary name, then renames it over the old list. A failure while writing
// leaves the old list as it was. The result is the same as writing the list after every change.
// Files move at once; their entries reach the disk at the flush, target lists before source
// lists, so a batch stopped at any point can be carried out again to finish it.
//
// The lists a batch holds, the files it moved and the backup name its last cut formed are kept
// in a ListEdits, which whoever runs the batches owns (the control-file pass) and hands to every
// routine here.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct ListEditBatch;

// The edits of one batch at a time: empty when made and after each FlushListEdits or
// DropListEdits.
struct ListEdits {
  ListEdits();
  ~ListEdits();
  ListEdits(const ListEdits&) = delete;
  ListEdits& operator=(const ListEdits&) = delete;

  std::unique_ptr<ListEditBatch> batch;
};

// The entry of a file (its bare name is compared, without regard to case) in a list. Returns
// the name as the line gives it (upper case, with its directory if any), with start and length
// of the entry's bytes; when the list has no entry but the file exists, its bare name with
// length 0; else an empty text. Given `entry_text`, a found entry's bytes (first line with its
// continuation lines and their line breaks) are copied there; it is left as it was otherwise.
// A list is scanned in the memory that holds its whole text while a batch edits it.
std::string FindListEntry(ListEdits& edits, std::string_view list_file,
                          std::string_view file_path, uint32_t& start, uint32_t& length,
                          std::string* entry_text = nullptr);

// Removes a byte range from the list; with the backup flag the list as it is on disk is first
// copied to its name with ".###" (an existing copy stays). True also when there is nothing to
// do (no such list, length 0); false when the range lies outside the list.
bool CutFileRange(ListEdits& edits, std::string_view path, uint32_t start, uint32_t length,
                  bool backup);

// The backup name the last CutFileRange formed.
const std::string& CutBackupName(const ListEdits& edits);

// Appends text to a list (made when missing); CR LF goes first when the list does not end with
// a line break, and behind the text when it does not end with one.
void AppendToList(ListEdits& edits, std::string_view list_file, std::string_view text);

// Moves the source file (when it exists) to the destination, then changes the lists: the range
// start/length is cut out of source_list (when given; the range is still that of the unchanged
// list), an older entry of the destination's name is cut out of destination_list, and the entry
// text (as FindListEntry gave it) from desc_col on, behind the destination name padded to
// name_width + 1, is appended to it. A file without entry (length 0) takes its text from its
// .COMMENTS attribute when it has one (cut to the room one entry leaves; read from the
// destination when the file stands there already). 0 on success, else the copy's result (1-4)
// with the log lines, and no list is changed.
int MoveFileWithEntry(ListEdits& edits, std::string_view source, std::string_view destination,
                      std::string_view destination_list, std::string_view source_list,
                      uint32_t start, uint32_t length, std::string_view entry_text,
                      uint32_t desc_col, bool backup);

// Rewrites an entry in its own list: cuts start/length and appends head + description (ending
// with CR LF).
void RewriteListEntry(ListEdits& edits, std::string_view list_file, uint32_t start,
                      uint32_t length, std::string_view head, std::string_view description,
                      bool backup);

// Writes every list changed since the last flush, in two passes: first each list that gains
// (an append, a rewritten entry, a plain cut) with the entries it gave to other lists still in
// it, flushed to the disk; then the lists that gave entries away, without them. A list is
// replaced only while it is as it was read (size, change time and file; a list that was missing
// must still be missing): one that another program changed meanwhile, or that cannot be read or
// written, stays as it is on disk. When a list of the first pass is not written, the second
// pass is left out and the files whose entries went to it are moved back. Returns the number
// of lists not written (each logged).
int FlushListEdits(ListEdits& edits);
// Forgets every change not yet written.
void DropListEdits(ListEdits& edits);
