#pragma once
// How the programs talk to the X server; call before the QApplication is made.
//
// Window images go to the server through the connection, not through shared
// memory: with shared memory every repaint of a place drawn the moment
// before (a clock each second, a busy bar ten times a second) first waits
// for a round trip to the server, which wakes two threads; idle, those
// wake-ups were a third of the program's time on a processor. A large
// repaint pays instead (the image is copied through the socket).
namespace qvp {

void PrepareDisplayConnection();

}  // namespace qvp
