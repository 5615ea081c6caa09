// One run at a time: while zelvik or pranmor runs in the user's session, a
// second start of either changes nothing and says why.
#pragma once

#include <string>
#include <string_view>

namespace titleblock {

// `running_program` is the program whose run is under way, empty when it
// cannot be told.
std::string AnotherRunMessage(std::string_view running_program);

}  // namespace titleblock
