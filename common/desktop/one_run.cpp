#include "common/desktop/one_run.h"

namespace titleblock {

std::string AnotherRunMessage(std::string_view running_program) {
  const std::string running =
      running_program.empty() ? std::string{"Ein anderer Lauf von zelvik oder pranmor"} : std::string{running_program};
  return running + " läuft noch, dieser Start ändert nichts";
}

}  // namespace titleblock
