#include "export/start.h"

#include "common/connection.h"

namespace zelvik {

void Main(Platform& platform) {
  ErrorState errors;
  DrawingConnection connection;
  if (OpenDrawingConnection(errors, platform, connection) != ConnectionOutcome::Ready) return;
}

}  // namespace zelvik
