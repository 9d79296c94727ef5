// alsa-lib and JACK's client library write their complaints on stderr: on a
// machine with no sequencer and no sound server every start would fill the
// user's terminal. Their messages go to the debug trace instead.
#pragma once

namespace tessivane {

// Once per process, before the first call into either library; any thread.
void sendSoundLibraryMessagesToTrace();

}  // namespace tessivane
