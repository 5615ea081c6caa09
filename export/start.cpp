#include "export/start.h"

#include "common/connection.h"
#include "export/export_run.h"

namespace titleblock {

namespace zelvik {

void Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  if (OpenDrawingConnection(errors, platform, connection) != ConnectionOutcome::Ready) return;
  RunExport(errors, platform, connection);
}

}  // namespace zelvik

}  // namespace titleblock
