#pragma once

// The display connection can break under the program: an X server or
// Xwayland that dies, an ssh -X that drops. Qt then ends the process with
// exit(1) from inside its event loop: aboutToQuit is never emitted and no
// window may be drawn again. From this call on, conserver runs from exit()'s
// handlers when the process ends that way; it must keep what is open
// without drawing. ConserverSiEcranPerdu(nullptr) disarms it, once the
// program has kept everything on an ordinary way out.
void ConserverSiEcranPerdu(void (*conserver)());
