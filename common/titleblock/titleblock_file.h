// The title-block file: comma-separated records, one per line, beside the
// drawing. Every operation is one statement under the run's error state and
// throws a Failure when it cannot be done. Its pieces are in this folder:
// the record, the lines' syntax and layout, the encoding, a workbook in its
// place, the writer and the reader.
#pragma once

#include "common/titleblock/encoding.h"
#include "common/titleblock/reader.h"
#include "common/titleblock/record.h"
#include "common/titleblock/workbook.h"
#include "common/titleblock/writer.h"
