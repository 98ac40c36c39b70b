// ProfileSaved: a program's last word on whether the run's profile reached the disk.
#pragma once

namespace gravok::app {

// After the game is shut down and while its engine still runs: commits what is asked for and
// says whether everything the run saved is on the disk. When it is not (every commit failed, or
// the stored files could not be read), one line on stderr names `program` and the reason, so a
// run that saved nothing never ends as a success. True when the engine never opened the store.
bool checkProfileSaved(const char* program);

} // namespace gravok::app
