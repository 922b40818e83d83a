// The end of a run by an interrupt (SIGINT, SIGTERM, SIGHUP), at one of the run's safe points.
#pragma once

namespace tessaron {

struct Run;

// Ends the run as a stop does once an interrupt has been noted: the screen and the report get
// "*Interrupted by SIGTERM" and, where a channel file is being written, the line that names it
// incomplete, then the default stop text; before the report is open (the wait for another run's
// lock), the one screen line "*Interrupted by SIGTERM; stop". The stop unwinds as every stop
// does: the files made ahead are removed, the marker stays. Returns when there is none.
void stop_if_interrupted(Run& r);

}  // namespace tessaron
