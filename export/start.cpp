#include "export/start.h"

#include "common/run/connection.h"
#include "export/export_run.h"

namespace titleblock {

namespace zelvik {

ExitCode Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  const ConnectionOutcome outcome = OpenDrawingConnection(errors, platform, connection);
  if (outcome != ConnectionOutcome::Ready) return ExitCodeOf(outcome);
  return RunExport(errors, platform, connection);
}

}  // namespace zelvik

}  // namespace titleblock
