#include "import/start.h"

#include "common/run/connection.h"
#include "import/import_run.h"

namespace titleblock {

namespace pranmor {

ExitCode Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  const ConnectionOutcome outcome = OpenDrawingConnection(errors, platform, connection);
  if (outcome != ConnectionOutcome::Ready) return ExitCodeOf(outcome);
  return RunImport(errors, platform, connection);
}

}  // namespace pranmor

}  // namespace titleblock
