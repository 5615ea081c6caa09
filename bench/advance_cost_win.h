// The cost of ProgressView.Advance with the real frmProgress on the screen,
// for both benchmarks.
#pragma once

namespace titleblock {

// Starts the window on `advances`, advances it that many times and closes
// it; gives the milliseconds per Advance. Throws a Failure when a step fails.
double MillisecondsPerAdvance(int advances);

}  // namespace titleblock
