#include "import/start.h"

#include "common/connection.h"
#include "import/import_run.h"

namespace titleblock {

namespace pranmor {

void Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  if (OpenDrawingConnection(errors, platform, connection) != ConnectionOutcome::Ready) return;
  RunImport(errors, platform, connection);
}

}  // namespace pranmor

}  // namespace titleblock
