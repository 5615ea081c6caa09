// What a run of either program tells whoever started it (a macro, a script,
// a scheduled task) by its exit code: 0 only for a run that did all of its
// work, one code for a run that finished without doing all of it, and one
// code for each kind of stop.
#pragma once

namespace titleblock {

enum class ExitCode : int {
  Done = 0,
  // Finished, but records were passed over, items left out of the file, or
  // the last record's value was not written; the message says which.
  Incomplete = 1,
  NoConnection = 2,    // no Solid Edge to attach to, or COM did not start
  NotADrawing = 3,     // the active document is no drawing
  FileNotWritten = 4,  // zelvik: the title-block file was not written
  FileNotOpened = 5,   // pranmor: the title-block file could not be opened
  LineNotRead = 6,     // pranmor: a line of the file could not be read
  SheetMissing = 7,    // pranmor: the drawing lacks a sheet the file names
  ConnectionLost = 8,
  NoAnswer = 9,
  AnotherRun = 10,       // another run of either program holds the one-run lock
  FileChanged = 11,      // pranmor: the file was saved anew between its two readings
  ValueNotWritten = 12,  // pranmor: stopped at the record after one whose value was not written
  // A workbook lies at the path in place of the title-block file: pranmor
  // applies nothing of it, zelvik leaves it as it is.
  Workbook = 13,
  Cancelled = 14,  // the user closed the progress window during the run
  NotText = 15,    // pranmor: the file at the path is no text at all
  // zelvik: the file was written, and the earlier one, which held values
  // the drawing does not, was kept beside it.
  EditsKept = 16,
};

}  // namespace titleblock
