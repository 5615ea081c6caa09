#include "import/start.h"

#include "common/connection.h"

namespace pranmor {

void Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  if (OpenDrawingConnection(errors, platform, connection) != ConnectionOutcome::Ready) return;
}

}  // namespace pranmor
